/*
 * Tests operator grants kept in yhqxb: the grant_ops calls that grant a main function with its
 * sub-functions, a sub-function with its main, or the whole catalogue, and that revoke one row or
 * all rows, followed by the Tyhsqglfm window that drives them. Results are checked through ok(),
 * message() and value(), and yhqxb is read back through grantNames and grantedFunctions. In the
 * window one list at a time has a red heading; that list decides which buttons are enabled and
 * what grant() takes. The last tests drop or rename yhqxb and fcd to check that unreadable tables
 * come back as errors, never as empty grants.
 */
#include "operators/grant_ops.h"
#include "operators/grant_window.h"
#include "operators_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Joins names with single spaces so a whole grant list compares as one string and prints readably
// on failure.
QString joined(const QStringList& names) {
    return names.join(' ');
}

TEST(Grants, MainFunctionBringsItsSubFunctionsOnce) {
    TestWorld w;
    ASSERT_TRUE(grantMainFunction(w.services, "bob", "m_gsgl").ok());
    // Granting the same main function twice still leaves each name once, so a grant skips rows
    // that already exist.
    ASSERT_TRUE(grantMainFunction(w.services, "bob", "m_gsgl").ok());
    EXPECT_EQ(joined(grantNames(w, "bob")), "m_gsgl s_fygs s_fygsqx");
    EXPECT_EQ(grantedFunctions(w.db, "bob").value(), QSet<QString>({"m_gsgl", "s_fygs", "s_fygsqx"}));
    // The stored row also carries the catalogue caption in funccname, not only the code.
    EXPECT_EQ(w.scalar("select funccname from yhqxb where loginuser='bob' and funcename='m_gsgl'").toString(),
              "交班管理");
}

TEST(Grants, SubFunctionBringsOnlyItsMainFunction) {
    TestWorld w;
    // A sub-function grant adds its main function but none of that main function's other
    // sub-functions.
    ASSERT_TRUE(grantSubFunction(w.services, "bob", "m_xtwh", "s_sjbf").ok());
    EXPECT_EQ(joined(grantNames(w, "bob")), "m_xtwh s_sjbf");
    EXPECT_EQ(w.scalar("select funccname from yhqxb where loginuser='bob' and funcename='s_sjbf'").toString(),
              "数据备份和恢复");
}

TEST(Grants, RefusalsWriteNothing) {
    TestWorld w;
    EXPECT_EQ(grantMainFunction(w.services, "", "m_gsgl").message(), "代号不能为空！");
    // A code of blanks only gets the same refusal as an empty one, so codes are trimmed before the
    // check.
    EXPECT_EQ(grantAllFunctions(w.services, "  ").message(), "代号不能为空！");
    EXPECT_FALSE(grantMainFunction(w.services, "bob", "m_none").ok());
    // s_fyksz exists but belongs to another main function, so pairing it with m_xtwh is refused.
    EXPECT_FALSE(grantSubFunction(w.services, "bob", "m_xtwh", "s_fyksz").ok()); // not a sub-function of it
    // None of the refused calls wrote a row; only admin's rows exist.
    EXPECT_EQ(w.count("yhqxb", "loginuser<>'admin'"), 0);
}

TEST(Grants, RevokingAMainFunctionKeepsItsSubFunctions) {
    TestWorld w;
    ASSERT_TRUE(grantMainFunction(w.services, "bob", "m_gsgl").ok());
    // Revoking takes a whole yhqxb row as read back, not just a function name.
    const Row main = w.db.row("select * from yhqxb where loginuser='bob' and funcename='m_gsgl'").value();
    ASSERT_TRUE(revokeGrant(w.services, "bob", main).ok());
    // Only m_gsgl goes; its two sub-functions stay granted.
    EXPECT_EQ(joined(grantNames(w, "bob")), "s_fygs s_fygsqx");
    EXPECT_TRUE(revokeGrant(w.services, "bob", Row()).ok()); // nothing selected: nothing happens
    EXPECT_EQ(w.count("yhqxb", "loginuser='bob'"), 2);
}

TEST(Grants, GrantAllLeavesAnOperatorNamedKAlone) {
    TestWorld w;
    // An operator literally named K checks that grant-all for bob touches only bob's rows.
    addOperator(w, "K", "002");
    addOperator(w, "bob", "003");
    ASSERT_TRUE(grantSubFunction(w.services, "K", "m_xtwh", "s_sjbf").ok());
    ASSERT_TRUE(grantMainFunction(w.services, "bob", "m_gsgl").ok());
    // The padded code is trimmed before writing, and bob's earlier m_gsgl rows are not doubled.
    ASSERT_TRUE(grantAllFunctions(w.services, " bob ").ok());
    EXPECT_EQ(joined(grantNames(w, "K")), "m_xtwh s_sjbf");
    EXPECT_EQ(grantNames(w, "bob"), grantNames(w, "admin")); // the whole catalogue, each once
    // One row per catalogue entry: the fcd count plus the scd count.
    EXPECT_EQ(w.count("yhqxb", "loginuser='bob'"), w.count("fcd") + w.count("scd"));
    ASSERT_TRUE(grantAllFunctions(w.services, "admin").ok()); // allowed for the super user too
    EXPECT_EQ(w.count("yhqxb", "loginuser='admin'"), w.count("fcd") + w.count("scd"));
}

// One revoke case: the test name, the code granted and then revoked, and the message both revoke
// calls must return.
struct RevokeCase {
    const char* name;
    QString code;
    QString message; // empty when allowed
};

class RevokeProtection : public ::testing::TestWithParam<RevokeCase> {};

TEST_P(RevokeProtection, OnlyTheSuperUserSpellingsAreProtected) {
    const RevokeCase& c = GetParam();
    TestWorld w;
    // Granting is allowed for every spelling, including protected ones, so the rows exist before
    // the revokes are tried.
    ASSERT_TRUE(grantMainFunction(w.services, c.code, "m_gsgl").ok());
    const int before = w.count("yhqxb");
    const Row row = w.db.row("select * from yhqxb where loginuser=:u", {{":u", c.code}}).value();
    // Both revoke calls run before any check, so a protected code is tried both ways against the
    // same untouched table.
    const auto one = revokeGrant(w.services, c.code, row);
    const auto all = revokeAllGrants(w.services, c.code);
    EXPECT_EQ(one.message(), c.message);
    EXPECT_EQ(all.message(), c.message);
    if (c.message.isEmpty()) {
        EXPECT_EQ(all.value(), "用户权限删除成功！");
        EXPECT_EQ(w.count("yhqxb", "loginuser=:u", {{":u", c.code}}), 0);
    } else {
        // A refusal leaves the whole table as it was, row count included.
        EXPECT_EQ(w.count("yhqxb"), before);
    }
}

// admin, " admin " and ADMIN are protected while Admin is revoked like any operator: the code is
// trimmed, then only the all-lower and all-upper spellings are refused.
INSTANTIATE_TEST_SUITE_P(Cases, RevokeProtection,
                         ::testing::Values(RevokeCase{"admin", "admin", "超级用户不能修改!"},
                                           RevokeCase{"TrimmedAdmin", " admin ", "超级用户不能修改!"},
                                           RevokeCase{"ADMIN", "ADMIN", "超级用户不能修改!"},
                                           RevokeCase{"MixedCaseIsNotProtected", "Admin", ""},
                                           RevokeCase{"Operator", "bob", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Grants, EmptyCodeRefusedByRevokes) {
    TestWorld w;
    // An empty code is refused although the row names admin, so the code is checked before the
    // super-user rule.
    EXPECT_EQ(revokeGrant(w.services, "", Row{{"loginuser", "admin"}}).message(), "代号不能为空！");
    EXPECT_EQ(revokeAllGrants(w.services, "").message(), "代号不能为空！");
}

struct GrantWindow : ::testing::Test {
    TestWorld w;
    std::unique_ptr<Tyhsqglfm> win;

    // bob is added before the window is built, so the code box lists admin and bob.
    void SetUp() override {
        addOperator(w, "bob", "002", {}, "鲍勃");
        win = std::make_unique<Tyhsqglfm>(w.services);
    }
    QListWidget* list(Tyhsqglfm::List which) { return win->list(which); }
    QStringList texts(Tyhsqglfm::List which) {
        QStringList out;
        for (int i = 0; i < list(which)->count(); ++i)
            out << list(which)->item(i)->text();
        return out;
    }
    // A list counts as red when its heading's style sheet mentions red; this is how the active
    // list is observed.
    bool red(Tyhsqglfm::List which) { return win->heading(which)->styleSheet().contains("red"); }
    // Row of a caption in the main list, so tests pick a main function by caption rather than
    // position.
    int indexOfMain(const QString& caption) { return texts(Tyhsqglfm::List::Main).indexOf(caption); }
};

TEST_F(GrantWindow, OpensWithNothingChosen) {
    EXPECT_EQ(win->objectName(), "Tyhsqglfm");
    EXPECT_EQ(win->windowTitle(), "用户授权管理");
    EXPECT_EQ(win->codeBox()->currentText(), "");
    EXPECT_EQ(win->codeBox()->count(), 2);
    EXPECT_EQ(list(Tyhsqglfm::List::Main)->count(), w.count("fcd"));
    // The sub list is filled when the window opens, before any main function is picked.
    EXPECT_EQ(texts(Tyhsqglfm::List::Sub).first(), "会员卡设置");
    for (QPushButton* b :
         {win->grantButton(), win->grantAllButton(), win->revokeButton(), win->revokeAllButton()})
        EXPECT_FALSE(b->isEnabled());
    // Without a code the lists colour their headings but enable nothing.
    win->enterList(Tyhsqglfm::List::Sub);
    EXPECT_TRUE(red(Tyhsqglfm::List::Sub));
    EXPECT_FALSE(win->grantButton()->isEnabled());
    // Double-clicking a main function without a code is an error prompt, not a grant.
    win->doubleClickMain();
    EXPECT_EQ(w.prompt.last(), "没有选择权限等级，操作无效!");
    EXPECT_EQ(w.prompt.shown.last().kind, Prompt::Kind::Error);
}

TEST_F(GrantWindow, HeadingsAndButtonsFollowTheFocus) {
    // Typing "b" shows bob's name, so the name lookup matches the code as a prefix.
    win->setCode("b");
    EXPECT_EQ(win->nameLabel()->text(), "鲍勃");
    win->enterList(Tyhsqglfm::List::Main);
    EXPECT_TRUE(red(Tyhsqglfm::List::Main));
    EXPECT_FALSE(red(Tyhsqglfm::List::Granted));
    // The main or sub list enables the two grant buttons, the granted list the two revoke buttons,
    // never both pairs at once.
    EXPECT_TRUE(win->grantButton()->isEnabled() && win->grantAllButton()->isEnabled());
    EXPECT_FALSE(win->revokeButton()->isEnabled() || win->revokeAllButton()->isEnabled());
    win->enterList(Tyhsqglfm::List::Granted);
    EXPECT_TRUE(red(Tyhsqglfm::List::Granted));
    EXPECT_FALSE(red(Tyhsqglfm::List::Main));
    EXPECT_FALSE(win->grantButton()->isEnabled() || win->grantAllButton()->isEnabled());
    EXPECT_TRUE(win->revokeButton()->isEnabled() && win->revokeAllButton()->isEnabled());
}

TEST_F(GrantWindow, FocusOnAListTurnsItsHeadingRed) {
    // The window must be shown and active for setFocus to deliver focus events, which then turn
    // the headings red the way enterList does.
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    win->setCode("bob");
    list(Tyhsqglfm::List::Granted)->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(red(Tyhsqglfm::List::Granted));
    EXPECT_TRUE(win->revokeButton()->isEnabled());
    list(Tyhsqglfm::List::Sub)->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(red(Tyhsqglfm::List::Sub));
    EXPECT_FALSE(red(Tyhsqglfm::List::Granted));
    EXPECT_TRUE(win->grantButton()->isEnabled());
}

TEST_F(GrantWindow, TheRedListDecidesWhatIsGranted) {
    win->setCode("bob");
    // Picking a main function reloads the sub list with that function's three sub-functions.
    win->selectMain(indexOfMain("系统维护"));
    EXPECT_EQ(texts(Tyhsqglfm::List::Sub), QStringList({"数据备份和恢复", "系统初始化", "账户核对"}));
    win->enterList(Tyhsqglfm::List::Sub);
    list(Tyhsqglfm::List::Sub)->setCurrentRow(1);
    // With the sub list red, grant() takes its row 1, s_csh, and adds m_xtwh with it; the granted
    // list then shows captions, not codes.
    win->grant();
    EXPECT_EQ(joined(grantNames(w, "bob")), "m_xtwh s_csh");
    EXPECT_EQ(texts(Tyhsqglfm::List::Granted), QStringList({"系统维护", "系统初始化"}));

    win->selectMain(indexOfMain("交班管理"));
    // Double-clicking a main function grants it with its sub-functions even while the sub list is
    // red.
    win->doubleClickMain();
    EXPECT_EQ(joined(grantNames(w, "bob")), "m_gsgl m_xtwh s_csh s_fygs s_fygsqx");
    EXPECT_EQ(list(Tyhsqglfm::List::Granted)->count(), 5);

    win->selectMain(indexOfMain("操作员管理"));
    list(Tyhsqglfm::List::Sub)->setCurrentRow(1);
    // Double-clicking a sub-function grants it (s_czysqgl) and its main m_czygl, and the sub list
    // stays red.
    win->doubleClickSub();
    EXPECT_TRUE(red(Tyhsqglfm::List::Sub));
    EXPECT_EQ(joined(grantNames(w, "bob")), "m_czygl m_gsgl m_xtwh s_csh s_czysqgl s_fygs s_fygsqx");
    EXPECT_EQ(list(Tyhsqglfm::List::Granted)->count(), 7);
}

TEST_F(GrantWindow, RevokeOneAndAll) {
    win->setCode("bob");
    win->enterList(Tyhsqglfm::List::Main);
    // With the main list red, grantAll gives bob one row per catalogue entry.
    win->grantAll();
    EXPECT_EQ(list(Tyhsqglfm::List::Granted)->count(), w.count("fcd") + w.count("scd"));
    win->enterList(Tyhsqglfm::List::Granted);
    list(Tyhsqglfm::List::Granted)->setCurrentRow(0);
    const QString first = list(Tyhsqglfm::List::Granted)->item(0)->text();
    // revoke() removes the selected row of the granted list.
    win->revoke();
    EXPECT_FALSE(texts(Tyhsqglfm::List::Granted).contains(first));
    win->revokeAll();
    EXPECT_EQ(w.prompt.last(), "用户权限删除成功！");
    EXPECT_EQ(list(Tyhsqglfm::List::Granted)->count(), 0);
    EXPECT_EQ(w.count("yhqxb", "loginuser='bob'"), 0);

    win->setCode("admin");
    win->enterList(Tyhsqglfm::List::Granted);
    // In the window, as in revokeAllGrants, admin's rows are protected and stay.
    win->revokeAll();
    EXPECT_EQ(w.prompt.last(), "超级用户不能修改!");
    EXPECT_GT(w.count("yhqxb", "loginuser='admin'"), 0);
}

TEST_F(GrantWindow, GrantListTakesTheRevokeButtonsEvenWithoutACode) {
    // The granted list enables the revoke buttons with no code chosen; both revokes then refuse
    // with the empty-code message and delete nothing.
    win->enterList(Tyhsqglfm::List::Granted);
    EXPECT_TRUE(win->revokeButton()->isEnabled() && win->revokeAllButton()->isEnabled());
    EXPECT_FALSE(win->grantButton()->isEnabled());
    win->revoke();
    EXPECT_EQ(w.prompt.last(), "代号不能为空！");
    win->revokeAll();
    EXPECT_EQ(w.prompt.last(), "代号不能为空！");
    EXPECT_GT(w.count("yhqxb"), 0);
}

TEST_F(GrantWindow, LeavingAnEmptiedCodeEmptiesTheGrantList) {
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    // The code box holds focus first so that moving focus to a list counts as leaving it.
    win->codeBox()->setFocus();
    win->setCode("admin");
    ASSERT_GT(list(Tyhsqglfm::List::Granted)->count(), 0);
    win->setCode("");
    list(Tyhsqglfm::List::Main)->setFocus();
    QCoreApplication::processEvents();
    // After the emptied code box loses focus and processEvents delivers the change, the granted
    // list is empty and the grant button disabled.
    EXPECT_EQ(list(Tyhsqglfm::List::Granted)->count(), 0);
    EXPECT_FALSE(win->grantButton()->isEnabled());
}

} // namespace

namespace {

TEST(Grants, UnreadableGrantsRefuseRatherThanReadAsNone) {
    TestWorld w;
    // admin has grants before the drop, so an empty set afterwards would mean the failure had been
    // swallowed.
    ASSERT_FALSE(grantedFunctions(w.db, "admin").value().isEmpty());
    w.db.exec("drop table yhqxb");
    const auto granted = grantedFunctions(w.db, "admin");
    ASSERT_FALSE(granted.ok());
    // The error names the unreadable table; grantRows fails the same way.
    EXPECT_TRUE(granted.message().contains("yhqxb")) << granted.message().toStdString();
    EXPECT_FALSE(grantRows(w.db, "admin").ok());
}

TEST(Grants, TypedWildcardsInTheCodeMatchThemselves) {
    TestWorld w;
    addOperator(w, "bob", "002", {}, "鲍勃");
    addOperator(w, "b_b", "003", {}, "下划");
    // Lookups match by prefix with _ and % taken literally: "b_" reaches b_b and not bob, and "%"
    // matches no one.
    EXPECT_EQ(operatorNameFor(w.db, "bo").value(), "鲍勃");
    EXPECT_EQ(operatorNameFor(w.db, "b_").value(), "下划");
    EXPECT_EQ(operatorNameFor(w.db, "%").value(), "");
}

TEST_F(GrantWindow, UnreadableGrantListIsShownAsAnError) {
    w.db.exec("alter table yhqxb rename to yhqxb_damaged");
    win->setCode("admin");
    ASSERT_EQ(w.prompt.shown.size(), 1); // one message, not one per list or label
    EXPECT_EQ(w.prompt.shown.last().kind, Prompt::Kind::Error);
    EXPECT_TRUE(w.prompt.last().contains("yhqxb")) << w.prompt.last().toStdString();
    EXPECT_EQ(list(Tyhsqglfm::List::Granted)->count(), 0);
    // The name label stays empty as well as the granted list.
    EXPECT_EQ(win->nameLabel()->text(), "");
}

TEST(GrantWindowOpening, UnreadableCatalogueIsShownAsAnError) {
    TestWorld w;
    w.db.exec("drop table fcd");
    Tyhsqglfm win(w.services);
    ASSERT_EQ(w.prompt.shown.size(), 1);
    EXPECT_EQ(w.prompt.shown.last().kind, Prompt::Kind::Error);
    EXPECT_TRUE(w.prompt.last().contains("fcd")) << w.prompt.last().toStdString();
    EXPECT_EQ(win.list(Tyhsqglfm::List::Main)->count(), 0);
    EXPECT_EQ(win.list(Tyhsqglfm::List::Sub)->count(), 0);
    // Dropping fcd leaves both catalogue lists empty behind one error naming fcd, while admin
    // still fills the code box.
    EXPECT_EQ(win.codeBox()->count(), 1); // the operators still read
}

} // namespace
