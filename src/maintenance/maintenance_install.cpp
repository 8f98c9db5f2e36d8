#include "maintenance/maintenance_install.h"

#include "core/main_window.h"
#include "core/session.h"
#include "core/settings.h"
#include "maintenance/backup_ops.h"
#include "maintenance/backup_window.h"
#include "maintenance/busy_notice.h"
#include "maintenance/init_window.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/prompt.h"

#include <QObject>

void installMaintenance(MainWindow& main) {
    Services& s = main.services();
    // Created once and kept for the life of the program, like the main window's other helpers.
    auto* notice = new Ttsfm(&main);

    if (const auto failure = takeAutomaticBackupFailure(main.home())) s.prompt.warn(*failure);

    main.registerWindow("s_sjbf", [notice](MainWindow& m) {
        auto* window = new TFormxtbf(m.services(), m.home(), *notice);
        window->restored = [&m] {
            Services& services = m.services();
            // The restored shop may have other operators and parameters: read them again and log in.
            reloadParameters(services.db, services.session, services.settings);
            services.settings.save();
            services.session.loginAccepted = false;
            m.applyGrants({});
            m.startLoginTimer();
        };
        return window;
    });
    main.registerWindow("s_csh", [notice](MainWindow& m) { return new TFormxtcsh(m.services(), *notice); });

    main.addClosingStep([&main, notice] {
        Services& services = main.services();
        if (!services.db.isOpen()) return;
        const QString home = main.home();
        const Settings settings = services.settings;
        const QDateTime now = services.clock.now();
        // A failure is noted for the next start; closing goes on.
        notice->run(QObject::tr("正在自动备份数据，请稍候..."),
                    [&] { return runAutomaticBackup(home, settings, now); });
    });
}
