/*
 * Registers the function "s_qtsz", which opens a TFormqtcs window on the main window's services.
 */
#include "core/core_install.h"

#include "core/main_window.h"
#include "core/parameters_window.h"

void installCore(MainWindow& main) {
    main.registerWindow("s_qtsz", [](MainWindow& m) { return new TFormqtcs(m.services()); });
}
