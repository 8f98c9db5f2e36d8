/*
 * Tests the charge window `TFormjffsxh` and the reversal window `TFormjffsxhtk`, each built from a
 * settlement request and an amount due. The tests turn the window's payment-mode pages and fill in
 * amounts. `confirm` checks the input and then asks a question that `w.prompt.answers` replies to.
 * Only a yes answer followed by a successful settlement makes `settled()` true and the dialog
 * Accepted. Database writes and `w.prompt` show whether each refusal left everything unwritten.
 */
#include "consumption_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "consumption/checkout_window.h"
#include "core/session.h"

namespace {

// A request for the card's item member with an empty payment and the note 备注.
SettlementRequest requestFor(TestWorld& w, const QString& fykh = "8001") {
    return settlementFor(itemMember(w, fykh), Payment{}, "备注");
}

} // namespace

TEST(CheckoutWindow, OpensOnTheStoredValuePageAndRefillsTheTotal) {
    TestWorld w(true);
    TFormjffsxh charge(w.services, requestFor(w), "80");
    EXPECT_EQ(charge.objectName(), "TFormjffsxh");
    EXPECT_EQ(charge.windowTitle(), "收费窗体");
    EXPECT_EQ(charge.currentMode(), PaymentMode::StoredValue);
    EXPECT_EQ(charge.pages()->currentWidget(), charge.page(PaymentMode::StoredValue));
    EXPECT_TRUE(charge.amountDue(PaymentMode::StoredValue)->isReadOnly());
    EXPECT_EQ(charge.amountDue(PaymentMode::StoredValue)->text(), "80");
    for (PaymentMode mode : {PaymentMode::Cash, PaymentMode::CreditCard, PaymentMode::Voucher})
        EXPECT_EQ(charge.receivedCaption(mode), "实收金额");
    EXPECT_EQ(charge.receivedCaption(PaymentMode::WechatAlipay), "收款金额");
    EXPECT_TRUE(charge.combinedPart(PaymentMode::StoredValue)->isEnabled());

    charge.turnToPage(PaymentMode::Cash);
    EXPECT_EQ(charge.amountDue(PaymentMode::Cash)->text(), "80");
    charge.amountDue(PaymentMode::Cash)->setText("75");
    charge.amountReceived(PaymentMode::Cash)->setText("100");
    // Change is the amount received less the amount due: 100 − 75 = 25.
    EXPECT_EQ(charge.change(PaymentMode::Cash)->text(), "25");
    charge.turnToPage(PaymentMode::Combined);
    // Leaving the page and coming back refills the due amount with 80 and clears the amount
    // received.
    charge.turnToPage(PaymentMode::Cash);
    EXPECT_EQ(charge.amountDue(PaymentMode::Cash)->text(), "80");
    EXPECT_TRUE(charge.amountReceived(PaymentMode::Cash)->text().isEmpty());
}

TEST(CheckoutWindow, CombinedPartsMustAddUpAndTheCardPartBeCovered) {
    TestWorld w(true);
    w.db.exec("update fy_khkhb set kxhje=20 where fykh='8001'");
    addGoods(w, itemMember(w, "8001"), "面部护理");
    TFormjffsxh charge(w.services, requestFor(w), "80");
    charge.turnToPage(PaymentMode::Combined);
    // The card balance is 20, and 50 + 20 = 70 falls short of the 80 due.
    charge.combinedPart(PaymentMode::Cash)->setText("50");
    charge.combinedPart(PaymentMode::StoredValue)->setText("20");
    charge.confirm();
    EXPECT_EQ(w.prompt.last(), "联合结帐各项付款之和必须等于应收金额！");
    // 50 + 30 = 80 adds up, but the stored-value part of 30 exceeds the balance of 20.
    charge.combinedPart(PaymentMode::StoredValue)->setText("30");
    charge.confirm();
    EXPECT_EQ(w.prompt.last(), "储值卡余额不足，请先充值，再消费");
    charge.combinedPart(PaymentMode::Cash)->setText("-10");
    charge.combinedPart(PaymentMode::StoredValue)->setText("90");
    charge.confirm();
    EXPECT_EQ(w.prompt.last(), "金额不能为负数！");
    // Three decimals make the cash part an invalid amount.
    charge.combinedPart(PaymentMode::Cash)->setText("60.001");
    charge.confirm();
    EXPECT_EQ(w.prompt.last(), "现金付款不是有效的金额：60.001");
    // None of the refused confirmations wrote a fy_xhhzb row.
    EXPECT_EQ(w.count("fy_xhhzb"), 0);

    charge.combinedPart(PaymentMode::Cash)->setText("60");
    charge.combinedPart(PaymentMode::StoredValue)->setText("20");
    // The first answer accepts the charge question; the second declines the next question, and no
    // report is shown.
    w.prompt.answers << true << false;
    charge.confirm();
    EXPECT_TRUE(w.prompt.saw("您确定要采用联合结帐收费方式收费：80元吗？"));
    ASSERT_TRUE(charge.settled().has_value());
    EXPECT_EQ(charge.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "kxhje"), 0);
    EXPECT_EQ(w.reports.shown.size(), 0);
}

TEST(CheckoutWindow, StoredValueOverTheBalanceIsRefusedAndNoKeepsTheWindowOpen) {
    TestWorld w(true);
    // 79.99 is one cent short of the 80 due.
    w.db.exec("update fy_khkhb set kxhje=79.99 where fykh='8001'");
    TFormjffsxh charge(w.services, requestFor(w), "80");
    charge.confirm();
    EXPECT_EQ(w.prompt.last(), "储值卡余额不足，请先充值，再消费");
    charge.turnToPage(PaymentMode::WechatAlipay);
    charge.method()->setCurrentText("支付宝");
    // Declining the question leaves the window unsettled with no payment row.
    w.prompt.answers << false;
    charge.confirm();
    EXPECT_EQ(w.prompt.last(), "您确定要采用支付宝收费方式收费：80元吗？");
    EXPECT_FALSE(charge.settled());
    EXPECT_EQ(w.count("fy_sffsb", "bz='消费'"), 0);
}

TEST(CheckoutWindow, ASettlementFailureKeepsTheWindowOpenWithNothingWritten) {
    TestWorld w(true);
    addGoods(w, itemMember(w, "8001"), "面部护理");
    // The insert into fy_xhmxb fails, so the settlement fails after the question was accepted.
    w.refuseWrites("fy_xhmxb", "insert", "broken");
    TFormjffsxh charge(w.services, requestFor(w), "108.8");
    charge.turnToPage(PaymentMode::Cash);
    w.prompt.answers << true;
    charge.confirm();
    EXPECT_FALSE(charge.settled());
    EXPECT_FALSE(charge.paymentRecorded());
    // The last prompt is not the question, so the failure was reported to the operator.
    EXPECT_NE(w.prompt.shown.last().kind, Prompt::Kind::Question);
    EXPECT_EQ(w.count("fy_sffsb", "bz='消费'"), 0);
    // The goods line that was added stays in fy_xhmxlsb.
    EXPECT_EQ(w.count("fy_xhmxlsb"), 1);
}

TEST(CheckoutWindow, ReversalAsksItsOwnQuestionsAndPrintsNothing) {
    TestWorld w(true);
    const struct {
        PaymentMode mode;
        const char* question;
    } cases[] = {{PaymentMode::Cash, "您确定要采用现金收费方式冲正：80元吗？"},
                 {PaymentMode::StoredValue, "您确定要采用储值卡收费方式冲正：80元吗？"},
                 {PaymentMode::CreditCard, "您确定要采用信用卡收费方式冲正：80元吗？"},
                 {PaymentMode::Voucher, "您确定要采用代金卷卡收费方式冲正：80元吗？"},
                 {PaymentMode::Combined, "您确定要采用联合结帐收费方式冲正：80元吗？"},
                 {PaymentMode::WechatAlipay, "您确定要采用微信收费方式收费：80元吗？"}};
    // A fresh reversal window for each mode; declining each question writes nothing.
    for (const auto& c : cases) {
        TFormjffsxhtk charge(w.services, requestFor(w), "80");
        EXPECT_EQ(charge.objectName(), "TFormjffsxhtk");
        EXPECT_EQ(charge.windowTitle(), "冲正消费窗体");
        charge.turnToPage(c.mode);
        // On the combined page, the cash part must cover the 80 due before the question is asked.
        if (c.mode == PaymentMode::Combined) charge.combinedPart(PaymentMode::Cash)->setText("80");
        w.prompt.answers << false;
        charge.confirm();
        EXPECT_EQ(w.prompt.last(), QString::fromUtf8(c.question));
    }

    // The money goes back onto the card: no balance has to cover it.
    w.db.exec("update fy_khkhb set kxhje=0 where fykh='8001'");
    // A reversal line for a card with a zero balance: the settlement adds 108.8 to the card
    // instead of drawing on it.
    addGoods(w, itemMember(w, "8001"), "面部护理", "1", LineKind::Reversal);
    TFormjffsxhtk charge(w.services, requestFor(w), "108.8");
    w.prompt.answers << true;
    charge.confirm();
    ASSERT_TRUE(charge.settled());
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "kxhje"), 108.8);
    EXPECT_TRUE(w.reports.shown.isEmpty());
    EXPECT_EQ(charge.result(), QDialog::Accepted);
}
