/*
 * Exercises the member password prompt TFormxhmm and the member picker TFormdcxhfy, both on their
 * own and through their static helpers. The helpers run their dialog through w.dialogs, whose
 * answer callback receives the modal dialog, plays the user's part and returns the dialog's
 * result, so no event loop blocks the test. Messages shown to the user are read back from
 * w.prompt. The cards are the demo cards plus P1, whose stored password is the hash of 1234.
 */
#include "members/card_list_ops.h"
#include "members/member_password_dialog.h"
#include "members/member_picker.h"

#include "core/rows_model.h"
#include "manage_fixture.h"
#include "support/test_world.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct PasswordPromptFixture : ::testing::Test {
    TestWorld w{true};
    // P1 stores the hash of 1234, so unlike the demo cards checked below it has to be asked for a
    // password.
    void SetUp() override { insertCard(w.db, {"P1", "有密码", {}, {}, 0, hashPassword("1234")}); }

    // Answers the next modal password prompt with the typed text, then cancels if still open.
    void typeIntoNextPrompt(const QString& typed) {
        // The text is captured by value because the callback runs later, when confirmFor opens the
        // prompt, after this function has returned.
        w.dialogs.answer = [typed](QDialog& d) {
            auto* prompt = qobject_cast<TFormxhmm*>(&d);
            EXPECT_NE(prompt, nullptr);
            if (!prompt) return int(QDialog::Rejected);
            prompt->show();
            prompt->passwordEdit()->setText(typed);
            prompt->confirm();
            // A wrong password leaves the prompt visible, as the first test expects, so cancelling
            // here turns the result into Rejected instead of leaving it undecided.
            if (prompt->isVisible()) prompt->cancel();
            return prompt->result();
        };
    }
};

TEST_F(PasswordPromptFixture, WrongPasswordKeepsThePromptOpenRightOneAccepts) {
    TFormxhmm prompt(w.services, "P1");
    EXPECT_EQ(prompt.windowTitle(), "会员密码输入");
    prompt.show();
    EXPECT_TRUE(prompt.passwordEdit()->text().isEmpty());
    EXPECT_EQ(prompt.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(prompt.focusWidget(), prompt.passwordEdit());

    // Pressing Return in the edit confirms, just like calling confirm, so the wrong text brings up
    // the wrong-password message.
    QTest::keyClicks(prompt.passwordEdit(), "4321");
    QTest::keyClick(prompt.passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(w.prompt.last(), "密码输入不对！");
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_FALSE(prompt.passwordAccepted());

    // An empty answer is refused as well and keeps the prompt open.
    prompt.passwordEdit()->clear();
    prompt.confirm();
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_FALSE(prompt.passwordAccepted());

    prompt.passwordEdit()->setText("1234");
    prompt.confirm();
    EXPECT_TRUE(prompt.passwordAccepted());
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_EQ(prompt.result(), QDialog::Accepted);

    // Shown again it starts empty and unanswered; "取消" answers no.
    prompt.show();
    EXPECT_TRUE(prompt.passwordEdit()->text().isEmpty());
    EXPECT_FALSE(prompt.passwordAccepted());
    prompt.cancel();
    EXPECT_FALSE(prompt.passwordAccepted());
    EXPECT_FALSE(prompt.isVisible());
}

TEST_F(PasswordPromptFixture, ConfirmForAsksOnlyForCardsWithAPassword) {
    // No prompt appears for these: a prompt would block the test.
    EXPECT_TRUE(TFormxhmm::confirmFor(w.services, "0000"));
    EXPECT_TRUE(TFormxhmm::confirmFor(w.services, "8001"));
    // The fourth argument names the card chosen in the list; when it is the card being checked, no
    // password is asked even for P1.
    EXPECT_TRUE(TFormxhmm::confirmFor(w.services, "P1", nullptr, "P1"));

    typeIntoNextPrompt("1234");
    EXPECT_TRUE(TFormxhmm::confirmFor(w.services, "P1"));
    typeIntoNextPrompt("0000");
    // With a different chosen card, P1 is prompted for, and the wrong text 0000 gives false along
    // with the wrong-password message.
    EXPECT_FALSE(TFormxhmm::confirmFor(w.services, "P1", nullptr, "8001"));
    EXPECT_EQ(w.prompt.last(), "密码输入不对！");
}

TEST(MemberPicker, ReturnsTheChosenCard) {
    TestWorld w(true);
    // The text 138 matches the three demo cards 8001, 8002 and 8003, so the picker holds three
    // rows.
    const PagedQuery found = memberLookup("138");
    TFormdcxhfy picker(w.services, found);
    EXPECT_EQ(picker.windowTitle(), "会员卡信息");
    QStringList headers;
    for (int c = 0; c < picker.model()->columnCount(); ++c)
        headers << picker.model()->headerData(c, Qt::Horizontal).toString();
    // The first column holds a row number; the card columns follow it.
    EXPECT_EQ(headers, QStringList({"序号", "会员卡号", "会员姓名", "优惠方式", "会员等级"}));
    EXPECT_EQ(picker.model()->rowCount(), 3);
    picker.show();
    // Focus starts on the grid, so Return chooses the current row.
    EXPECT_EQ(picker.focusWidget(), picker.grid());

    // Rows count from zero: row 1 is the second card, 8002.
    picker.setCurrentRow(1);
    QTest::keyClick(picker.grid(), Qt::Key_Return);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.chosenFykh(), "8002");
    EXPECT_EQ(picker.chosen()->value("fyxm").toString(), "李四");

    picker.show();
    // Cancelling after an earlier choice clears it, so chosen() is empty again.
    picker.cancel();
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_FALSE(picker.chosen().has_value());

    w.dialogs.answer = [](QDialog& d) {
        auto* shown = qobject_cast<TFormdcxhfy*>(&d);
        EXPECT_NE(shown, nullptr);
        if (!shown) return int(QDialog::Rejected);
        shown->setCurrentRow(2);
        shown->confirm();
        return shown->result();
    };
    // choose runs the picker through the answer callback and returns the row the callback chose,
    // here row 2, card 8003.
    const auto chosen = TFormdcxhfy::choose(w.services, found);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->value("fykh").toString(), "8003");
}

TEST(MemberPicker, PickTakesASingleCardAndAsksAmongSeveral) {
    TestWorld w(true);
    // With no match pick returns NotFound and shows a message without opening the picker.
    const auto none = TFormdcxhfy::pick(w.services, memberLookup("nobody"));
    EXPECT_EQ(none.kind, TFormdcxhfy::Choice::NotFound);
    EXPECT_EQ(w.prompt.last(), "没有您需要查询的数据！");

    int shown = 0;
    w.dialogs.answer = [&](QDialog& d) {
        ++shown;
        auto* picker = qobject_cast<TFormdcxhfy*>(&d);
        picker->setCurrentRow(2);
        picker->confirm();
        return picker->result();
    };
    // A single match, zs finding only 8001, is taken directly, so the counter stays 0 and the
    // callback's row 2 is never used.
    const auto one = TFormdcxhfy::pick(w.services, memberLookup("zs"));
    EXPECT_EQ(one.kind, TFormdcxhfy::Choice::Chosen);
    EXPECT_EQ(one.card.value("fykh").toString(), "8001");
    EXPECT_EQ(shown, 0);

    // The text 8 matches several cards, so the picker opens once and the callback's row 2 yields
    // 8003.
    const auto several = TFormdcxhfy::pick(w.services, memberLookup("8"));
    EXPECT_EQ(several.kind, TFormdcxhfy::Choice::Chosen);
    EXPECT_EQ(several.card.value("fykh").toString(), "8003");
    EXPECT_EQ(shown, 1);

    // Rejecting the picker yields Cancelled rather than NotFound.
    w.dialogs.answer = [](QDialog&) { return int(QDialog::Rejected); };
    const auto cancelled = TFormdcxhfy::pick(w.services, memberLookup("8"));
    EXPECT_EQ(cancelled.kind, TFormdcxhfy::Choice::Cancelled);
}

} // namespace
