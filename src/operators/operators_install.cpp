/*
 * Hooks the operator subsystem into the main window: the log-in handler, an action that starts the
 * log-in timer, and three window factories keyed by function code.
 */
#include "operators/operators_install.h"

#include "core/main_window.h"
#include "core/session.h"
#include "operators/grant_ops.h"
#include "operators/grant_window.h"
#include "operators/log_window.h"
#include "operators/login_dialog.h"
#include "operators/user_window.h"
#include "platform/database.h"
#include "platform/dialog_runner.h"

// A supplied run replaces the default modal run. In either case, only an accepted dialog leads to
// grants being read again for the menu and the status line being filled.
bool runLoginDialog(MainWindow& main, const std::function<void(Tloginfm&)>& run) {
    Services& s = main.services();
    Tloginfm dialog(s, &main);
    if (run) {
        run(dialog);
    } else {
        s.dialogs.run(dialog);
    }
    if (!dialog.accepted()) return false;
    main.applyReadGrants(grantedFunctions(s.db, s.session.operatorCode));
    main.setOperatorStatus(s.session.operatorCode, s.session.lastLoginDate);
    return true;
}

void installOperators(MainWindow& main) {
    main.setLoginHandler([&main] { return runLoginDialog(main); });
    main.registerAction("s_fygsqx", [&main] { main.startLoginTimer(); });
    main.registerWindow("s_xzczy", [](MainWindow& m) { return new Tuserfm(m.services()); });
    main.registerWindow("s_czysqgl", [](MainWindow& m) { return new Tyhsqglfm(m.services()); });
    main.registerWindow("s_czyrzcx", [](MainWindow& m) { return new TFormrzcx(m.services()); });
}
