#include "statistics/statistics_install.h"

#include "core/main_window.h"
#include "core/session.h"
#include "statistics/comprehensive_window.h"
#include "statistics/conversion_query_window.h"

void installStatistics(MainWindow& main) {
    main.registerWindow("s_xhjezxj", [](MainWindow& m) { return new TFormzhjecx(m.services()); });
    main.registerWindow("s_zhtj", [](MainWindow& m) { return new TFormzhtj(m.services()); });
    // The shift handover: the same window with the current operator chosen.
    main.registerWindow("s_fygs", [](MainWindow& m) {
        auto* window = new TFormzhtj(m.services());
        window->setOperator(m.services().session.operatorCode);
        return window;
    });
}
