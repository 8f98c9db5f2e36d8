#include "basicdata/basicdata_install.h"

#include "basicdata/package_window.h"
#include "core/main_window.h"

void installBasicData(MainWindow& main) {
    main.registerWindow("N2", [](MainWindow& m) { return new TFormtcb(m.services()); });
}
