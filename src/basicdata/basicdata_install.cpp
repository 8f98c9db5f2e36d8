/*
 * Registers four window factories with the main window, each under its own key; every factory
 * receives the main window and builds its window from that window's services.
 */
#include "basicdata/basicdata_install.h"

#include "basicdata/employee_window.h"
#include "basicdata/goods_window.h"
#include "basicdata/levels_window.h"
#include "basicdata/package_window.h"
#include "core/main_window.h"

void installBasicData(MainWindow& main) {
    main.registerWindow("s_fyksz", [](MainWindow& m) { return new TFormfyksz(m.services()); });
    main.registerWindow("s_spsz", [](MainWindow& m) { return new TFormspsz(m.services()); });
    main.registerWindow("s_yggl", [](MainWindow& m) { return new TFormyggl(m.services()); });
    main.registerWindow("N2", [](MainWindow& m) { return new TFormtcb(m.services()); });
}
