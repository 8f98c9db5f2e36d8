/*
 * Exercises the main window: its caption and menus, how granted entries enable menu actions and
 * open child windows, the log-in flow, the status line, help and about, and reconnection to a
 * shared server. The fixture builds the window over a TestWorld's services and home folder,
 * registers a counting factory for one entry, then installs the core entries. Grants passed to
 * applyGrants replace the previous set, and an entry becomes usable only when granted and when a
 * window factory exists for it. Opening a window closes the others through deferred deletion, so
 * tests flush DeferredDelete events before counting windows.
 */
#include "core/core_install.h"
#include "core/main_window.h"
#include "core/menu_catalogue.h"
#include "core/parameters_window.h"
#include "core/session.h"
#include "core/version.h"

#include "support/one_store_skip.h"
#include "support/test_world.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// built counts calls to the registered factory, showing whether a refused or repeated open really
// created a window.
struct MainWindowFixture : ::testing::Test {
    TestWorld w;
    MainWindow main{w.services, w.home()};
    int built = 0;

    // The factory is registered before installCore.
    void SetUp() override {
        main.registerWindow("s_fyksz", [this](MainWindow& m) {
            ++built;
            return new ChildWindow(m.services(), "TFormfyksz", "会员设置信息");
        });
        installCore(main);
    }
};

} // namespace

TEST_F(MainWindowFixture, CaptionMenusAndComponentNames) {
    EXPECT_EQ(main.windowTitle(), "沐岚美容会员管理系统软件 - 版本 " + programVersion());
    QStringList menus;
    for (QAction* a : main.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"基础数据管理", "会员管理", "会员查询统计", "交班管理", "操作员管理",
                                  "系统维护", "在线帮助"}));
    for (const char* name :
         {"s_fyksz",   "s_spsz",   "s_yggl",    "s_qtsz",   "N2",       "s_fygl",   "s_fyxh",
          "N7",        "s_fyqktj", "s_fycztj",  "s_spkctj", "s_zhtj",   "s_fyxhtj", "s_dhsptj",
          "s_spxhtj",  "N5",       "s_xhjezxj", "s_fygs",   "s_fygsqx", "s_xzczy",  "s_czysqgl",
          "s_czyrzcx", "s_sjbf",   "s_csh",     "N9",       "N4"}) {
        EXPECT_NE(main.action(name), nullptr) << name;
    }
    // The help entry keeps F1, and the operator-log entry starts hidden until it is granted.
    EXPECT_EQ(main.action("N9")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_FALSE(main.action("s_czyrzcx")->isVisible());
    EXPECT_EQ(main.action("s_fyksz")->text(), "会员卡设置");
    // Before any log-in the s_ entries are disabled.
    EXPECT_FALSE(main.action("s_fyksz")->isEnabled());
}

TEST_F(MainWindowFixture, GrantsEnableExactlyGrantedAndBuiltEntries) {
    main.applyGrants({"s_fyksz", "s_spsz"});
    EXPECT_TRUE(main.action("s_fyksz")->isEnabled());
    // Being granted is not enough: no factory was registered for this entry, so it stays disabled.
    EXPECT_FALSE(main.action("s_spsz")->isEnabled()); // granted, but its window does not exist yet
    EXPECT_FALSE(main.action("s_qtsz")->isEnabled());
    EXPECT_TRUE(main.action("N9")->isEnabled()); // help is never governed
    // An empty grant set replaces the previous one and disables what it had enabled.
    main.applyGrants({});
    EXPECT_FALSE(main.action("s_fyksz")->isEnabled());
}

TEST_F(MainWindowFixture, NavigatorRefusesWithoutGrant) {
    main.applyGrants({});
    EXPECT_EQ(main.navigate("s_fyksz"), nullptr);
    EXPECT_EQ(w.prompt.last(), "您没有此操作权限");
    EXPECT_EQ(built, 0);
    // The window-opening rule checks the grant too, not only the menu.
    EXPECT_EQ(main.openWindow("s_fyksz"), nullptr);
    EXPECT_EQ(built, 0);
}

TEST_F(MainWindowFixture, OpeningClosesOthersAndBuildsAFreshWindow) {
    main.applyGrants({"s_fyksz", "s_qtsz"});
    // Each open calls the factory again instead of reusing the window; the earlier one is only
    // scheduled for deletion, hence the flush before counting windows.
    QWidget* first = main.openWindow("s_fyksz");
    ASSERT_NE(first, nullptr);
    QCoreApplication::processEvents();
    QWidget* second = main.openWindow("s_fyksz");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(main.openWindows().size(), 1);
    // Opening through the navigator closes the other open window as well.
    QWidget* params = main.navigate("s_qtsz");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(main.openWindows(), QList<QWidget*>({params}));
    EXPECT_EQ(params->objectName(), "TFormqtcs");
    (void)second;
}

TEST_F(MainWindowFixture, ReturnClosesTheFrameToo) {
    main.applyGrants({"s_qtsz"});
    auto* params = qobject_cast<ChildWindow*>(main.openWindow("s_qtsz"));
    ASSERT_NE(params, nullptr);
    // Closing the child removes its sub-window frame, leaving the MDI area empty after deferred
    // deletes.
    params->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
}

TEST_F(MainWindowFixture, NavigatorButtonsInOrder) {
    QStringList captions;
    for (const auto& b : navigatorButtons())
        captions << b.caption;
    // The navigator's twelve buttons come from navigatorButtons() in a fixed order; buttons are
    // looked up by caption.
    EXPECT_EQ(captions.size(), 12);
    EXPECT_EQ(captions.last(), "提醒信息查询");
    EXPECT_NE(main.navigatorButton("会员卡设置"), nullptr);
}

TEST_F(MainWindowFixture, RefusedLogInClosesAndAcceptedRunsReminders) {
    int reminders = 0;
    main.setReminderCheck([&] { ++reminders; });
    main.setLoginHandler([] { return true; });
    main.show();
    // An accepted log-in runs the reminder check once.
    EXPECT_TRUE(main.runLogin());
    EXPECT_EQ(reminders, 1);
    bool shutdown = false;
    main.setShutdownHook([&] { shutdown = true; });
    main.setLoginHandler([] { return false; });
    // A refused log-in calls the shutdown hook and hides the window.
    EXPECT_FALSE(main.runLogin());
    EXPECT_TRUE(shutdown);
    EXPECT_FALSE(main.isVisible());
}

TEST_F(MainWindowFixture, StatusLineShowsOperatorAndLogInDate) {
    // The status line alternates caption and value sections; the date is written as yyyy-MM-dd.
    main.setOperatorStatus("007", QDate(2024, 3, 5));
    EXPECT_EQ(main.statusText(0), "当前操作员：");
    EXPECT_EQ(main.statusText(1), "007");
    EXPECT_EQ(main.statusText(2), "日期：");
    EXPECT_EQ(main.statusText(3), "2024-03-05");
}

TEST_F(MainWindowFixture, HelpOpensTheHelpFolderWithAGuide) {
    // Triggering help opens the help folder under the home folder, creating a usage guide file in
    // it.
    main.action("N9")->trigger();
    const QString folder = QDir(w.home()).filePath("帮助说明");
    EXPECT_EQ(w.prompt.opened, QStringList({folder}));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("使用说明.txt")));
}

TEST_F(MainWindowFixture, HiddenEntryAppearsOnlyWhenGranted) {
    main.registerWindow("s_czyrzcx", [](MainWindow& m) {
        return new ChildWindow(m.services(), "TFormrzcx", "操作员日志查询");
    });
    // A grant that leaves this entry out keeps it hidden and refuses to open it.
    main.applyGrants({"s_fyksz"});
    EXPECT_FALSE(main.action("s_czyrzcx")->isVisible());
    EXPECT_EQ(main.openWindow("s_czyrzcx"), nullptr);
    main.applyGrants({"s_czyrzcx"});
    EXPECT_TRUE(main.action("s_czyrzcx")->isVisible());
    EXPECT_NE(main.openWindow("s_czyrzcx"), nullptr);
}

TEST_F(MainWindowFixture, TitleAndAboutShowTheCompanyAndVersion) {
    EXPECT_FALSE(programVersion().isEmpty());
    // The desktop shows the display name after the title: the company, once.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "沐岚美容");
    // Changing the company parameter and reloading it updates the display name only when the next
    // window is opened; the caption keeps its fixed text and version.
    w.db.exec("update fy_qtcsb set strgsmc= :n", {{":n", "丽人坊"}});
    reloadParameters(w.db, w.session, w.settings);
    // The company name follows by the next window opened.
    main.applyGrants({"s_fyksz"});
    main.openWindow("s_fyksz");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "丽人坊");
    EXPECT_EQ(main.windowTitle(), "沐岚美容会员管理系统软件 - 版本 " + programVersion());

    ASSERT_NE(main.action("N_about"), nullptr);
    EXPECT_EQ(main.action("N_about")->text(), "关于");
    EXPECT_TRUE(main.action("N_about")->isEnabled());
    // The about box is shown through the prompt, so its caption and text can be read back from the
    // prompt.
    main.action("N_about")->trigger();
    ASSERT_FALSE(w.prompt.shown.isEmpty());
    EXPECT_EQ(w.prompt.shown.last().caption, "关于");
    EXPECT_TRUE(w.prompt.last().contains("版本 " + programVersion())) << w.prompt.last().toStdString();
    EXPECT_TRUE(w.prompt.last().contains("丽人坊"));

    // Without a company nothing is shown after the title.
    w.db.exec("update fy_qtcsb set strgsmc=''");
    reloadParameters(w.db, w.session, w.settings);
    main.openWindow("s_fyksz");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "");
}

// The server ending this counter's session: the idle check notices, the counter reconnects, and
// the status line says the connection is back.
TEST_F(MainWindowFixture, TheStatusLineFollowsTheSharedServerConnection) {
    // Terminating another backend needs a shared PostgreSQL server.
    if (!w.onPostgres()) GTEST_SKIP() << kOneStoreOnly << "the connection to a shared server";
    const int generation = w.db.generation();
    Database admin("status_admin");
    QString error;
    ASSERT_TRUE(w.openAnotherConnection(admin, &error)) << error.toStdString();
    const QVariant pid = w.db.scalar("select pg_backend_pid()");
    // Ending this counter's backend from a second connection stands for the server dropping the
    // session.
    admin.exec("select pg_terminate_backend(:pid)", {{":pid", pid}});
    // Waits at most 50 × 20 ms, about one second, until the server no longer lists the backend.
    for (int i = 0; i < 50 && admin.exists("select 1 from pg_stat_activity where pid= :pid", {{":pid", pid}});
         ++i)
        QThread::msleep(20);
    // The check finds the dead connection and reconnects, which raises the connection generation
    // and writes the reconnect note into status section 5.
    main.checkServer();
    EXPECT_GT(w.db.generation(), generation);
    EXPECT_FALSE(w.db.isLost());
    EXPECT_TRUE(main.statusText(5).contains("已重新连接")) << main.statusText(5).toStdString();
}
