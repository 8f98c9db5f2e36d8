#include "operators/operators_install.h"

#include "core/main_window.h"
#include "core/menu_catalogue.h"
#include "core/services.h"
#include "core/session.h"
#include "platform/clock.h"

#include <QSet>

void installOperators(MainWindow& main) {
    // Until the log-in dialog exists every start runs as the super user with every function.
    main.setLoginHandler([&main] {
        Services& s = main.services();
        QSet<QString> all;
        for (const auto& m : menuCatalogue())
            for (const auto& e : m.entries)
                if (!e.name.isEmpty()) all << e.name;
        s.session.loginAccepted = true;
        s.session.lastLoginDate = s.clock.today();
        main.applyGrants(all);
        main.setOperatorStatus(s.session.operatorCode, s.session.lastLoginDate);
        return true;
    });
}
