/*
 * Tests the renewal of a card's count items. `saveCountItem` stores operator entries as pending
 * rows in fy_csxhxmb, and `renewalTotals` sums those rows. `renewCountItems` then folds them into
 * the card's items in fy_csxhxmb_bak, writes one payment row and one deposit row, and empties the
 * pending table. The fixture's `entry` and `item` helpers feed and read those two tables, and
 * `snapshot` comparisons check that refusals and failures write nothing.
 */
#include "cards/deposits/renewal_ops.h"
#include "cards/issue/count_item_ops.h"

#include "recharge_fixture.h"

#include "cards/deposits/deposit_receipt.h"
#include "platform/report.h"

namespace {

struct Renewal : RechargeFixture {
    // Saves one pending entry for the card, which defaults to 8001, with holder 张三 and category
    // 服务类, and stops the test with the returned message if the save fails.
    void entry(const QString& service, const QString& count, const QString& amount,
               const QString& fykh = "8001") {
        const auto saved = saveCountItem(w.services, {fykh, "张三", service, "服务类", count, amount});
        ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    }
    // Reads the card's renewed row for one service from fy_csxhxmb_bak, where renewal puts the
    // uses (kycs) and the amount paid (bcjf).
    Row item(const QString& service, const QString& fykh = "8001") {
        return only("fy_csxhxmb_bak", "fykh= :k and fwmc= :s", {{":k", fykh}, {":s", service}});
    }
};

TEST_F(Renewal, WorkedExampleAddsToTheItemTheCardHasAndCreatesTheNewOne) {
    addCountItem("8001", "A", 2, 100);
    entry("A", "10", "400");
    entry("B", "5", "250");
    // Totals come from the pending rows: amount 400 + 250 = 650 and uses 10 + 5 = 15, while
    // usesBefore is the 2 uses that item A already had.
    const auto totals = renewalTotals(w.db, "8001");
    ASSERT_TRUE(totals.ok());
    EXPECT_FALSE(totals->empty);
    EXPECT_DOUBLE_EQ(totals->amount, 650);
    EXPECT_DOUBLE_EQ(totals->uses, 15);
    EXPECT_DOUBLE_EQ(totals->usesBefore, 2);

    const auto done = renewCountItems(w.services, "8001", pay(PaymentMode::Cash, 650));
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_EQ(done->serial, "CS2403050010001");
    EXPECT_DOUBLE_EQ(done->usesBought, 15);
    // usesAfter is usesBefore plus usesBought: 2 + 15 = 17.
    EXPECT_DOUBLE_EQ(done->usesAfter, 17);

    const Row a = item("A");
    // A already existed, so the entry adds to it: 2 + 10 = 12 uses and 100 + 400 = 500 paid.
    EXPECT_DOUBLE_EQ(a.value("kycs").toDouble(), 12);
    EXPECT_DOUBLE_EQ(a.value("bcjf").toDouble(), 500);
    EXPECT_EQ(dbDate(a.value("jfrq")), QDate(2024, 3, 5)); // moved to the day the row was added
    const Row b = item("B");
    EXPECT_DOUBLE_EQ(b.value("kycs").toDouble(), 5);
    EXPECT_DOUBLE_EQ(b.value("bcjf").toDouble(), 250);
    EXPECT_EQ(b.value("fyxm").toString(), "张三");
    EXPECT_DOUBLE_EQ(cardValue("8001", "ycs"), 17);
    EXPECT_DOUBLE_EQ(cardValue("8001", "kxhje"), 1200); // the balance is not touched

    // The payment row carries the renewal's serial, the cash mode and the note 充值.
    const Row paid = only("fy_sffsb");
    EXPECT_EQ(paid.value("jylsh").toString(), done->serial);
    EXPECT_DOUBLE_EQ(paid.value("sfje").toDouble(), 650);
    EXPECT_DOUBLE_EQ(paid.value("xsje").toDouble(), 650);
    EXPECT_EQ(paid.value("sffs").toString(), "现金");
    EXPECT_EQ(paid.value("bz").toString(), "充值");
    // The deposit row records the 650 paid, with the card's balance of 1200 both before and after,
    // since renewal leaves the stored value alone.
    const Row deposit = only("fy_czb");
    EXPECT_DOUBLE_EQ(deposit.value("ckje").toDouble(), 650);
    EXPECT_DOUBLE_EQ(deposit.value("kxhje").toDouble(), 650);
    EXPECT_EQ(deposit.value("ckbz").toString(), "计次充值");
    EXPECT_EQ(deposit.value("fkfs").toString(), "现金");
    EXPECT_DOUBLE_EQ(deposit.value("yye").toDouble(), 1200);
    EXPECT_DOUBLE_EQ(deposit.value("xye").toDouble(), 1200);
    // Every pending row is consumed by the renewal.
    EXPECT_EQ(w.count("fy_csxhxmb"), 0);

    // The receipt shows the balance the card really has, and the uses.
    const auto receipt =
        committedDepositReceipt(w.services, done->serial, "本次充值", done->usesBought, done->usesAfter);
    ASSERT_TRUE(receipt.ok());
    const QStringList texts = layoutReport(receipt.value()).pageTexts(0);
    EXPECT_TRUE(texts.contains("650.00"));
    // The 1200.00 balance text appears exactly twice on the receipt page.
    EXPECT_EQ(texts.filter("1200.00").size(), 2);
    EXPECT_TRUE(texts.contains("壹仟贰佰元整"));
    EXPECT_TRUE(texts.contains("本次充可用次数：15"));
    EXPECT_TRUE(texts.contains("现总可用次数：17"));
}

TEST_F(Renewal, ASingleServiceReplacesAndAPackageAdds) {
    // 美颜套餐: 面部护理 10 uses for 1000, 深层清洁 5 for 400.
    entry("面部护理", "3", "300");
    entry("面部护理", "4", "350"); // replaces the first entry
    ASSERT_TRUE(addPackage(w.services, "8001", "张三", "美颜套餐").ok());
    const auto totals = renewalTotals(w.db, "8001");
    // Only the replacing entry counts, plus the package: 350 + 1000 + 400 = 1750 and 4 + 10 + 5 =
    // 19 uses.
    EXPECT_DOUBLE_EQ(totals->amount, 1750);
    EXPECT_DOUBLE_EQ(totals->uses, 19);
    // The 1750 due is split as 750 and 1000, and the third part, which is the one refused as
    // stored value below, is zero.
    ASSERT_TRUE(renewCountItems(w.services, "8001", combined(1750, 750, 0, 1000, 0)).ok());
    // The single-service entry and the package's 面部护理 add up: 4 + 10 = 14 uses and 350 + 1000 =
    // 1350 paid.
    EXPECT_DOUBLE_EQ(item("面部护理").value("kycs").toDouble(), 14);
    EXPECT_DOUBLE_EQ(item("面部护理").value("bcjf").toDouble(), 1350);
    EXPECT_DOUBLE_EQ(item("深层清洁").value("kycs").toDouble(), 5);
    EXPECT_DOUBLE_EQ(cardValue("8001", "ycs"), 19);
    const Row paid = only("fy_sffsb");
    EXPECT_EQ(paid.value("sffs").toString(), "联合结帐");
    EXPECT_DOUBLE_EQ(paid.value("xsje").toDouble(), 750);
    EXPECT_DOUBLE_EQ(paid.value("xykxhje").toDouble(), 1000);
    EXPECT_EQ(only("fy_czb").value("fkfs").toString(), "联合结帐");
}

// 8003 is lost yet has a pending entry, so each case below fails only on the check it targets.
TEST_F(Renewal, RefusalsWriteNothing) {
    setLost("8003");
    entry("A", "1", "10", "8003");
    const QStringList before = snapshot();
    struct Case {
        const char* card;
        Payment payment;
        const char* message;
    };
    // In order: lost card, card with nothing pending, a stored-value part, parts 5 + 5 + 0 + 0
    // that fall short of 10, and a negative amount.
    const Case cases[] = {
        {"8003", pay(PaymentMode::Cash, 10), "此会员卡已挂失，不能进行其它操作了！"},
        {"8002", pay(PaymentMode::Cash, 10), "没有需要续费的计次项目！"},
        {"8003", combined(10, 5, 5, 0, 0), "续费不能使用储值卡付款！"},
        {"8003", combined(10, 5, 0, 0, 0), "联合结帐各项付款之和必须等于应收金额！"},
        {"8003", pay(PaymentMode::Voucher, -10), "金额不能为负数！"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renewCountItems(w.services, c.card, c.payment).message(), QString::fromUtf8(c.message))
            << c.card;
    // The unchanged snapshot shows that no refusal left a write in any table.
    EXPECT_EQ(snapshot(), before);
}

// The walk-in card takes count items, so that the counter can record the services of customers
// without a card against them; only its recharge is refused.
TEST_F(Renewal, TheWalkInCardRenewsLikeAnyCard) {
    // The walk-in card 0000 has no refusal waiting for it.
    EXPECT_FALSE(renewalRefusal(w.db, "0000").has_value());
    entry("面部护理", "5", "300", "0000");
    const auto done = renewCountItems(w.services, "0000", pay(PaymentMode::Cash, 300));
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
    EXPECT_DOUBLE_EQ(done->usesBought, 5);
    EXPECT_DOUBLE_EQ(item("面部护理", "0000").value("kycs").toDouble(), 5);
    EXPECT_DOUBLE_EQ(cardValue("0000", "ycs"), 5);
    EXPECT_EQ(only("fy_czb").value("fykh").toString(), "0000");
    EXPECT_EQ(only("fy_sffsb").value("sfje").toDouble(), 300);
    EXPECT_EQ(w.count("fy_csxhxmb"), 0);
    // A card that is gone is refused by name.
    EXPECT_EQ(renewalRefusal(w.db, "9999")->message, "没有找到此会员卡！");
}

TEST_F(Renewal, AFailureAtTheLastStatementLeavesEveryTableUnchanged) {
    addCountItem("8001", "A", 2, 100);
    entry("A", "10", "400");
    entry("B", "5", "250");
    // Makes the delete of pending rows fail; the test name calls it the last statement of the
    // renewal.
    w.refuseWrites("fy_csxhxmb", "delete", "locked");
    const QStringList before = snapshot();
    const auto done = renewCountItems(w.services, "8001", pay(PaymentMode::Cash, 650));
    EXPECT_FALSE(done.ok());
    // Earlier writes are undone too, and both pending rows remain.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(w.count("fy_csxhxmb"), 2);
}

TEST_F(Renewal, DeletingAServiceTouchesOnlyThatCardsRow) {
    entry("A", "1", "10", "8001");
    entry("B", "1", "10", "8001");
    // A row another counter-side window left for another card under the same service.
    w.db.exec("insert into fy_csxhxmb(jylsh,fykh,fyxm,fwmc,pyzjh,kycs,bcjf,jfrq) "
              "values('CS9','8002','李四','A','a',1,1,:d)",
              {{":d", QDate(2024, 3, 5)}});
    // Only 8001's A row goes; 8002's row under the same service stays.
    ASSERT_TRUE(deletePendingService(w.db, "8001", "A").ok());
    const auto left = cardPendingItems(w.db, "8001");
    ASSERT_TRUE(left.ok());
    ASSERT_EQ(left->size(), 1);
    EXPECT_EQ(left->at(0).value("fwmc").toString(), "B");
    EXPECT_EQ(w.count("fy_csxhxmb", "fykh='8002'"), 1);
}

TEST_F(Renewal, CountItemEntriesArePositive) {
    struct Case {
        const char* count;
        const char* amount;
        const char* message;
        const char* field;
    };
    // Each refusal names the field at fault; counts and amounts must be above zero, and an amount
    // with three decimals is refused.
    const Case cases[] = {
        {"0", "100", "可用次数必须大于0！", "count"},
        {"-3", "100", "可用次数必须大于0！", "count"},
        {"x", "100", "可用次数不是有效的数字：x", "count"},
        {"3", "0", "本次交费必须大于0！", "amount"},
        {"3", "-100", "本次交费必须大于0！", "amount"},
        {"3", "10.001", "本次交费不是有效的金额：10.001", "amount"},
    };
    for (const Case& c : cases) {
        const auto saved = saveCountItem(w.services, {"8001", "张三", "A", "服务类", c.count, c.amount});
        EXPECT_EQ(saved.message(), QString::fromUtf8(c.message)) << c.count << " " << c.amount;
        EXPECT_EQ(saved.field(), QString::fromUtf8(c.field));
    }
    EXPECT_EQ(w.count("fy_csxhxmb"), 0);
    // A fractional count and amount pass, and exactly one pending row is written.
    entry("A", "2.5", "99.5");
    EXPECT_EQ(w.count("fy_csxhxmb"), 1);
}

} // namespace
