/*
 * Drives the lifecycle windows through the card list's menu after installCardOperations. Every
 * dialog the list opens goes through w.dialogs: its object name is recorded, it is handed to the
 * test's answer callback instead of being shown, and its result is returned. Prompts are collected
 * in w.prompt, and booleans queued in prompt.answers reply to confirmation questions. Other tests
 * build a window directly to exercise lookups, focus moves and refusals.
 */
#include "cards/cards_install.h"
#include "cards/lifecycle/card_loss_cancel_window.h"
#include "cards/lifecycle/card_loss_ops.h"
#include "cards/lifecycle/card_loss_window.h"
#include "cards/lifecycle/card_replacement_window.h"
#include "cards/lifecycle/card_return_ops.h"
#include "cards/lifecycle/card_return_query_window.h"
#include "cards/lifecycle/card_return_window.h"
#include "cards/manage/card_management_window.h"
#include "core/date_picker.h"
#include "core/main_window.h"
#include "core/rows_model.h"

#include "lifecycle_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// The card list with the lifecycle windows installed; each window it opens is handed to `answer`
// instead of being shown.
struct LifecycleWindows : LifecycleFixture {
    std::unique_ptr<TFormfykgl> list;
    // Tests replace this before choose(). The default leaves the dialog untouched.
    std::function<void(QDialog*)> answer = [](QDialog*) {};
    // Object names of the dialogs the list tried to show, in order.
    QStringList opened;

    void SetUp() override {
        list = std::make_unique<TFormfykgl>(w.services);
        installCardOperations(*list);
        // Captures this rather than answer itself, so a test can reassign answer after SetUp and
        // the new callback is still used.
        w.dialogs.answer = [this](QDialog& dialog) {
            opened << dialog.objectName();
            answer(&dialog);
            return dialog.result();
        };
    }
    // Reloads the list positioned at that card.
    void select(const QString& fykh) { list->reloadAt(fykh); }
    void choose(const char* entry) { list->menuAction(QString::fromUtf8(entry))->trigger(); }
    QString currentCard() const { return list->currentCard()->value("fykh").toString(); }
};

// For the four card-changing entries, the list itself refuses 0000 with one prompt each and opens
// no dialog. Only the return query opens.
TEST_F(LifecycleWindows, TheWalkInCardOpensNoneOfTheCardWindows) {
    select("0000");
    for (const char* entry : {"会员卡挂失", "会员卡解挂失", "会员补办卡", "退卡管理"}) {
        w.prompt.clear();
        choose(entry);
        EXPECT_EQ(w.prompt.texts(), QStringList({"系统默认数据,不能修改！"})) << entry;
    }
    EXPECT_TRUE(opened.isEmpty());
    choose("退卡查询");
    EXPECT_EQ(opened, QStringList({"TFormtkcx"}));
}

// Opened on 8001, so the empty password is enough to report the card lost.
TEST_F(LifecycleWindows, LossWindowOpensOnTheCardAndReportsItLost) {
    select("8001");
    answer = [this](QDialog* d) {
        auto* loss = qobject_cast<TFormfygs*>(d);
        ASSERT_NE(loss, nullptr);
        EXPECT_EQ(loss->windowTitle(), "会员挂失");
        EXPECT_EQ(loss->cardNumber()->text(), "8001");
        EXPECT_EQ(loss->name()->text(), "张三");
        EXPECT_TRUE(loss->password()->text().isEmpty());
        EXPECT_EQ(loss->password()->echoMode(), QLineEdit::Password);
        EXPECT_NE(loss->findChild<QLabel*>("note"), nullptr);
        loss->button("挂失")->click();
    };
    choose("会员卡挂失");
    EXPECT_EQ(opened, QStringList({"TFormfygs"}));
    EXPECT_EQ(w.prompt.texts(), QStringList({"会员挂失成功！"}));
    EXPECT_TRUE(isCardLost(w.db, "8001").value());
}

// The window is built on 8001, so after 8002 is typed the name lookup stays empty and reporting is
// refused until 8002's password is entered. Switching the number to 0000 then gets the 0000
// refusal.
TEST_F(LifecycleWindows, LossWindowsAskAnotherCardForItsPassword) {
    setPassword("8002", "135");
    TFormfygs loss(w.services, Row{{"fykh", "8001"}, {"fyxm", "张三"}});
    loss.cardNumber()->setText("8002");
    loss.lookUpName();
    EXPECT_TRUE(loss.name()->text().isEmpty());
    loss.button("查询会员")->click();
    EXPECT_EQ(w.prompt.last(), "没有查询到您需要的会员信息！");
    loss.confirm();
    EXPECT_EQ(w.prompt.last(), "密码输入不对或卡号输入不对！");
    EXPECT_FALSE(isCardLost(w.db, "8002").value());

    loss.password()->setText("135");
    loss.lookUpName();
    EXPECT_EQ(loss.name()->text(), "李四");
    loss.cardNumber()->setText("0000");
    loss.confirm();
    EXPECT_EQ(w.prompt.last(), "系统默认数据,不能修改！");

    // The loss cancel window says nothing for an empty card number.
    TFormjgs cancel(w.services, Row());
    EXPECT_NE(cancel.findChild<QLabel*>("hint"), nullptr);
    w.prompt.clear();
    cancel.queryMember();
    EXPECT_TRUE(w.prompt.texts().isEmpty());
    cancel.cardNumber()->setText("8002");
    cancel.password()->setText("135");
    cancel.button("解挂失")->click();
    EXPECT_EQ(w.prompt.last(), "此会员还没有挂失！");
}

// A mismatched confirmation keeps the dialog open for a second try. After success the list reloads
// on 9001 with the balances and the count item carried over.
TEST_F(LifecycleWindows, ALostCardIsReplacedAndTheListGoesToItsNewNumber) {
    addCountItem("8001", "面部护理", 3, 300);
    setLost("8001", "是");
    select("8001");
    answer = [this](QDialog* d) {
        auto* replace = qobject_cast<TFormgsbb*>(d);
        ASSERT_NE(replace, nullptr);
        EXPECT_EQ(replace->field("oldFykh")->text(), "8001");
        EXPECT_EQ(replace->field("fyxm")->text(), "张三");
        replace->field("newFykh")->setText("9001");
        replace->field("newPassword")->setText("1");
        replace->field("confirmation")->setText("2");
        replace->confirmButton()->click();
        EXPECT_EQ(w.prompt.last(), "现会员密码和确认密码不一样！");
        replace->field("confirmation")->setText("1");
        replace->confirmButton()->click();
    };
    choose("会员补办卡");
    EXPECT_EQ(w.prompt.last(), "补办成功！");
    EXPECT_EQ(currentCard(), "9001");
    EXPECT_DOUBLE_EQ(list->currentCard()->value("kxhje").toDouble(), 1200);
    EXPECT_EQ(cardRows("fy_csxhxmb_bak", "fykh", "9001"), 1);
}

// leavePassword looks the card up when focus leaves the field; an empty password finds nothing and
// clears the name and balance. The first confirmation is answered false and leaves the card in
// place; the second is answered true and returns it.
TEST_F(LifecycleWindows, ReturnWindowAsksForThePasswordAndTheConfirmation) {
    setPassword("8001", "111");
    select("8001");
    answer = [this](QDialog* d) {
        auto* ret = qobject_cast<TFormtkgl*>(d);
        ASSERT_NE(ret, nullptr);
        EXPECT_EQ(ret->windowTitle(), "退卡管理");
        EXPECT_EQ(ret->cardNumber()->text(), "8001");
        EXPECT_TRUE(ret->password()->text().isEmpty());
        EXPECT_EQ(ret->name()->text(), "张三");
        EXPECT_EQ(ret->balance()->text(), "1200");

        ret->leavePassword(); // an empty password is not this card's
        EXPECT_TRUE(ret->name()->text().isEmpty());
        EXPECT_TRUE(ret->balance()->text().isEmpty());
        ret->confirmButton()->click();
        EXPECT_EQ(w.prompt.last(), "没有找到您需要的会员卡！");

        ret->password()->setText("111");
        ret->leavePassword();
        EXPECT_EQ(ret->name()->text(), "张三");
        EXPECT_EQ(ret->balance()->text(), "1200");
        w.prompt.answers << false;
        QTest::keyClick(ret->name(), Qt::Key_Return); // Enter in the name confirms
        EXPECT_EQ(w.prompt.last(), "您确定要对此会员进行退卡操作？");
        EXPECT_FALSE(ret->returned());
        w.prompt.answers << true;
        ret->confirmButton()->click();
    };
    choose("退卡管理");
    EXPECT_EQ(w.prompt.last(), "退卡成功！");
    EXPECT_EQ(w.count("fy_khkhb", "fykh='8001'"), 0);
    EXPECT_DOUBLE_EQ(w.scalar("select tkje from fy_tkb where fykh='8001'").toDouble(), 1200);
    // The list is reopened on all cards, at the last one.
    EXPECT_EQ(currentCard(), "8003");
    // Three of the demo world's four cards remain.
    EXPECT_EQ(list->countLabel()->text(), "3");
}

// Whether or not a card was returned, the list comes back with every card, a search dropped, on
// the last card.
TEST_F(LifecycleWindows, ClosingTheReturnWindowReopensAllCardsOnTheLast) {
    struct Case {
        const char* card;
        bool confirmed;
        const char* count;
    };
    // The first case only rejects, so 4 cards stay. Returning 8002 and then 8003 leaves 3 and then
    // 2.
    const Case cases[] = {{"8002", false, "4"}, {"8002", true, "3"}, {"8003", true, "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        list->searchEdit()->setText(c.card);
        list->quickSearch();
        ASSERT_EQ(list->countLabel()->text(), "1");
        answer = [&](QDialog* d) {
            auto* ret = qobject_cast<TFormtkgl*>(d);
            ASSERT_NE(ret, nullptr);
            if (c.confirmed) {
                w.prompt.answers << true;
                ret->confirmButton()->click();
            } else {
                ret->reject();
            }
        };
        choose("退卡管理");
        EXPECT_EQ(w.count("fy_khkhb", QString("fykh='%1'").arg(c.card)), c.confirmed ? 0 : 1);
        EXPECT_EQ(list->countLabel()->text(), c.count);
        EXPECT_EQ(list->model()->rowCount(), QString(c.count).toInt());
        // The expected current card is the remaining one with the highest iid.
        const QString last = w.scalar("select fykh from fy_khkhb order by iid desc").toString();
        ASSERT_TRUE(list->currentCard().has_value());
        EXPECT_EQ(currentCard(), last);
    }
}

// The window is shown for real so focus can be checked. Enter moves from number to password to
// name, and leaving a field looks the card up. The balance only appears once the password (empty
// for 8002) matches, and no prompt is raised.
TEST_F(LifecycleWindows, ReturnWindowEnterMovesThroughTheFields) {
    TFormtkgl ret(w.services, Row());
    ret.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ret));
    EXPECT_TRUE(ret.cardNumber()->hasFocus());
    ret.cardNumber()->setText("8002");
    QTest::keyClick(ret.cardNumber(), Qt::Key_Return);
    EXPECT_TRUE(ret.password()->hasFocus());
    EXPECT_EQ(ret.name()->text(), "李四"); // leaving the number looked the card up
    EXPECT_TRUE(ret.balance()->text().isEmpty());
    QTest::keyClick(ret.password(), Qt::Key_Return);
    EXPECT_TRUE(ret.name()->hasFocus());
    EXPECT_EQ(ret.balance()->text(), "500");
    EXPECT_TRUE(w.prompt.texts().isEmpty());
}

// Both bounds open on the current day. With no returns, the query prompts and shows no rows. After
// a return made inside the dialog, it lists that return without a prompt, and column 3 carries the
// refund amount header.
TEST_F(LifecycleWindows, ReturnQueryListsTodaysReturns) {
    answer = [this](QDialog* d) {
        auto* query = qobject_cast<TFormtkcx*>(d);
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->from()->text(), "2024-03-05");
        EXPECT_EQ(query->to()->text(), "2024-03-05");
        query->query();
        EXPECT_EQ(w.prompt.last(), "没有查询到您需要的记录！");
        EXPECT_EQ(query->model()->rowCount(), 0);

        const auto checked = checkCardReturn(w.services, {"8002", ""});
        ASSERT_TRUE(checked.ok());
        ASSERT_TRUE(returnCard(w.services, checked.value()).ok());
        w.prompt.clear();
        query->query();
        EXPECT_TRUE(w.prompt.texts().isEmpty());
        ASSERT_EQ(query->model()->rowCount(), 1);
        EXPECT_EQ(query->model()->value(0, "fykh").toString(), "8002");
        EXPECT_EQ(query->model()->headerData(3, Qt::Horizontal).toString(), "退卡金额");

        query->to()->setText("");
        query->query();
        EXPECT_EQ(w.prompt.last(), "日期不能为空！");
    };
    choose("退卡查询");
    EXPECT_EQ(opened, QStringList({"TFormtkcx"}));
}

// Goes through the main window: with the grants m_fykgl and s_fygl, the card list opened from
// s_fygl has all five lifecycle entries enabled.
TEST(CardsLifecycleInstall, TheCardListFromTheMenuOffersTheCardWindows) {
    TestWorld w(true);
    MainWindow main(w.services, w.home());
    installCards(main);
    main.applyGrants({"m_fykgl", "s_fygl"});
    auto* list = qobject_cast<TFormfykgl*>(main.openWindow("s_fygl"));
    ASSERT_NE(list, nullptr);
    for (const char* entry : {"会员卡挂失", "会员卡解挂失", "会员补办卡", "退卡管理", "退卡查询"})
        EXPECT_TRUE(list->menuAction(QString::fromUtf8(entry))->isEnabled()) << entry;
}

} // namespace
