#include "consumption/consumption_install.h"

#include "consumption/consumption_window.h"
#include "core/main_window.h"

void installConsumption(MainWindow& main) {
    main.registerWindow("s_fyxh", [](MainWindow& m) { return new TFormfykh(m.services()); });
}
