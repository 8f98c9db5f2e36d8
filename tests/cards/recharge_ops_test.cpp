/*
 * Tests the recharge operations without windows. creditedForCharge turns an amount charged into
 * the amount credited by the scheme's ratio, and checkRecharge validates typed text and names the
 * faulty field. rechargeCard checks the card and payment, then writes a payment row to fy_sffsb
 * and a deposit row to fy_czb, raises the card balance and returns the serial. Receipts built
 * before and after a commit, and the totals of rechargeQuery, are checked too. Expected serials
 * and periods assume the world's day is 2024-03-05.
 */
#include "cards/deposits/recharge_ops.h"

#include "recharge_fixture.h"

#include "platform/report.h"

namespace {

using Recharge = RechargeFixture;

TEST_F(Recharge, WorkedExampleWithTheOfferRatioPaidByCreditCard) {
    addScheme("充值送一成", 1.1);
    setCard("8001", "充值送一成", 200);
    // 1000 × 1.1 = 1100.
    EXPECT_EQ(creditedForCharge(w.db, "充值送一成", "1000"), QString("1100"));

    const auto done =
        rechargeCard(w.services, {"8001", "1100", "生日充值", pay(PaymentMode::CreditCard, 1000)});
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_EQ(done->serial, "CZ2403050010001");
    // 200 + 1100 = 1300.
    EXPECT_DOUBLE_EQ(cardValue("8001", "kxhje"), 1300);

    const Row paid = only("fy_sffsb");
    EXPECT_EQ(paid.value("jylsh").toString(), done->serial);
    EXPECT_EQ(paid.value("sffs").toString(), "信用卡");
    EXPECT_DOUBLE_EQ(paid.value("sfje").toDouble(), 1000);
    // A credit-card payment fills the credit-card column and leaves the cash column at zero.
    EXPECT_DOUBLE_EQ(paid.value("xykxhje").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(paid.value("xsje").toDouble(), 0);
    EXPECT_EQ(paid.value("bz").toString(), "充值");

    const Row deposit = only("fy_czb");
    EXPECT_EQ(deposit.value("jylsh").toString(), done->serial);
    EXPECT_DOUBLE_EQ(deposit.value("ckje").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(deposit.value("kxhje").toDouble(), 1100);
    // The deposit keeps the balance before (200) and after (1300) besides the amount paid and the
    // amount credited.
    EXPECT_DOUBLE_EQ(deposit.value("yye").toDouble(), 200);
    EXPECT_DOUBLE_EQ(deposit.value("xye").toDouble(), 1300);
    EXPECT_EQ(deposit.value("ckbz").toString(), "储值卡充值");
    EXPECT_EQ(deposit.value("fkfs").toString(), "信用卡");
    EXPECT_EQ(deposit.value("bzsm").toString(), "生日充值");
    EXPECT_EQ(deposit.value("yhfs").toString(), "充值送一成");
    // Copied from card 8001's own record.
    EXPECT_EQ(deposit.value("cphm").toString(), "13800000001");
    EXPECT_EQ(deposit.value("czy").toString(), "admin");
}

TEST_F(Recharge, WithoutAnOfferTheAmountChargedIsCredited) {
    addScheme("零比例", 0);
    // 无优惠 has ratio 1; a scheme without a row and a ratio of 0 credit what was paid as well.
    for (const char* scheme : {"无优惠", "没有这个方案", "零比例", ""})
        EXPECT_EQ(creditedForCharge(w.db, scheme, "350.5"), QString("350.5")) << scheme;
    EXPECT_EQ(creditedForCharge(w.db, "充值送两成", "100"), QString("120"));
    // 82.59 × 1.2 = 99.108: offered to the cent, so the confirmed recharge accepts it.
    EXPECT_EQ(creditedForCharge(w.db, "充值送两成", "82.59"), QString("99.11"));
    // Text that is not money gives an empty result rather than a number.
    EXPECT_FALSE(creditedForCharge(w.db, "无优惠", "abc"));

    // 李四 on 无优惠 pays 500 in cash: an empty "实际续费" credits the amount charged.
    const auto checked = checkRecharge({"8002", "500", ""});
    ASSERT_TRUE(checked.ok());
    EXPECT_EQ(checked->creditedText, "500");
    // 李四's 500 plus the 500 credited gives 1000.
    ASSERT_TRUE(rechargeCard(w.services, {"8002", "", "", pay(PaymentMode::Cash, 500)}).ok());
    EXPECT_DOUBLE_EQ(cardValue("8002", "kxhje"), 1000);
    const Row deposit = only("fy_czb");
    EXPECT_DOUBLE_EQ(deposit.value("kxhje").toDouble(), 500);
    EXPECT_DOUBLE_EQ(deposit.value("xye").toDouble(), 1000);
    // A cash payment is recorded in xsje.
    EXPECT_DOUBLE_EQ(only("fy_sffsb").value("xsje").toDouble(), 500);
}

TEST_F(Recharge, CombinedPartsAreRecordedAndNoneMayComeFromTheCard) {
    // The parts without a stored-value part: each in its column.
    ASSERT_TRUE(rechargeCard(w.services, {"8001", "1200", "", combined(1000, 300, 0, 500, 200)}).ok());
    const Row paid = only("fy_sffsb");
    EXPECT_EQ(paid.value("sffs").toString(), "联合结帐");
    EXPECT_DOUBLE_EQ(paid.value("xsje").toDouble(), 300);
    EXPECT_DOUBLE_EQ(paid.value("czkxhje").toDouble(), 0);
    EXPECT_DOUBLE_EQ(paid.value("xykxhje").toDouble(), 500);
    EXPECT_DOUBLE_EQ(paid.value("djjxhje").toDouble(), 200);
    EXPECT_DOUBLE_EQ(cardValue("8001", "kxhje"), 2400);

    // Taken after the valid recharge, so the cases below must leave it untouched.
    const QStringList before = snapshot();
    struct Case {
        const char* why;
        Payment payment;
        const char* message;
    };
    const Case cases[] = {
        {"stored-value part", combined(1000, 300, 200, 500, 0), "续费不能使用储值卡付款！"},
        {"stored-value mode", pay(PaymentMode::StoredValue, 1000), "续费不能使用储值卡付款！"},
        {"parts short", combined(1000, 300, 0, 500, 0), "联合结帐各项付款之和必须等于应收金额！"},
        {"negative part", combined(1000, 1300, 0, -300, 0), "金额不能为负数！"},
        {"negative due", pay(PaymentMode::Cash, -100), "应收金额必须大于0！"},
        {"zero due", pay(PaymentMode::Cash, 0), "应收金额必须大于0！"},
        {"no method", pay(PaymentMode::WechatAlipay, 100), "支付方式不能为空！"},
    };
    for (const Case& c : cases) {
        const auto done = rechargeCard(w.services, {"8001", "100", "", c.payment});
        EXPECT_FALSE(done.ok()) << c.why;
        EXPECT_EQ(done.message(), QString::fromUtf8(c.message)) << c.why;
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Recharge, AmountsMustBeMoneyAboveZero) {
    struct Case {
        const char* charged;
        const char* credited;
        const char* message;
        const char* field;
    };
    // field names the input at fault, "charged" or "credited".
    const Case cases[] = {
        {"", "", "续费金额不能为空！", "charged"},
        {"-100", "", "收费金额必须大于0！", "charged"},
        {"0", "100", "收费金额必须大于0！", "charged"},
        {"1e3", "", "收费金额不是有效的金额：1e3", "charged"},
        {"100.005", "", "收费金额不是有效的金额：100.005", "charged"},
        {"100", "-120", "实际续费金额必须大于0！", "credited"},
        {"100", "0", "实际续费金额必须大于0！", "credited"},
        {"100", "12a", "实际续费不是有效的金额：12a", "credited"},
    };
    for (const Case& c : cases) {
        const auto checked = checkRecharge({"8001", c.charged, c.credited});
        EXPECT_FALSE(checked.ok()) << c.charged << " " << c.credited;
        EXPECT_EQ(checked.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(checked.field(), QString::fromUtf8(c.field));
    }
    EXPECT_EQ(checkRecharge({"", "100", ""}).message(), "会员卡不能为空！");
    // The operation itself refuses a negative credit whatever the window let through.
    EXPECT_EQ(rechargeCard(w.services, {"8001", "-50", "", pay(PaymentMode::Cash, 100)}).message(),
              "实际续费金额必须大于0！");
    EXPECT_EQ(w.count("fy_czb"), 0);
}

TEST_F(Recharge, WalkInLostAndUnknownCardsAreRefused) {
    setLost("8003");
    const std::pair<const char*, const char*> cases[] = {{"0000", "此会员不能续费！"},
                                                         {"8003", "此会员卡已挂失，不能进行其它操作了！"},
                                                         {"9999", "没有找到此会员卡！"}};
    for (const auto& [card, message] : cases) {
        const auto done = rechargeCard(w.services, {card, "100", "", pay(PaymentMode::Cash, 100)});
        EXPECT_EQ(done.message(), QString::fromUtf8(message)) << card;
        // cardOperationRefusal must refuse each of these cards, with walkInRechargeMessage
        // supplying the text used for the walk-in card.
        ASSERT_TRUE(cardOperationRefusal(w.db, card, walkInRechargeMessage()).has_value());
    }
    EXPECT_FALSE(cardOperationRefusal(w.db, "8001", walkInRechargeMessage()).has_value());
    EXPECT_EQ(w.count("fy_czb") + w.count("fy_sffsb"), 0);
}

TEST_F(Recharge, AFailureAtTheLastStatementLeavesEveryTableUnchanged) {
    // Refuses the deposit insert; the expected "disk full" text is the refusal message this
    // produces.
    w.refuseWrites("fy_czb", "insert");
    const QStringList before = snapshot();
    const auto done = rechargeCard(w.services, {"8001", "1200", "", pay(PaymentMode::Cash, 1000)});
    EXPECT_FALSE(done.ok());
    EXPECT_TRUE(done.message().contains("disk full")) << done.message().toStdString();
    // Equal snapshots show that the balance and payment row written before the deposit insert were
    // rolled back.
    EXPECT_EQ(snapshot(), before);
    w.allowWrites("fy_czb", "insert");
    // The serial was not used up: the next recharge takes the first number of the day.
    EXPECT_EQ(rechargeCard(w.services, {"8001", "1200", "", pay(PaymentMode::Cash, 1000)})->serial,
              "CZ2403050010001");
}

TEST_F(Recharge, SerialsFollowEachOtherAndTheReceiptComesFromTheRecord) {
    // Card 8001 goes from 1200 to 1320.
    ASSERT_TRUE(rechargeCard(w.services, {"8001", "120", "", pay(PaymentMode::Cash, 100)}).ok());
    // Previewed before the second recharge for 60; it must match the committed receipt, including
    // the serial the commit will take.
    const auto preview = rechargePreviewReceipt(w.services, "8001", 60, "充值金额");
    ASSERT_TRUE(preview.ok());
    const auto second =
        rechargeCard(w.services, {"8001", "60", "", pay(PaymentMode::WechatAlipay, 50, "支付宝")});
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->serial, "CZ2403050010002");
    EXPECT_EQ(only("fy_czb", "jylsh= :j", {{":j", second->serial}}).value("fkfs").toString(), "支付宝");

    const QStringList previewTexts = layoutReport(preview.value()).pageTexts(0);
    const auto receipt = committedDepositReceipt(w.services, second->serial, "本次充值");
    ASSERT_TRUE(receipt.ok());
    const QStringList texts = layoutReport(receipt.value()).pageTexts(0);
    for (const QStringList& t : {previewTexts, texts}) {
        EXPECT_TRUE(t.contains("NO!CZ2403050010002"));
        EXPECT_TRUE(t.contains("原余额"));
        EXPECT_TRUE(t.contains("1320.00")); // before: 1200 + 120
        EXPECT_TRUE(t.contains("1380.00")); // after: + 60
        EXPECT_TRUE(t.contains("60.00"));
        // The new balance 1380 written out in words.
        EXPECT_TRUE(t.contains("壹仟叁佰捌拾元整"));
        EXPECT_TRUE(t.contains("充值凭证表"));
    }
    EXPECT_TRUE(previewTexts.contains("充值金额"));
    EXPECT_TRUE(texts.contains("本次充值"));
    // A stored-value receipt has no count lines.
    EXPECT_EQ(texts.filter("次数").size(), 0);
    // An unknown serial has no record to build a receipt from.
    EXPECT_FALSE(committedDepositReceipt(w.services, "CZ0", "本次充值").ok());
}

TEST_F(Recharge, QueryTotalsSplitCardIssueFromDirectDeposits) {
    // Each insert uses serial T followed by the current row count, so serials stay unique; the
    // time is 9:00 of the given day.
    const auto insert = [&](const char* fykh, const char* kind, double paid, double credited, QDate day) {
        w.db.exec(
            "insert into fy_czb(jylsh,fykh,fyxm,jfrq,ckje,kxhje,ckbz,jfsj) values(:j,:k,'x',:d,:p,:c,:b,:t)",
            {{":j", QString("T%1").arg(w.count("fy_czb"))},
             {":k", fykh},
             {":d", day},
             {":p", paid},
             {":c", credited},
             {":b", kind},
             {":t", QDateTime(day, QTime(9, 0))}});
    };
    const QDate today(2024, 3, 5);
    insert("8001", "办卡充值", 1000, 1200, today);
    insert("8001", "储值卡充值", 100, 120, today);
    insert("8001", "计次充值", 650, 650, today.addDays(-3));
    insert("8002", "储值卡充值", 70, 70, today);
    insert("8001", "储值卡充值", 999, 999, today.addDays(-30)); // outside the period
    // "800" matches both 8001 and 8002, and the unpadded "2024-3-5" is accepted as the end date.
    const auto found = rechargeQuery(w.db, {"800", "2024-02-24", "2024-3-5"});
    ASSERT_TRUE(found.ok()) << found.message().toStdString();
    // Paid 1000 + 100 + 650 + 70 = 1820; spendable 1200 + 120 + 650 + 70 = 2040.
    EXPECT_DOUBLE_EQ(found->totals.paid, 1820);
    EXPECT_DOUBLE_EQ(found->totals.spendable, 2040);
    EXPECT_DOUBLE_EQ(found->totals.cardIssue, 1000);
    // Everything but card issue counts as direct: 100 + 650 + 70 = 820.
    EXPECT_DOUBLE_EQ(found->totals.direct, 820);
    const auto one = rechargeQuery(w.db, {"8001", "", ""});
    ASSERT_TRUE(one.ok());
    // Without dates every deposit of 8001 counts: 1000 + 100 + 650 + 999 = 2749.
    EXPECT_DOUBLE_EQ(one->totals.paid, 2749);
    // A typed "%" matches itself, not every card.
    EXPECT_DOUBLE_EQ(rechargeQuery(w.db, {"%", "", ""})->totals.paid, 0);
    const auto bad = rechargeQuery(w.db, {"", "2024-02-30", ""});
    EXPECT_FALSE(bad.ok());
    // An impossible date is refused and names "from" as the faulty field.
    EXPECT_EQ(bad.field(), "from");
}

} // namespace
