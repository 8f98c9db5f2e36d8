#include "basicdata/basicdata_install.h"
#include "cards/cards_install.h"
#include "consumption/consumption_install.h"
#include "core/core_install.h"
#include "core/main_window.h"
#include "core/services.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/store.h"
#include "maintenance/maintenance_install.h"
#include "operators/operators_install.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/message_box_prompt.h"
#include "platform/report_output.h"
#include "platform/sms_device.h"
#include "reminders/reminders_install.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTranslator>

namespace {

// The program's folder: --home, else the executable's folder when writable, else a per-user one.
QString programHome(const QString& requested) {
    if (!requested.isEmpty()) return QDir(requested).absolutePath();
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(exeDir).isWritable()) return exeDir;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString lastAddress() {
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    const auto addresses = info.addresses();
    return addresses.isEmpty() ? QString() : addresses.last().toString();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("mulan");
    QApplication::setApplicationDisplayName(QStringLiteral("沐岚美容"));
    // Qt's own buttons and dialogs (Yes/No, file dialogs, print preview) speak Chinese too.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("沐岚美容会员管理系统软件"));
    parser.addHelpOption();
    QCommandLineOption homeOption("home", "Program folder (settings, dat/, backup/, 帮助说明).", "DIR");
    parser.addOption(homeOption);
    parser.process(app);

    const QString home = programHome(parser.value(homeOption));
    QDir().mkpath(home);

    Settings settings(QDir(home).filePath(QCoreApplication::applicationName() + ".ini"));
    settings.load();
    settings.localAddress = lastAddress();

    Clock clock;
    MessageBoxPrompt prompt;
    NoSmsDevice sms;
    DialogReportRenderer reports;
    Database db;
    QString error;
    if (!openStore(db, home, settings, clock, &error)) {
        QMessageBox::critical(nullptr, QStringLiteral("沐岚美容"), QStringLiteral("data error") + "\n" + error);
        return 1;
    }
    Session session;
    Services services{db, session, settings, clock, prompt, sms, reports};
    reloadParameters(db, session, settings);
    if (settings.strautopath.isEmpty()) settings.strautopath = QDir(home).filePath("backup");
    settings.save();

    MainWindow main(services, home);
    prompt.setParent(&main);
    if (settings.strfdxr == "Y") {
        const QString chip = sms.connect(settings.icom.toInt());
        session.smsConnected = !chip.isEmpty();
        main.setSmsStatus(chip.isEmpty() ? QStringLiteral("短信设备连接失败") : chip);
    }
    main.setShutdownHook([&db] { db.close(); });
    installCore(main);
    installOperators(main);
    installBasicData(main);
    installCards(main);
    installConsumption(main);
    installMaintenance(main);
    installReminders(main);
    main.showMaximized();
    main.startLoginTimer();
    const int rc = app.exec();
    settings.save();
    return rc;
}
