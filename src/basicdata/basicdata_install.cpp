#include "basicdata/basicdata_install.h"

#include "core/main_window.h"

void installBasicData(MainWindow&) {}
