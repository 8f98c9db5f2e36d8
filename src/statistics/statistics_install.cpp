/*
 * Registers each statistics window with the main window under its key. Each factory builds a new
 * window from the main window's services when called. The key s_fygs builds the same TFormzhtj
 * window as s_zhtj, but presets its operator to the session's operator code before returning it.
 */
#include "statistics/statistics_install.h"

#include "core/main_window.h"
#include "core/session.h"
#include "statistics/comprehensive_window.h"
#include "statistics/consumption_stats_window.h"
#include "statistics/conversion_query_window.h"
#include "statistics/exchange_stats_window.h"
#include "statistics/goods_stats_window.h"
#include "statistics/member_stats_window.h"
#include "statistics/recharge_detail_window.h"
#include "statistics/recharge_stats_window.h"
#include "statistics/stock_stats_window.h"

void installStatistics(MainWindow& main) {
    main.registerWindow("s_xhjezxj", [](MainWindow& m) { return new TFormzhjecx(m.services()); });
    main.registerWindow("s_zhtj", [](MainWindow& m) { return new TFormzhtj(m.services()); });
    // The shift handover: the same window with the current operator chosen.
    main.registerWindow("s_fygs", [](MainWindow& m) {
        auto* window = new TFormzhtj(m.services());
        // This runs after construction, before the main window receives the window.
        window->setOperator(m.services().session.operatorCode);
        return window;
    });
    main.registerWindow("s_fyqktj", [](MainWindow& m) { return new TFormfyqktj(m.services()); });
    main.registerWindow("s_fycztj", [](MainWindow& m) { return new TFormfycztj(m.services()); });
    main.registerWindow("N5", [](MainWindow& m) { return new TFormczmx(m.services()); });
    main.registerWindow("s_spxhtj", [](MainWindow& m) { return new TFormsptj(m.services()); });
    main.registerWindow("s_spkctj", [](MainWindow& m) { return new TFormkctj(m.services()); });
    main.registerWindow("s_dhsptj", [](MainWindow& m) { return new TFormdhtj(m.services()); });
    main.registerWindow("s_fyxhtj", [](MainWindow& m) { return new TFormxhtj(m.services()); });
}
