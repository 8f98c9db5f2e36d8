#include "cards/cards_install.h"

#include "cards/card_management_window.h"
#include "core/main_window.h"

void installCards(MainWindow& main) {
    main.registerWindow("s_fygl", [](MainWindow& m) { return new TFormfykgl(m.services()); });
}
