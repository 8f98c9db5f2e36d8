/*
 * Tests operator account management, from the pure checks up to the operator window and the
 * password dialogs. The free functions checkOperator, saveOperator, checkDeleteOperator,
 * deleteOperator, checkPasswordChange and changePassword are called against a fresh TestWorld in
 * each test. As the counts show, that world already holds one operator, admin, with number 001.
 * The Tuserfm window is driven through its askPassword, askName and askPasswordChange hooks in
 * place of real dialogs, with every prompt recorded and answered through w.prompt. TDialogfm and
 * Tmmlr1_fm are driven with real key events.
 */
#include "core/rows_model.h"
#include "operators/login_dialog.h"
#include "operators/password_change_dialog.h"
#include "operators/password_dialog.h"
#include "operators/user_ops.h"
#include "operators/user_window.h"
#include "operators_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// One row of the operator check table: name becomes the test name suffix, and an empty message and
// field mean the request is accepted.
struct CheckCase {
    const char* name;
    // Filled as {code, name, number, adding, old code}: adding is true for a new operator and
    // false for an edit, whose last member names the row being edited.
    OperatorRequest request;
    QString message;
    QString field;
};

class OperatorChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(OperatorChecks, RefuseBeforeThePasswordIsAsked) {
    const CheckCase& c = GetParam();
    TestWorld w;
    // Bob holds 002, so adding carol under 002 collides, while editing bob with his own 002 must
    // pass.
    addOperator(w, "bob", "002");
    // No password is passed, so each refusal here comes before the password dialog would be shown.
    const auto checked = checkOperator(w.services, c.request);
    EXPECT_EQ(checked.message(), c.message);
    EXPECT_EQ(checked.field(), c.field);
    // The four input checks speak under "提示".
    if (c.message.startsWith("请输入") || c.message.startsWith("输入用户ID")) {
        EXPECT_EQ(checked.refusal().caption, "提示");
    }
}

// The cases show the normalising rules: a code of two spaces counts as empty; the number must be
// exactly three characters, so both "03" and "0003" fail; and an old code of " Admin" is still the
// superuser, so the comparison trims and ignores case.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperatorChecks,
    ::testing::Values(
        CheckCase{"Valid", {"carol", "卡罗", "003", true, ""}, "", ""},
        CheckCase{"EmptyCode", {"  ", "卡罗", "003", true, ""}, "请输入用户代号!", "dm"},
        CheckCase{"EmptyName", {"carol", "", "003", true, ""}, "请输入用户姓名!", "loginuser"},
        CheckCase{"EmptyNumber", {"carol", "卡罗", "", true, ""}, "请输入用户ID号!", "userid"},
        CheckCase{"ShortNumber", {"carol", "卡罗", "03", true, ""}, "输入用户ID号长度应为3位!", "userid"},
        CheckCase{"LongNumber", {"carol", "卡罗", "0003", true, ""}, "输入用户ID号长度应为3位!", "userid"},
        CheckCase{
            "DuplicateNumberWhenAdding", {"carol", "卡罗", "002", true, ""}, "用户ID不能重复！", "userid"},
        CheckCase{"OwnNumberWhenEditing", {"bob", "鲍勃", "002", false, "bob"}, "", ""},
        CheckCase{
            "SuperUserNotEdited", {"admin", "管理员", "001", false, " Admin"}, "超级用户不能修改！", "dm"}),
    [](const auto& info) { return std::string(info.param.name); });

// Password "0123" is kept as text: the hash verifies "0123" but not "123", so a leading zero is
// not lost.
TEST(OperatorSave, StoresAVerifiableHashNeverTheClearPassword) {
    TestWorld w;
    ASSERT_TRUE(saveOperator(w.services, {"carol", "卡罗", "003", true, ""}, "0123").ok());
    const auto row = w.db.row("select * from userk where dm='carol'");
    ASSERT_TRUE(row);
    const QString stored = row->value("pd").toString();
    EXPECT_NE(stored, "0123");
    EXPECT_TRUE(verifyPassword(stored, "0123"));
    EXPECT_FALSE(verifyPassword(stored, "123"));
    EXPECT_EQ(row->value("userid").toString(), "003");
}

TEST(OperatorSave, PasswordsThatWouldLockTheOperatorOutAreRefused) {
    TestWorld w;
    // A null password, one with a letter ("12a") and eight digits ("12345678") are each refused on
    // field "pd". These match the dialog's rule of digits only and at most seven.
    for (const QString& password : {QString(), QString("12a"), QString("12345678")}) {
        const auto saved = saveOperator(w.services, {"carol", "卡罗", "003", true, ""}, password);
        EXPECT_FALSE(saved.ok()) << password.toStdString();
        EXPECT_EQ(saved.field(), "pd");
    }
    EXPECT_EQ(w.count("userk", "dm='carol'"), 0);
}

TEST(OperatorSave, DuplicatesAreRefusedAndNothingChanges) {
    TestWorld w;
    addOperator(w, "bob", "002");
    addOperator(w, "carol", "003", "1");
    // A second "bob" (the number check passes) and an edit onto a taken number.
    EXPECT_EQ(saveOperator(w.services, {"bob", "重名", "004", true, ""}, "5").message(),
              "用户重复，请重新输入!");
    // The edit moves carol onto bob's 002 and gets the same duplicate message rather than the
    // number-check message.
    EXPECT_EQ(saveOperator(w.services, {"carol", "卡罗", "002", false, "carol"}, "5").message(),
              "用户重复，请重新输入!");
    // Admin, bob and carol: nothing was inserted, and carol's number and password hash are
    // untouched.
    EXPECT_EQ(w.count("userk"), 3);
    EXPECT_EQ(w.scalar("select userid from userk where dm='carol'").toString(), "003");
    EXPECT_TRUE(verifyPassword(w.scalar("select pd from userk where dm='carol'").toString(), "1"));
}

TEST(OperatorSave, EditRewritesTheRowUnderItsOldCode) {
    TestWorld w;
    addOperator(w, "bob", "002");
    // The edit names old code bob and new code rob, so the existing row is rewritten instead of a
    // second one being added.
    ASSERT_TRUE(saveOperator(w.services, {"rob", "罗伯", "005", false, "bob"}, "77").ok());
    EXPECT_EQ(w.count("userk", "dm='bob'"), 0);
    const auto row = w.db.row("select * from userk where dm='rob'");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("loginuser").toString(), "罗伯");
    EXPECT_EQ(row->value("userid").toString(), "005");
    EXPECT_TRUE(verifyPassword(row->value("pd").toString(), "77"));
}

TEST(OperatorDelete, LastOperatorAndSuperUserStay) {
    TestWorld w;
    // With only admin present, both the check and the delete give the last-record refusal, ahead
    // of the superuser refusal.
    EXPECT_EQ(checkDeleteOperator(w.services).message(), "系统至少要有一条用户登录记录!");
    EXPECT_EQ(deleteOperator(w.services, "admin").message(), "系统至少要有一条用户登录记录!");
    addOperator(w, "bob", "002");
    // A grant row for bob, used to show that deleting the operator leaves his grants in yhqxb.
    w.db.exec("insert into yhqxb(loginuser,funcename,funccname) values('bob','s_fyksz','会员卡设置')");
    EXPECT_TRUE(checkDeleteOperator(w.services).ok());
    EXPECT_EQ(deleteOperator(w.services, "admin").message(), "超级用户，不能删除!");
    EXPECT_TRUE(deleteOperator(w.services, "bob").ok());
    EXPECT_EQ(w.count("userk"), 1);
    EXPECT_EQ(w.count("yhqxb", "loginuser='bob'"), 1); // grants stay with the code
}

struct ChangeCase {
    const char* name;
    // Filled as {old, new, confirmation}.
    PasswordChange change;
    QString message;
    QString field;
    QString caption;
};

class PasswordChangeChecks : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(PasswordChangeChecks, InOrder) {
    const auto checked = checkPasswordChange(GetParam().change);
    EXPECT_EQ(checked.message(), GetParam().message);
    EXPECT_EQ(checked.field(), GetParam().field);
    EXPECT_EQ(checked.refusal().caption, GetParam().caption);
}

// Checks run in order and the first failure wins: old, then new, then confirmation, then the
// match. The first two answer under caption 系统 and the last two under 密码录入, while a valid change
// has an empty caption.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordChangeChecks,
    ::testing::Values(
        ChangeCase{"Valid", {"1", "2", "2"}, "", "", ""},
        ChangeCase{"NoOld", {"", "", ""}, "请重输新密码！", "old", "系统"},
        ChangeCase{"NoNew", {"1", "", "2"}, "请输入新确认密码！", "new", "系统"},
        ChangeCase{"NoConfirmation", {"1", "2", ""}, "请重输确认密码！", "confirm", "密码录入"},
        ChangeCase{"Differ", {"1", "2", "02"}, "新密码与确认密码不相符,请重输！", "confirm", "密码录入"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordChange, OnlyWithTheOldPassword) {
    TestWorld w;
    EXPECT_TRUE(adminHasFactoryPassword(w.services));
    // A wrong old password and an unknown code both give the same message, and the factory flag
    // stays set.
    EXPECT_EQ(changePassword(w.services, "admin", "1234", "55").message(), "原密码输入不对！");
    EXPECT_EQ(changePassword(w.services, "nobody", "1234", "55").message(), "原密码输入不对！");
    EXPECT_TRUE(adminHasFactoryPassword(w.services));
    const auto changed = changePassword(w.services, "admin", kTestAdminPassword, "55");
    ASSERT_TRUE(changed.ok());
    // On success the value is the message to show rather than an empty result.
    EXPECT_EQ(changed.value(), "密码成功更改！");
    EXPECT_TRUE(verifyPassword(w.scalar("select pd from userk where dm='admin'").toString(), "55"));
    EXPECT_FALSE(adminHasFactoryPassword(w.services));
}

// The factory password stays in the settings file only while admin still has it.
TEST(PasswordChange, AChangedAdminPasswordTakesTheFactoryValueOutOfTheSettingsFile) {
    TestWorld w;
    // Reads the settings file fresh each time, giving an empty string when it cannot be opened, so
    // every contains check sees the file as it is on disk.
    const auto fileText = [&] {
        QFile f(w.settings.path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    ASSERT_TRUE(w.settings.save());
    EXPECT_TRUE(fileText().contains("admin_password=8888"));
    // A refused change keeps it.
    ASSERT_FALSE(changePassword(w.services, "admin", "1234", "55").ok());
    EXPECT_TRUE(fileText().contains("admin_password=8888"));

    ASSERT_TRUE(changePassword(w.services, "admin", kTestAdminPassword, "55").ok());
    // The successful change rewrites the file at once, with no call to save.
    EXPECT_FALSE(fileText().contains("admin_password")) << fileText().toStdString();
    ASSERT_TRUE(w.settings.save());
    // A later save does not write the key back, while other keys such as strjczy remain.
    EXPECT_FALSE(fileText().contains("admin_password"));
    EXPECT_TRUE(fileText().contains("strjczy=")) << "the other settings stay";

    // A file still naming it (the password was changed by an earlier version) loses it when the
    // log-in opens.
    QFile file(w.settings.path());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("admin_password=8888\n");
    file.close();
    // Reassigning and loading picks up the appended line. Just constructing the log-in window then
    // strips it, while admin's stored password still verifies as 55.
    w.settings = Settings(w.settings.path());
    ASSERT_TRUE(w.settings.load());
    Tloginfm login(w.services);
    EXPECT_FALSE(fileText().contains("admin_password"));
    EXPECT_TRUE(verifyPassword(w.scalar("select pd from userk where dm='admin'").toString(), "55"));
}

// The operator window, driven as the operator would, with the dialogs replaced.
struct UserWindow : ::testing::Test {
    // Each fixture owns its world; the window is created later by open, so rows can be seeded
    // first.
    TestWorld w;
    std::unique_ptr<Tuserfm> win;
    QStringList passwords; // what the password dialog hands back, in turn
    // Counts calls to the password hook, so tests can prove whether saving got as far as asking.
    int asked = 0;

    // The window reads the operators on construction, so tests seed rows before calling this; the
    // hook is installed right after.
    void open() {
        win = std::make_unique<Tuserfm>(w.services);
        win->askPassword = [this] {
            ++asked;
            // An exhausted list yields a null string, which the window treats like an empty
            // password.
            return passwords.isEmpty() ? QString() : passwords.takeFirst();
        };
    }
    bool enabled(const char* caption) { return win->button(QString::fromUtf8(caption))->isEnabled(); }
    // A linear scan over the model's dm values; returns -1 when the code is absent.
    int rowOf(const QString& code) {
        for (int i = 0; i < win->model()->rowCount(); ++i)
            if (win->model()->value(i, "dm").toString() == code) return i;
        return -1;
    }
    // Both steps are needed: a current-index change alone fills the fields but leaves selectedCode
    // empty, and only the clicked signal records the code.
    void click(const QString& code) {
        const int row = rowOf(code);
        win->grid()->setCurrentIndex(win->model()->index(row, 0));
        emit win->grid()->clicked(win->model()->index(row, 0));
    }
};

TEST_F(UserWindow, OpensBrowsingTheOperators) {
    addOperator(w, "bob", "002");
    open();
    EXPECT_EQ(win->objectName(), "Tuserfm");
    EXPECT_EQ(win->windowTitle(), "用户管理");
    EXPECT_EQ(win->mode(), Tuserfm::Mode::Browse);
    // Admin plus bob.
    EXPECT_EQ(win->model()->rowCount(), 2);
    EXPECT_TRUE(enabled("新增") && enabled("修改") && enabled("删除"));
    EXPECT_FALSE(enabled("取消") || enabled("保存"));
    EXPECT_TRUE(win->nameField()->isReadOnly());
    EXPECT_TRUE(win->codeField()->isReadOnly());
}

TEST_F(UserWindow, SuperUserCannotBeEditedOrDeleted) {
    addOperator(w, "bob", "002");
    open();
    click("admin");
    // The row reads admin, but the remembered code is upper case.
    EXPECT_EQ(win->selectedCode(), "ADMIN");
    win->editOperator();
    EXPECT_EQ(w.prompt.last(), "超级用户不能修改！");
    EXPECT_EQ(win->mode(), Tuserfm::Mode::Browse);

    // A confirming answer is queued, yet the superuser refusal still leaves both rows.
    w.prompt.answers = {true};
    win->deleteOperator();
    EXPECT_EQ(w.prompt.last(), "超级用户，不能删除!");
    EXPECT_EQ(w.count("userk"), 2);

    // Editing another operator: the code field locks as soon as it reads "admin".
    click("bob");
    win->editOperator();
    ASSERT_EQ(win->mode(), Tuserfm::Mode::Edit);
    EXPECT_FALSE(win->codeField()->isReadOnly());
    // A leading space and capitals still match admin, so the comparison trims and ignores case.
    win->codeField()->setText(" ADMIN");
    EXPECT_TRUE(win->codeField()->isReadOnly());
}

TEST_F(UserWindow, AddSavesWithThePasswordDialog) {
    open();
    win->addOperator();
    EXPECT_EQ(win->mode(), Tuserfm::Mode::Add);
    EXPECT_FALSE(enabled("新增") || enabled("修改") || enabled("删除"));
    EXPECT_TRUE(enabled("取消") && enabled("保存"));
    win->codeField()->setText("carol");
    win->nameField()->setText("卡罗");
    win->numberField()->setText("003");
    passwords = {"246"};
    // Enter here saves: the hook is asked once, the row is stored, the window returns to Browse
    // with admin and carol, and the fields show the new row.
    emit win->numberField()->returnPressed(); // Enter in the number field saves
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(win->mode(), Tuserfm::Mode::Browse);
    EXPECT_EQ(w.count("userk", "dm='carol' and userid='003'"), 1);
    EXPECT_EQ(win->model()->rowCount(), 2);
    EXPECT_EQ(win->codeField()->text(), "carol");
}

TEST_F(UserWindow, DuplicateIdRefusedBeforeThePassword) {
    open();
    win->addOperator();
    win->codeField()->setText("carol");
    win->nameField()->setText("卡罗");
    // 001 is admin's number, so save stops before the password hook and stays in Add.
    win->numberField()->setText("001");
    win->save();
    EXPECT_EQ(w.prompt.last(), "用户ID不能重复！");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(win->mode(), Tuserfm::Mode::Add);
}

TEST_F(UserWindow, EmptyPasswordKeepsTheInputToRetry) {
    open();
    win->addOperator();
    win->codeField()->setText("carol");
    win->nameField()->setText("卡罗");
    win->numberField()->setText("003");
    // An empty password is refused under 提示. The window stays in Add with its input, so a second
    // save with "9" stores the row.
    passwords = {""};
    win->save();
    EXPECT_EQ(w.prompt.shown.last().caption, "提示");
    EXPECT_TRUE(w.prompt.last().startsWith("密码不能为空"));
    EXPECT_EQ(win->mode(), Tuserfm::Mode::Add);
    EXPECT_EQ(w.count("userk"), 1);
    passwords = {"9"};
    win->save();
    EXPECT_EQ(w.count("userk"), 2);
}

// Unlike the earlier refusals, a duplicate code found after the password drops the pending row and
// returns to Browse.
TEST_F(UserWindow, DuplicateCodeCancelsThePendingRow) {
    addOperator(w, "bob", "002");
    open();
    win->addOperator();
    win->codeField()->setText("bob");
    win->nameField()->setText("重名");
    win->numberField()->setText("009");
    passwords = {"9"};
    win->save();
    EXPECT_EQ(w.prompt.last(), "用户重复，请重新输入!");
    EXPECT_EQ(win->mode(), Tuserfm::Mode::Browse);
    EXPECT_EQ(w.count("userk"), 2);
}

TEST_F(UserWindow, LastOperatorCannotBeDeleted) {
    // The fresh world holds only admin.
    open();
    win->deleteOperator();
    EXPECT_EQ(w.prompt.last(), "系统至少要有一条用户登录记录!");
    EXPECT_EQ(w.prompt.shown.last().caption, "提示");
}

TEST_F(UserWindow, DeleteAsksThenDeletesTheCurrentRow) {
    addOperator(w, "bob", "002");
    open();
    click("bob");
    // Declining the confirmation leaves both rows; the next call, accepted, deletes bob and the
    // grid shrinks to one row.
    w.prompt.answers = {false};
    win->deleteOperator();
    EXPECT_EQ(w.prompt.last(), "您确定要删除该记录吗？!");
    EXPECT_EQ(w.prompt.shown.last().caption, "提示");
    EXPECT_EQ(w.count("userk"), 2);
    w.prompt.answers = {true};
    win->deleteOperator();
    EXPECT_EQ(w.count("userk", "dm='bob'"), 0);
    EXPECT_EQ(win->model()->rowCount(), 1);
}

TEST_F(UserWindow, RenameAndPasswordChangeThroughTheirDialogs) {
    addOperator(w, "bob", "002", "1", "鲍勃");
    open();
    click("bob");
    QString preset;
    // The hook receives the current name as its preset. The new name is written to loginuser and
    // shown in the name field.
    win->askName = [&](const QString& name) -> std::optional<QString> {
        preset = name;
        return QString("罗伯特");
    };
    win->rename();
    EXPECT_EQ(preset, "鲍勃");
    EXPECT_EQ(w.scalar("select loginuser from userk where dm='bob'").toString(), "罗伯特");
    EXPECT_EQ(win->nameField()->text(), "罗伯特");

    // The hook returns (old, new): "2" is not bob's password "1", so the first attempt is refused
    // and the second succeeds.
    win->askPasswordChange = [] { return std::optional<QPair<QString, QString>>({"2", "3"}); };
    win->changePassword();
    EXPECT_EQ(w.prompt.last(), "原密码输入不对！");
    win->askPasswordChange = [] { return std::optional<QPair<QString, QString>>({"1", "3"}); };
    win->changePassword();
    EXPECT_EQ(w.prompt.last(), "密码成功更改！");
    EXPECT_TRUE(verifyPassword(w.scalar("select pd from userk where dm='bob'").toString(), "3"));
}

TEST(PasswordDialogs, OnlyDigitsReachTheField) {
    TestWorld w;
    TDialogfm d(w.prompt);
    // The letter is dropped with a warning; after "12", typing seven more digits leaves seven
    // characters, so the length is capped at 7.
    QTest::keyClicks(d.field(), "1a2");
    EXPECT_EQ(d.field()->text(), "12");
    EXPECT_EQ(w.prompt.last(), "密码为数字且最大长度为7位");
    QTest::keyClicks(d.field(), "3456789");
    EXPECT_EQ(d.field()->text().size(), 7);
    QTest::keyClick(d.field(), Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);

    // Return in an empty field does not accept the dialog.
    TDialogfm empty(w.prompt);
    QTest::keyClick(empty.field(), Qt::Key_Return);
    EXPECT_NE(empty.result(), QDialog::Accepted);
}

TEST(PasswordDialogs, ChangeDialogChecksBeforeClosing) {
    TestWorld w;
    Tmmlr1_fm d(w.prompt);
    d.oldField()->setText("1");
    d.newField()->setText("22");
    d.confirmField()->setText("23");
    // Return in the confirmation runs the checks, shows the mismatch message and keeps the dialog
    // open.
    QTest::keyClick(d.confirmField(), Qt::Key_Return);
    EXPECT_EQ(w.prompt.last(), "新密码与确认密码不相符,请重输！");
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.confirmField()->setText("22");
    // Once the two fields match, confirm succeeds and accepts.
    EXPECT_TRUE(d.confirm());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.oldPassword(), "1");
    EXPECT_EQ(d.newPassword(), "22");
}

TEST_F(UserWindow, FieldsFollowTheRowReachedByKeys) {
    addOperator(w, "bob", "002", {}, "鲍勃");
    open();
    // Focus plus a current-index change imitates moving with the keys rather than clicking.
    win->grid()->setFocus();
    win->grid()->setCurrentIndex(win->model()->index(rowOf("bob"), 0));
    EXPECT_EQ(win->codeField()->text(), "bob");
    EXPECT_EQ(win->nameField()->text(), "鲍勃");
    EXPECT_EQ(win->numberField()->text(), "002");
    EXPECT_EQ(win->selectedCode(), ""); // only a click remembers the code
}

TEST_F(UserWindow, DeletingTheEditedRowEndsTheEdit) {
    addOperator(w, "bob", "002");
    addOperator(w, "carol", "003");
    open();
    click("bob");
    win->editOperator();
    ASSERT_EQ(win->mode(), Tuserfm::Mode::Edit);
    w.prompt.answers = {true};
    // Deleting the row under edit drops the edit: Save and Cancel turn off and the fields lock.
    win->deleteOperator();
    EXPECT_EQ(w.count("userk", "dm='bob'"), 0);
    EXPECT_EQ(win->mode(), Tuserfm::Mode::Browse);
    EXPECT_FALSE(enabled("保存") || enabled("取消"));
    EXPECT_TRUE(win->nameField()->isReadOnly());
}

TEST(OperatorSave, EditOfAVanishedRowIsRefused) {
    TestWorld w;
    // The old code has no row, so the edit is refused with the gone message and admin stays the
    // only operator.
    const auto saved = saveOperator(w.services, {"ghost", "幽灵", "009", false, "ghost"}, "1");
    EXPECT_EQ(saved.message(), "该用户已不存在，请重新选择！");
    EXPECT_EQ(w.count("userk"), 1);
}

TEST(PasswordDialogs, KeysThatTypeNothingKeepTheirEffect) {
    TestWorld w;
    TDialogfm d(w.prompt);
    QTest::keyClicks(d.field(), "123");
    QTest::keyClick(d.field(), Qt::Key_Home);
    // Some platforms send Delete with the DEL character as its text.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QCoreApplication::sendEvent(d.field(), &del);
    EXPECT_EQ(d.field()->text(), "23");
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    // The paste shortcut itself gets the warning and the text stays "23", whatever the clipboard
    // holds.
    QTest::keyClick(d.field(), Qt::Key_V, Qt::ControlModifier); // a paste could bring letters in
    EXPECT_EQ(w.prompt.last(), "密码为数字且最大长度为7位");
    EXPECT_EQ(d.field()->text(), "23");
}

TEST(PasswordDialogs, ChangeDialogKeysAndEnterOrder) {
    TestWorld w;
    Tmmlr1_fm d(w.prompt);
    // The window must be active for the hasFocus checks to mean anything.
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.oldField()->setFocus();
    // Return in an empty old field does not move on.
    QTest::keyClick(d.oldField(), Qt::Key_Return); // empty: stays
    EXPECT_TRUE(d.oldField()->hasFocus());
    QTest::keyClicks(d.oldField(), "1x");
    EXPECT_EQ(d.oldField()->text(), "1");
    EXPECT_EQ(w.prompt.last(), "密码为数字且最大长度为7位");
    QTest::keyClick(d.oldField(), Qt::Key_Return);
    EXPECT_TRUE(d.newField()->hasFocus());
    QTest::keyClicks(d.newField(), "2y");
    EXPECT_EQ(d.newField()->text(), "2");
    // Two warnings so far, one for the "x" and one for the "y".
    EXPECT_EQ(w.prompt.shown.size(), 2);
    QTest::keyClick(d.newField(), Qt::Key_Return);
    EXPECT_TRUE(d.confirmField()->hasFocus());
    // The confirmation takes the signed filter and drops a letter without a word.
    QTest::keyClicks(d.confirmField(), "z2");
    EXPECT_EQ(d.confirmField()->text(), "2");
    // The "z" in the confirmation was dropped without adding a third warning.
    EXPECT_EQ(w.prompt.shown.size(), 2);
    // Return in a filled confirmation whose value matches accepts the dialog.
    QTest::keyClick(d.confirmField(), Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.oldPassword(), "1");
    EXPECT_EQ(d.newPassword(), "2");
}

TEST_F(UserWindow, RenameDropsAPendingAdd) {
    addOperator(w, "bob", "002", {}, "鲍勃");
    open();
    click("bob");
    // An add is pending when rename runs. Rename acts on the clicked bob, drops the add, and shows
    // bob's row again with Save off.
    win->addOperator();
    win->codeField()->setText("carol");
    win->askName = [](const QString&) -> std::optional<QString> { return QString("罗伯特"); };
    win->rename();
    EXPECT_EQ(w.scalar("select loginuser from userk where dm='bob'").toString(), "罗伯特");
    EXPECT_EQ(win->mode(), Tuserfm::Mode::Browse);
    EXPECT_EQ(win->codeField()->text(), "bob");
    EXPECT_FALSE(enabled("保存"));
}

} // namespace

// A damaged account table is shown as the error it is, never as an empty list or "no records".
TEST_F(UserWindow, UnreadableAccountsAreShownAsAnError) {
    addOperator(w, "bob", "002");
    // Renaming the table makes every read of userk fail.
    w.db.exec("alter table userk rename to userk_damaged");
    EXPECT_TRUE(operatorRows(w.db).message().contains("userk"));
    open();
    // Opening shows exactly one prompt, of kind Error and naming the table, and the grid stays
    // empty.
    ASSERT_EQ(w.prompt.shown.size(), 1);
    EXPECT_EQ(w.prompt.shown.last().kind, Prompt::Kind::Error);
    EXPECT_TRUE(w.prompt.last().contains("userk")) << w.prompt.last().toStdString();
    EXPECT_EQ(win->model()->rowCount(), 0);

    // Deleting says why it cannot count the operators instead of "没有数据记录可删除了!".
    w.prompt.clear();
    win->deleteOperator();
    ASSERT_EQ(w.prompt.shown.size(), 1);
    EXPECT_TRUE(w.prompt.last().contains("userk")) << w.prompt.last().toStdString();
    const auto checked = checkDeleteOperator(w.services);
    EXPECT_TRUE(checked.message().contains("userk"));
    // The caption 错误 separates this failure from the 提示 refusal given for the last operator.
    EXPECT_EQ(checked.refusal().caption, "错误");
}
