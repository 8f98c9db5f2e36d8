#include "statistics/statistics_install.h"

#include "core/main_window.h"
#include "statistics/conversion_query_window.h"

void installStatistics(MainWindow& main) {
    main.registerWindow("s_xhjezxj", [](MainWindow& m) { return new TFormzhjecx(m.services()); });
}
