/*
 * Tests logging in: attemptLogin with a LoginState that counts failures, the Tloginfm dialog and
 * its keyboard flow, and runLoginDialog inside a MainWindow whose governed menu follows the
 * operator's grants. An attempt that passes the input checks writes a yhczrz row and remembers the
 * code in settings; empty fields and a non-numeric password are refused before that and write
 * nothing. Three counted failures end the showing, and through the main window the program, while
 * a failed showing leaves the current operator, grants and status bar as they were.
 */
#include "basicdata/employee_ops.h"
#include "core/child_window.h"
#include "core/main_window.h"
#include "core/menu_catalogue.h"
#include "operators/grant_ops.h"
#include "operators/login_dialog.h"
#include "operators/login_ops.h"
#include "operators/operators_install.h"
#include "operators_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// One attempt's inputs and its expected outcome, including the yhmc of the log row it writes.
struct LoginCase {
    const char* name;
    QString code;
    QString password;
    bool accepted;
    QString message;  // empty when accepted
    bool counted;     // one failure counted
    QString loggedAs; // `yhmc` of the log row; empty when no row is written
};

class LoginOutcomes : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginOutcomes, ChecksCodeAndPassword) {
    const LoginCase& c = GetParam();
    TestWorld w;
    // bob gets number 002 and password 007.
    addOperator(w, "bob", "002", "007");
    LoginState state;
    const auto outcome = attemptLogin(w.services, state, c.code, c.password);

    EXPECT_EQ(outcome.ok(), c.accepted);
    EXPECT_EQ(outcome.message(), c.message);
    // The non-numeric refusal carries its own caption.
    if (c.message == "密码必须为数字值！") {
        EXPECT_EQ(outcome.refusal().caption, "提示");
    }
    EXPECT_EQ(state.failures, c.counted ? 1 : 0);
    EXPECT_FALSE(state.ended);
    EXPECT_EQ(state.accepted, c.accepted);
    EXPECT_EQ(w.session.loginAccepted, c.accepted);
    if (c.accepted) {
        EXPECT_EQ(w.session.operatorCode, c.code);
        // An accepted admin gets number 001, and lastLoginDate takes the clock's day.
        EXPECT_EQ(w.session.operatorNumber, c.code == "bob" ? "002" : "001");
        EXPECT_EQ(w.session.lastLoginDate, QDate(2024, 3, 5));
    } else {
        // A refused attempt never changes who is current.
        EXPECT_EQ(w.session.operatorCode, "admin");
        // TestWorld starts with admin current and no log-in date, and a refusal keeps that.
        EXPECT_EQ(w.session.operatorNumber, "001");
        EXPECT_FALSE(w.session.lastLoginDate.isValid());
    }
    if (c.loggedAs.isEmpty()) {
        EXPECT_EQ(w.count("yhczrz"), 0);
        EXPECT_EQ(w.settings.strjczy, "admin"); // only checked attempts remember the code
    } else {
        ASSERT_EQ(w.count("yhczrz"), 1);
        const auto log = w.db.row("select * from yhczrz");
        EXPECT_EQ(log->value("yhmc").toString(), c.loggedAs);
        // Both time columns hold the same log-in time label.
        EXPECT_EQ(log->value("sbsj").toString(), "登录时间：10:00:00");
        EXPECT_EQ(log->value("xbsj").toString(), "登录时间：10:00:00");
        EXPECT_EQ(dbDate(log->value("drq")), QDate(2024, 3, 5));
        EXPECT_EQ(w.settings.strjczy, c.code);
        Settings reread(w.settings.path());
        reread.load();
        EXPECT_EQ(reread.strjczy, c.code.trimmed()); // the settings file keeps no surrounding blanks
    }
}

// Passwords compare as text, so "7" fails against "007"; an unknown, padded or differently cased
// code is logged under the current operator admin, while a failure on a known code is logged under
// that code.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginOutcomes,
    ::testing::Values(
        LoginCase{"Admin", "admin", kTestAdminPassword, true, "", false, "admin"},
        LoginCase{"Operator", "bob", "007", true, "", false, "bob"},
        LoginCase{"PasswordsCompareAsText", "bob", "7", false, "口令错误!,请核对后重新输入！", true, "bob"},
        LoginCase{"WrongPassword", "bob", "008", false, "口令错误!,请核对后重新输入！", true, "bob"},
        LoginCase{"UnknownCodeLogsCurrent", "nobody", "1", false, "用户或密码输入不对！", true, "admin"},
        LoginCase{"CodeIsNotTrimmed", "bob ", "007", false, "用户或密码输入不对！", true, "admin"},
        LoginCase{"CodeIsCaseSensitive", "BOB", "007", false, "用户或密码输入不对！", true, "admin"},
        LoginCase{"NonNumericNotCounted", "bob", "12a", false, "密码必须为数字值！", false, ""},
        LoginCase{"EmptyPassword", "bob", "", false, "请输和用户名和密码", false, ""},
        LoginCase{"EmptyCode", "", "007", false, "请输和用户名和密码", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Login, ThirdFailureEndsTheShowing) {
    TestWorld w;
    addOperator(w, "bob", "002", "007");
    LoginState state;
    EXPECT_FALSE(attemptLogin(w.services, state, "bob", "1").ok());
    // "abc" is refused as non-numeric and not counted, so the third counted failure comes on the
    // fourth call.
    EXPECT_FALSE(attemptLogin(w.services, state, "bob", "abc").ok()); // not counted
    EXPECT_FALSE(attemptLogin(w.services, state, "ghost", "1").ok());
    EXPECT_EQ(state.failures, 2);
    EXPECT_FALSE(state.ended);
    EXPECT_FALSE(attemptLogin(w.services, state, "bob", "2").ok());
    EXPECT_EQ(state.failures, 3);
    EXPECT_TRUE(state.ended);
    EXPECT_EQ(w.count("yhczrz"), 3); // the log lists attempts, not only log-ins
}

TEST(Login, SuccessAfterTwoFailuresIsAccepted) {
    TestWorld w;
    addOperator(w, "bob", "002", "007");
    LoginState state;
    attemptLogin(w.services, state, "bob", "1");
    attemptLogin(w.services, state, "bob", "2");
    // A success before the third counted failure is accepted and does not end the showing.
    EXPECT_TRUE(attemptLogin(w.services, state, "bob", "007").ok());
    EXPECT_FALSE(state.ended);
    EXPECT_EQ(w.session.operatorCode, "bob");
}

TEST(Login, ClearTextPasswordInDatabaseNeverLogsIn) {
    TestWorld w;
    // pd holds the typed password unchanged, and the attempt is still refused as a wrong password,
    // so pd is not compared with the typed text as it is.
    w.db.exec("insert into userk(dm,loginuser,pd,grant1,userid,yfjejx) values('old','旧','123','','005',0)");
    LoginState state;
    EXPECT_EQ(attemptLogin(w.services, state, "old", "123").message(), "口令错误!,请核对后重新输入！");
}

// The log-in as the main window runs it, with a few dummy function windows registered.
struct LoginWithMenu : ::testing::Test {
    TestWorld w;
    // main exists before SetUp registers windows for four entries, so openWindow and navigate have
    // something to return.
    MainWindow main{w.services, w.home()};

    void SetUp() override {
        for (const char* entry : {"s_fyksz", "s_spsz", "s_fygl", "s_sjbf"})
            main.registerWindow(entry, [entry](MainWindow& m) {
                return new ChildWindow(m.services(), QString("dummy_") + entry, entry);
            });
        installOperators(main);
    }

    bool login(const QString& code, const QString& password, int attempts = 1) {
        // Runs the dialog through the main window; the callback fills both fields and clicks up to
        // attempts times, stopping once the dialog has a result.
        return runLoginDialog(main, [&](Tloginfm& d) {
            d.codeField()->setText(code);
            d.passwordField()->setText(password);
            for (int i = 0; i < attempts && d.result() == 0; ++i)
                d.loginButton()->click();
        });
    }

    // The enabled entries of the governed menus, in menu order.
    std::string enabledGoverned() const {
        QStringList out;
        for (const MenuDef& m : menuCatalogue()) {
            // Only menus marked governed count, and entries with empty names are skipped.
            if (!m.governed) continue;
            for (const MenuEntry& e : m.entries)
                if (!e.name.isEmpty() && main.action(e.name)->isEnabled()) out << e.name;
        }
        return out.join(' ').toStdString();
    }
};

TEST_F(LoginWithMenu, OperatorWithoutGrantsCanOpenNothing) {
    addOperator(w, "carol", "003", "11");
    ASSERT_TRUE(login("carol", "11"));
    EXPECT_EQ(enabledGoverned(), "");
    // N9 is outside the governed menus and stays enabled.
    EXPECT_TRUE(main.action("N9")->isEnabled());
    // navigate refuses the entry without a grant and prompts.
    EXPECT_EQ(main.navigate("s_fyksz"), nullptr);
    EXPECT_EQ(w.prompt.last(), "您没有此操作权限");
    // Status field 1 shows the operator's code and field 3 the log-in day.
    EXPECT_EQ(main.statusText(1), "carol");
    EXPECT_EQ(main.statusText(3), "2024-03-05");
}

TEST_F(LoginWithMenu, OneMainFunctionEnablesItsBuiltEntries) {
    addOperator(w, "carol", "003", "11");
    ASSERT_TRUE(grantMainFunction(w.services, "carol", "m_czygl").ok());
    ASSERT_TRUE(login("carol", "11"));
    // The log window's entry, kept out of the delivered menu, appears for an operator granted it.
    EXPECT_EQ(enabledGoverned(), "s_xzczy s_czysqgl s_czyrzcx");
    EXPECT_TRUE(main.action("s_czyrzcx")->isVisible());
    EXPECT_NE(main.openWindow("s_xzczy"), nullptr);
    EXPECT_NE(main.openWindow("s_czyrzcx"), nullptr);
}

TEST_F(LoginWithMenu, AllGrantsEnableEveryBuiltEntry) {
    addOperator(w, "carol", "003", "11");
    ASSERT_TRUE(grantAllFunctions(w.services, "carol").ok());
    ASSERT_TRUE(login("carol", "11"));
    // Entries not listed here stay disabled although carol holds the whole catalogue.
    EXPECT_EQ(enabledGoverned(), "s_fyksz s_spsz s_fygl s_fygsqx s_xzczy s_czysqgl s_czyrzcx s_sjbf");
}

TEST_F(LoginWithMenu, FailedShowingKeepsOperatorGrantsAndStatus) {
    addOperator(w, "bob", "002", "007");
    ASSERT_TRUE(login("admin", kTestAdminPassword));
    const std::string before = enabledGoverned();
    // admin's menu includes s_fyksz, so an unchanged menu can be told from an emptied one.
    ASSERT_NE(before.find("s_fyksz"), std::string::npos);

    // "开始交班": bob mistypes three times.
    EXPECT_FALSE(login("bob", "1", 3));
    EXPECT_EQ(w.session.operatorCode, "admin");
    EXPECT_EQ(w.session.operatorNumber, "001");
    EXPECT_EQ(enabledGoverned(), before);
    EXPECT_EQ(main.statusText(1), "admin");
    EXPECT_EQ(w.prompt.last(), "口令错误!,请核对后重新输入！");
    // Each of the three failures wrote a log row under bob.
    EXPECT_EQ(w.count("yhczrz", "yhmc='bob'"), 3);
}

// The grants read at log-in govern the operations as well as the menu; admin holds every right.
TEST_F(LoginWithMenu, TheOperatorsGrantsGovernTheOperationsToo) {
    addOperator(w, "carol", "003", "11");
    ASSERT_TRUE(grantMainFunction(w.services, "carol", "m_czygl").ok());
    ASSERT_TRUE(login("carol", "11"));
    // m_czygl does not cover saving an employee, so the save is refused and writes no row.
    EXPECT_EQ(saveEmployee(w.services, {"陈静", "", "", "", ""}).message(), "您没有此操作权限");
    EXPECT_EQ(w.count("fy_ygb", "ygxm='陈静'"), 0);
    // The new grant is written but is not in carol's session until she logs in again.
    EXPECT_TRUE(grantMainFunction(w.services, "carol", "m_jcsjgl").ok());

    ASSERT_TRUE(login("admin", kTestAdminPassword));
    // admin's session has no grant set at all, and the save then succeeds, so an empty optional
    // means every right.
    EXPECT_FALSE(w.session.grants.has_value());
    EXPECT_TRUE(saveEmployee(w.services, {"陈静", "", "", "", ""}).ok());
    // Grants take effect at the next log-in.
    ASSERT_TRUE(login("carol", "11"));
    EXPECT_TRUE(deleteEmployee(w.services, "陈静").ok());
}

// Grants that cannot be read are never taken for "nothing granted" without a word, and never
// leave the previous operator's menu behind.
TEST_F(LoginWithMenu, UnreadableGrantsAreExplainedAndGrantNothing) {
    addOperator(w, "bob", "002", "007");
    ASSERT_TRUE(grantAllFunctions(w.services, "bob").ok());
    ASSERT_TRUE(login("admin", kTestAdminPassword));
    ASSERT_NE(enabledGoverned(), "");
    w.db.exec("alter table yhqxb rename to yhqxb_damaged");
    w.prompt.clear();

    // bob still logs in and appears in the status bar, but gets an empty menu and one error prompt
    // instead of admin's menu.
    ASSERT_TRUE(login("bob", "007"));
    EXPECT_EQ(w.session.operatorCode, "bob");
    EXPECT_EQ(main.statusText(1), "bob");
    EXPECT_EQ(enabledGoverned(), "");
    ASSERT_EQ(w.prompt.shown.size(), 1);
    EXPECT_EQ(w.prompt.shown.last().kind, Prompt::Kind::Error);
    EXPECT_TRUE(w.prompt.last().startsWith("无法读取操作员权限：")) << w.prompt.last().toStdString();
    EXPECT_TRUE(w.prompt.last().contains("yhqxb")) << w.prompt.last().toStdString();
    EXPECT_EQ(main.navigate("s_fyksz"), nullptr);
}

TEST_F(LoginWithMenu, ShiftStartShowsTheDialogAgain) {
    addOperator(w, "bob", "002", "007");
    ASSERT_TRUE(grantMainFunction(w.services, "bob", "m_fykgl").ok());
    ASSERT_TRUE(login("admin", kTestAdminPassword));
    ASSERT_TRUE(main.action("s_fygsqx")->isEnabled());
    ASSERT_TRUE(login("bob", "007"));
    EXPECT_EQ(w.session.operatorNumber, "002");
    // bob's menu replaces admin's: only s_fygl for his m_fykgl, and s_fygsqx, enabled for admin,
    // is off again.
    EXPECT_EQ(enabledGoverned(), "s_fygl");
    EXPECT_EQ(main.statusText(1), "bob");
}

TEST(LoginDialog, PresetCodeHintAndEnter) {
    TestWorld w;
    // The remembered code presets the code field.
    w.settings.strjczy = "bob";
    {
        Tloginfm d(w.services);
        EXPECT_EQ(d.objectName(), "Tloginfm");
        EXPECT_EQ(d.windowTitle(), "用户登录");
        EXPECT_EQ(d.codeField()->text(), "bob");
        // The hint shows admin's code and default password while that password is unchanged.
        EXPECT_FALSE(d.hint()->isHidden());
        EXPECT_TRUE(d.hint()->text().contains("admin"));
        EXPECT_TRUE(d.hint()->text().contains(kTestAdminPassword));
        // Enter in the password field with both filled presses "登录".
        d.codeField()->setText("admin");
        d.passwordField()->setText("9");
        // Return in the password field with both fields filled makes a counted attempt.
        emit d.passwordField()->returnPressed();
        EXPECT_EQ(w.prompt.last(), "口令错误!,请核对后重新输入！");
        EXPECT_EQ(d.state().failures, 1);
    }
    ASSERT_TRUE(changePassword(w.services, "admin", kTestAdminPassword, "4321").ok());
    Tloginfm d(w.services);
    EXPECT_TRUE(d.hint()->isHidden());
    // After the password change the hint hides, and the code field holds admin, the code saved by
    // the first dialog's checked attempt.
    EXPECT_EQ(d.codeField()->text(), "admin"); // the code typed last time
}

TEST(LoginDialog, ThirdFailureClosesRefused) {
    TestWorld w;
    Tloginfm d(w.services);
    d.codeField()->setText("admin");
    d.passwordField()->setText("1");
    // Three failures with the same wrong password close the dialog as rejected.
    for (int i = 0; i < 3; ++i)
        d.login();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.accepted());
}

TEST(LoginDialog, EnterMovesOnOnlyWhenFilled) {
    TestWorld w;
    Tloginfm d(w.services);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_TRUE(d.codeField()->hasFocus());
    EXPECT_EQ(d.passwordField()->echoMode(), QLineEdit::Password);

    d.codeField()->clear();
    // Return in an empty code field keeps focus there; with a code it moves to the password field.
    QTest::keyClick(d.codeField(), Qt::Key_Return);
    EXPECT_TRUE(d.codeField()->hasFocus());
    QTest::keyClicks(d.codeField(), "admin");
    QTest::keyClick(d.codeField(), Qt::Key_Return);
    EXPECT_TRUE(d.passwordField()->hasFocus());

    // Enter with the password empty, or with the code emptied, tries nothing.
    QTest::keyClick(d.passwordField(), Qt::Key_Return);
    d.codeField()->clear();
    d.passwordField()->setText(kTestAdminPassword);
    QTest::keyClick(d.passwordField(), Qt::Key_Return);
    // Neither Return made an attempt: no prompt, no log row, and the dialog is still open.
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    EXPECT_EQ(w.count("yhczrz"), 0);
    EXPECT_TRUE(d.isVisible());

    d.codeField()->setText("admin");
    QTest::keyClick(d.passwordField(), Qt::Key_Return);
    EXPECT_TRUE(d.accepted());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(LoginDialog, FocusReturnsToTheCodeAfterItAppears) {
    TestWorld w;
    Tloginfm d(w.services);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.passwordField()->setFocus();
    ASSERT_TRUE(d.passwordField()->hasFocus());
    // The dialog moves focus back to the code field some time after showing, so the check waits up
    // to three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.codeField()->hasFocus(); }, 3000));
}

// Every way the dialog can end without a log-in closes the main window, which ends the program.
struct EndCase {
    const char* name;
    // Steps that end the dialog without a log-in; logRows is how many log rows those steps wrote.
    std::function<void(Tloginfm&)> run;
    int logRows;
};

class LoginEndsProgram : public ::testing::TestWithParam<EndCase> {};

TEST_P(LoginEndsProgram, MainWindowCloses) {
    TestWorld w;
    // strjczy presets admin, so login() with only a password set makes a checked attempt that is
    // logged.
    w.settings.strjczy = "admin";
    MainWindow main(w.services, w.home());
    installOperators(main);
    bool shutDown = false;
    main.setShutdownHook([&] { shutDown = true; });
    // runLogin returning false must call the shutdown hook and hide the main window.
    main.setLoginHandler([&] { return runLoginDialog(main, GetParam().run); });
    main.show();
    EXPECT_FALSE(main.runLogin());
    EXPECT_TRUE(shutDown);
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(w.session.loginAccepted);
    EXPECT_EQ(w.count("yhczrz"), GetParam().logRows);
}

// Finds the quit button by caption; null when no button has that text.
QPushButton* quitButton(Tloginfm& d) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == "退出") return b;
    return nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginEndsProgram,
                         ::testing::Values(EndCase{"FrameClosedBeforeAnyAttempt",
                                                   [](Tloginfm& d) {
                                                       d.show();
                                                       d.close();
                                                   },
                                                   0},
                                           EndCase{"QuitButton", [](Tloginfm& d) { quitButton(d)->click(); },
                                                   0},
                                           EndCase{"FrameClosedAfterAFailure",
                                                   [](Tloginfm& d) {
                                                       d.passwordField()->setText("1");
                                                       d.show();
                                                       d.login();
                                                       d.close();
                                                   },
                                                   1},
                                           EndCase{"ThirdFailure",
                                                   [](Tloginfm& d) {
                                                       d.passwordField()->setText("1");
                                                       // Stops once the dialog has a result, so the third
                                                       // failure is the last attempt made.
                                                       for (int i = 0; i < 3 && d.result() == 0; ++i)
                                                           d.login();
                                                   },
                                                   3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
