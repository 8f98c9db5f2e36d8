/*
 * Starts the desktop program and keeps it running until the window closes. It first sets the
 * application's identity and Qt's Chinese texts, reads `--home` and `--database`, and picks the
 * program folder. It then opens the support log and the operation log before anything touches the
 * store, so that every later error is recorded. Next it loads the settings file, opens the store
 * with the operation log watching the connection, and gathers the platform pieces into one
 * `Services` bundle for the modules. Last it builds the main window, installs every module's parts
 * on it, and runs the event loop, saving the settings once more after it returns.
 */
#include "accounts/accounts_install.h"
#include "basicdata/basicdata_install.h"
#include "cards/cards_install.h"
#include "consumption/consumption_install.h"
#include "core/core_install.h"
#include "core/main_window.h"
#include "core/operation_log.h"
#include "core/schema.h"
#include "core/services.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/store.h"
#include "core/version.h"
#include "maintenance/maintenance_install.h"
#include "operators/operators_install.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/exec_dialog_runner.h"
#include "platform/gsm_modem.h"
#include "platform/logging_prompt.h"
#include "platform/message_box_prompt.h"
#include "platform/private_files.h"
#include "platform/receipt_printer.h"
#include "platform/report_output.h"
#include "platform/rotating_log.h"
#include "reminders/reminders_install.h"
#include "statistics/statistics_install.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QHostInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTranslator>

namespace {

// Qt's own texts in Chinese: the copy installed with the program, else Qt's.
bool loadQtTranslation(QTranslator& translator) {
    // Fixed to Chinese in China rather than the system locale, so Qt's dialogs are Chinese
    // whatever language the machine uses.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // The copy installed beside the program is tried first. The Qt installation's own translations
    // folder serves only when that copy fails to load; when neither loads, this returns false.
    const QString installed =
        QDir(QCoreApplication::applicationDirPath()).filePath("../share/mulan/translations");
    return translator.load(chinese, "qtbase", "_", installed) ||
           translator.load(chinese, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString lastAddress() {
    // `QHostInfo::fromName` is a blocking lookup, so start-up waits for the host name to resolve.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    const auto addresses = info.addresses();
    // When the host has several addresses the last one is taken; when the lookup finds none the
    // result is an empty string.
    return addresses.isEmpty() ? QString() : addresses.last().toString();
}

} // namespace

int main(int argc, char* argv[]) {
    // The application object must exist before the translator is installed, before the parser
    // processes the arguments and before any widget is created.
    QApplication app(argc, argv);
    QApplication::setApplicationName("mulan");
    // No display name here: the desktop shows it after every window's title, and the main window
    // makes it the shop's name from the parameters.
    QApplication::setApplicationVersion(programVersion());
    QApplication::setDesktopFileName("mulan");
    QApplication::setWindowIcon(QIcon(":/icons/mulan.svg"));
    // Qt's own buttons and dialogs (Yes/No, file dialogs, print preview) speak Chinese too.
    QTranslator qtTranslator;
    // `installTranslator` keeps only a pointer, so `qtTranslator` stays on `main`'s stack for the
    // whole run. When no translation loads, nothing is installed and Qt keeps its built-in texts.
    if (loadQtTranslation(qtTranslator)) QApplication::installTranslator(&qtTranslator);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("沐岚美容会员管理系统软件"));
    parser.addHelpOption();
    QCommandLineOption homeOption("home", "Program folder (settings, dat/, backup/, 帮助说明).", "DIR");
    parser.addOption(homeOption);
    QCommandLineOption databaseOption(
        "database",
        "The store for this run, over the settings file: postgresql://user@host:port/name or sqlite.",
        "ADDRESS");
    parser.addOption(databaseOption);
    // `process` handles `--help` itself and stops the program on options it does not know.
    parser.process(app);

    // The folder comes from the `--home` value, the executable's folder and the per-user data
    // location, in the way `programHome` chooses among them.
    const QString home = programHome(parser.value(homeOption), QCoreApplication::applicationDirPath(),
                                     QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The program's folder holds members' data (store, copies, log): the owner's only.
    makePrivateFolder(home);

    // The log for support, in the program's folder: start-up, log-ins, every confirmed operation,
    // every refusal and every database error. Declared before the connection, which it watches.
    RotatingLog log(QDir(home).filePath("log"));
    Session session;
    // The operation log writes into `log` and is handed the session, which holds no operator until
    // someone logs in.
    OperationLog operationLog(log, session);
    operationLog.started(programVersion(), home);

    QString error;
    // The settings file is named after the application, so it is `mulan.ini` inside the program
    // folder.
    Settings settings(QDir(home).filePath(QCoreApplication::applicationName() + ".ini"));
    settings.load();
    // The settings file is loaded first, so `--database` replaces its store address for this run
    // only. A refused address is written to the log, shown with no parent window (none exists
    // yet), and ends the program with exit code 1.
    if (parser.isSet(databaseOption) && !settings.overrideDatabase(parser.value(databaseOption), &error)) {
        log.write(QStringLiteral("错误"), error);
        QMessageBox::critical(nullptr, QStringLiteral("沐岚美容"), error);
        return 1;
    }
    setReportFontFamily(settings.report_font);
    // May be empty when the host name resolves to no address.
    settings.localAddress = lastAddress();

    Clock clock;
    MessageBoxPrompt messageBoxes;
    LoggingPrompt prompt(messageBoxes, log);
    GsmModem sms;
    DialogReportRenderer reports;
    ExecDialogRunner dialogs;
    Database db;
    // The observer is attached before the store opens, so errors raised while opening already
    // reach the operation log.
    db.setObserver(&operationLog);
    operationLog.setOpeningStore(true);
    QString recovered;
    const bool opened = openStore(db, home, settings, clock, &error, true, &recovered);
    // The opening flag is cleared before the result is checked, so it is reset whether or not the
    // store opened.
    operationLog.setOpeningStore(false);
    if (!opened) {
        log.write(QStringLiteral("错误"), QStringLiteral("data error：") + error);
        QMessageBox::critical(nullptr, QStringLiteral("沐岚美容"),
                              QStringLiteral("data error") + "\n" + error);
        return 1;
    }
    // `openStore` fills `recovered` only when it had something to report about a restore; an empty
    // text means there is nothing to show.
    if (!recovered.isEmpty()) {
        // A restore was stopped halfway (a power cut, a crash): the operator learns what the shop holds now.
        log.write(QStringLiteral("提示"), recovered);
        QMessageBox::information(nullptr, QStringLiteral("沐岚美容"), recovered);
    }
    // The lambda asks the settings for the receipt printer each time it is called, so a printer
    // changed later in the run is used without rebuilding the output. It captures `settings` by
    // reference, which stays valid because `settings` lives until `main` returns.
    ReceiptOutput receipts([&settings] { return settings.receiptPrinter(); }, reports, prompt);
    Services services{db, session, settings, clock, prompt, sms, reports, dialogs, receipts};
    // Parameters are reloaded from the open store into the session and settings before the backup
    // folder is defaulted and the file saved.
    reloadParameters(db, session, settings);
    // `home/backup` is used only when no automatic-backup folder is set; a folder the user chose
    // is left alone.
    if (settings.strautopath.isEmpty()) settings.strautopath = QDir(home).filePath("backup");
    settings.save();

    MainWindow main(services, home);
    // Message boxes get the main window as parent only from here on; the error boxes shown above
    // use `nullptr`.
    messageBoxes.setParent(&main);
    QObject::connect(&main, &MainWindow::loggedIn, &main,
                     [&operationLog](const QString& code) { operationLog.loggedIn(code); });
    main.startSmsConnection();
    // At shutdown the stop is logged first, then the store is optimized, and only then is the
    // connection closed, since the optimization needs it open.
    main.setShutdownHook([&db, &operationLog] {
        operationLog.stopped();
        schema::optimizeAtClose(db);
        db.close();
    });
    // Core is installed first and the other modules follow, each adding its parts to the window.
    installCore(main);
    installOperators(main);
    installBasicData(main);
    installCards(main);
    installConsumption(main);
    installMaintenance(main);
    installStatistics(main);
    installAccounts(main);
    installReminders(main);
    main.showMaximized();
    // The log-in timer and the store watch start only once the window is shown.
    main.startLoginTimer();
    main.startStoreWatch();
    const int rc = app.exec();
    // Saved again after the event loop, so settings changed during the run are kept even if the
    // window did not save them.
    settings.save();
    return rc;
}
