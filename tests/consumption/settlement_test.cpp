/*
 * Tests settlement arithmetic and what it writes: point awards, consumption-to-cash conversion,
 * and the rows and card columns that checkouts and reversals change. pointsFor and conversionFor
 * are checked as pure functions. The rest stage lines with addGoods, settle through settleCheckout
 * or settleReversal, and read the tables back. Snapshot captures table counts, card columns, total
 * stock and finished appointments, so a refused or failed settlement can be shown to have written
 * nothing. Card 8001 starts at 1200, with services at 0.85 and products at 0.95 of list, and
 * points cost 100 each.
 */
#include "consumption_fixture.h"

#include "core/session.h"
#include "core/store.h"

namespace {

// One points case; expected is empty when the money-per-point rate must be refused.
struct PointsCase {
    const char* name;
    double amount, remainder, perPoint;
    bool carry, reversal;
    std::optional<std::pair<long long, long long>> expected; // points, new remainder
};

std::ostream& operator<<(std::ostream& os, const PointsCase& c) {
    return os << c.name;
}

class Points : public ::testing::TestWithParam<PointsCase> {};

// In every case here the amount is first rounded half to even, and the new remainder is that
// amount plus the old remainder, modulo the rate. Only with carry does the old remainder also
// count toward points; without it, only the amount earns them.
TEST_P(Points, RoundsHalvesToEvenAndTruncatesTowardZero) {
    const PointsCase& c = GetParam();
    // Carry case: 185.5 rounds to 186, plus 30 is 216, giving 2 points with 16 left. A reversal
    // negates the amount, so −186 + 16 = −170, which truncates to −1 point with −70 left.
    const auto move = pointsFor(c.amount, c.remainder, c.perPoint, c.carry, c.reversal);
    // A refused rate returns no move at all, not a move of zero points.
    ASSERT_EQ(move.has_value(), c.expected.has_value());
    if (!move) return;
    EXPECT_EQ(move->points, c.expected->first);
    EXPECT_EQ(move->remainder, c.expected->second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Points,
    ::testing::Values(PointsCase{"carry", 185.5, 30, 100, true, false, std::pair{2LL, 16LL}},
                      PointsCase{"no_carry", 185.5, 30, 100, false, false, std::pair{1LL, 16LL}},
                      PointsCase{"under_one_point", 99, 0, 100, false, false, std::pair{0LL, 99LL}},
                      PointsCase{"half_to_even", 2.5, 0, 1, false, false, std::pair{2LL, 0LL}},
                      PointsCase{"reversal_carry", 185.5, 16, 100, true, true, std::pair{-1LL, -70LL}},
                      PointsCase{"reversal_no_carry", 99, 0, 100, false, true, std::pair{0LL, -99LL}},
                      PointsCase{"per_point_zero", 100, 0, 0, true, false, std::nullopt},
                      PointsCase{"per_point_below_one", 100, 0, 0.5, true, false, std::nullopt},
                      PointsCase{"per_point_fractional", 100, 0, 2.5, true, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Conversion, WholeThresholdsOnlyAndNeverFromNothing) {
    // 2350 holds two whole thresholds of 1000, each worth 50, so 100 converts and 350 remains.
    const auto c = conversionFor(2350, 1000, 50);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->cash, 100);
    EXPECT_EQ(c->remainder, 350);
    // Nothing converts when the total is short of one threshold, below zero, the threshold is
    // under 1, or the reward is zero.
    EXPECT_FALSE(conversionFor(999, 1000, 50));
    EXPECT_FALSE(conversionFor(-2500, 1000, 50));
    EXPECT_FALSE(conversionFor(2350, 0.4, 50));
    EXPECT_FALSE(conversionFor(2350, 1000, 0));
}

// Counts of every table a settlement writes, and the card and stock it moves.
struct Snapshot {
    // Reads everything for one card, so two snapshots compare field by field through the defaulted
    // ==.
    explicit Snapshot(TestWorld& w, const QString& fykh = "8001") {
        for (const char* t : {"fy_sffsb", "fy_xhmxb", "fy_xhhzb", "fy_zdzjeb", "fy_xhmxlsb"})
            counts << w.count(QString::fromLatin1(t));
        for (const char* c : {"kxhje", "fyjf", "fyzjf", "ljxhje", "bcyjedh"})
            card << cardValue(w, fykh, QString::fromLatin1(c));
        stock = w.scalar("select sum(spsl) from fy_spmcszb").toDouble();
        // Only finished appointments are counted, so a settlement that closes one changes the
        // snapshot.
        appointments = w.count("x_yyb", "sfjs='是'");
    }
    bool operator==(const Snapshot&) const = default;
    QList<int> counts;
    QList<double> card;
    double stock = 0;
    int appointments = 0;
};

} // namespace

TEST(Checkout, WritesPaymentLinesSummaryCardAndStockUnderOneNumber) {
    TestWorld w(true);
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "面部护理");
    addGoods(w, m, "保湿面霜", "2");
    // The serving employee is copied onto every detail line, which the detail-row checks below
    // confirm.
    setServingEmployee(w.db, "王芳");
    const double due = 128 * 0.85 + 180 * 0.95 * 2; // 450.8
    // The third argument of settlementFor lands in the summary's note column.
    const auto out =
        settleCheckout(w.services, settlementFor(m, payment(PaymentMode::StoredValue, due), "周末"));
    ASSERT_TRUE(out.ok()) << out.message().toStdString();
    const QString pzhm = out->pzhm;
    // Consecutive checkouts get consecutive voucher numbers, as the second checkout at the end
    // shows.
    EXPECT_EQ(pzhm, "XH2403050010001");

    // The payment row records the whole due as stored value and tags it as consumption.
    const Row pay = w.db.row("select * from fy_sffsb where jylsh= :j", {{":j", pzhm}}).value();
    EXPECT_EQ(pay.value("sffs").toString(), "储值卡");
    EXPECT_DOUBLE_EQ(pay.value("sfje").toDouble(), due);
    EXPECT_DOUBLE_EQ(pay.value("czkxhje").toDouble(), due);
    EXPECT_EQ(pay.value("bz").toString(), "消费");

    EXPECT_EQ(w.count("fy_xhmxb", "pzhm= :p", {{":p", pzhm}}), 2);
    EXPECT_EQ(w.count("fy_xhmxb", "ygxm='王芳' and fykh='8001'"), 2);
    const Row sum = w.db.row("select * from fy_xhhzb where pzhm= :p", {{":p", pzhm}}).value();
    EXPECT_DOUBLE_EQ(sum.value("ysje").toDouble(), due);
    EXPECT_DOUBLE_EQ(sum.value("ssje").toDouble(), due);
    EXPECT_DOUBLE_EQ(sum.value("ckje").toDouble(), due);
    EXPECT_DOUBLE_EQ(sum.value("xsje").toDouble(), 0);
    // The summary keeps the balance before and after: 1200, then 1200 − 450.8.
    EXPECT_DOUBLE_EQ(sum.value("yye").toDouble(), 1200);
    EXPECT_NEAR(sum.value("xye").toDouble(), 1200 - due, 1e-9);
    // 450.8 rounds to 451, which with nothing carried in gives 4 points at 100 each and 51 left as
    // the remainder.
    EXPECT_DOUBLE_EQ(sum.value("sdjf").toDouble(), 4);
    EXPECT_EQ(sum.value("bzsm").toString(), "周末");
    EXPECT_EQ(sum.value("fkfs").toString(), "储值卡");

    EXPECT_NEAR(cardValue(w, "8001", "kxhje"), 1200 - due, 1e-9);
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "fyjf"), 4);
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "fyzjf"), 4);
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "bcyjedh"), 51);
    EXPECT_NEAR(cardValue(w, "8001", "ljxhje"), due, 1e-9);
    // Stock drops from 20 by the two units sold; the service line keeps no stock.
    EXPECT_DOUBLE_EQ(stockOf(w, "保湿面霜"), 18);
    EXPECT_DOUBLE_EQ(stockOf(w, "面部护理"), 0);
    // A successful checkout empties the item list.
    EXPECT_EQ(w.count("fy_xhmxlsb"), 0);

    addGoods(w, m, "面部护理");
    EXPECT_EQ(settleCheckout(w.services, settlementFor(m, payment(PaymentMode::Cash, 108.8)))->pzhm,
              "XH2403050010002");
}

TEST(Checkout, AStoredValuePaymentMustBeCoveredToTheCent) {
    TestWorld w(true);
    const ItemMember m = itemMember(w, "8001");
    // What float arithmetic left of 108.8 still covers 108.8, the lines' total; a cent less does not.
    w.db.exec("update fy_khkhb set kxhje= :b where fykh='8001'", {{":b", 108.79}});
    addGoods(w, m, "面部护理");
    const Snapshot before(w);
    // 108.79 is a cent short of 108.8, so the card is refused and nothing changes.
    const auto over = settleCheckout(w.services, settlementFor(m, payment(PaymentMode::StoredValue, 108.8)));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.message(), "储值卡余额不足，请先充值，再消费");
    EXPECT_EQ(Snapshot(w), before);
    // The first argument of combined is cash and the second stored value. A stored part above the
    // balance is refused the same way.
    const auto combinedOver = settleCheckout(w.services, settlementFor(m, combined(10, 108.8, 0, 0)));
    EXPECT_EQ(combinedOver.message(), "储值卡余额不足，请先充值，再消费");
    EXPECT_EQ(Snapshot(w), before);

    // A balance one float step below 108.8 still covers it, and what is left counts as zero under
    // the money comparison.
    w.db.exec("update fy_khkhb set kxhje= :b where fykh='8001'", {{":b", 108.79999999999999}});
    ASSERT_TRUE(settleCheckout(w.services, settlementFor(m, payment(PaymentMode::StoredValue, 108.8))).ok());
    EXPECT_TRUE(moneyIsZero(cardValue(w, "8001", "kxhje")));
}

TEST(Checkout, CombinedPartsMoveOnlyTheStoredPartOffTheCard) {
    TestWorld w(true);
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "面部护理");
    // 50 cash plus 30 stored value: only the 30 leaves the card, so 1200 − 30 = 1170.
    const auto out = settleCheckout(w.services, settlementFor(m, combined(50, 30, 0, 0)));
    ASSERT_TRUE(out.ok()) << out.message().toStdString();
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "kxhje"), 1170);
    const Row sum = w.db.row("select * from fy_xhhzb where pzhm= :p", {{":p", out->pzhm}}).value();
    EXPECT_DOUBLE_EQ(sum.value("xsje").toDouble(), 50);
    EXPECT_DOUBLE_EQ(sum.value("ckje").toDouble(), 30);
    EXPECT_DOUBLE_EQ(sum.value("ysje").toDouble(), 80);
    EXPECT_DOUBLE_EQ(sum.value("xye").toDouble(), 1170);
    const Row pay = w.db.row("select * from fy_sffsb where jylsh= :p", {{":p", out->pzhm}}).value();
    EXPECT_DOUBLE_EQ(pay.value("xsje").toDouble(), 50);
    EXPECT_DOUBLE_EQ(pay.value("czkxhje").toDouble(), 30);
    EXPECT_DOUBLE_EQ(pay.value("xykxhje").toDouble(), 0);

    // Parts that do not add up, or a negative part, are refused before anything is written.
    addGoods(w, m, "面部护理");
    const Snapshot before(w);
    // Parts summing to 80 against a due of 90 are refused.
    Payment short_ = combined(50, 30, 0, 0);
    short_.due = 90;
    EXPECT_EQ(settleCheckout(w.services, settlementFor(m, short_)).message(),
              "联合结帐各项付款之和必须等于应收金额！");
    // A negative part is refused on its own, with the same no-write guarantee.
    EXPECT_EQ(settleCheckout(w.services, settlementFor(m, combined(100, -20, 0, 0))).message(),
              "金额不能为负数！");
    EXPECT_EQ(Snapshot(w), before);
}

TEST(Checkout, AnAmountEditedOnTheCashPageIsWhatIsRecorded) {
    TestWorld w(true);
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "面部护理");
    // The cashier typed 100 against a 108.8 total. The typed amount goes to the payment, the
    // summary and the running total, and a cash payment leaves the balance at 1200.
    const auto out = settleCheckout(w.services, settlementFor(m, payment(PaymentMode::Cash, 100)));
    ASSERT_TRUE(out.ok());
    EXPECT_DOUBLE_EQ(w.scalar("select sfje from fy_sffsb where jylsh= :p", {{":p", out->pzhm}}).toDouble(),
                     100);
    EXPECT_DOUBLE_EQ(w.scalar("select ssje from fy_xhhzb where pzhm= :p", {{":p", out->pzhm}}).toDouble(),
                     100);
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "ljxhje"), 100);
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "kxhje"), 1200);
}

TEST(Checkout, CarryOverOffStillKeepsTheRemainder) {
    TestWorld w(true);
    // With carry-over off, the stored remainder of 30 earns no points.
    w.session.carryOver = "否";
    w.db.exec("update fy_khkhb set bcyjedh=30 where fykh='8001'");
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "面部护理");
    // 99 + 30 = 129 leaves 29 as the new remainder, but 99 alone earns no point.
    ASSERT_TRUE(settleCheckout(w.services, settlementFor(m, payment(PaymentMode::Cash, 99))).ok());
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "fyjf"), 0);
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "bcyjedh"), 29);

    // A money per point that cannot divide (kept from old data) refuses the checkout rather than
    // silently awarding nothing.
    w.session.moneyPerPoint = 0.5;
    addGoods(w, m, "面部护理");
    const Snapshot before(w);
    const auto refused = settleCheckout(w.services, settlementFor(m, payment(PaymentMode::Cash, 500)));
    EXPECT_TRUE(refused.message().startsWith("积分设置有误：每消费0.5元积1分"))
        << refused.message().toStdString();
    EXPECT_EQ(Snapshot(w), before);
}

TEST(Checkout, ConsumptionToCashTurnsWholeThresholdsIntoBalance) {
    TestWorld w(true);
    const ItemMember m = itemMember(w, "8003");
    // The running total of 2000 plus this checkout's 350 makes 2350.
    w.db.exec("update fy_khkhb set ljxhje=2000 where fykh='8003'");
    addGoods(w, m, "面部护理");
    ASSERT_TRUE(settleCheckout(w.services, settlementFor(m, payment(PaymentMode::Cash, 350))).ok());
    EXPECT_DOUBLE_EQ(cardValue(w, "8003", "ljxhje"), 350);
    // Two thresholds of 1000 at 50 each add 100 to the balance; the running total keeps only the
    // 350 left over.
    EXPECT_DOUBLE_EQ(cardValue(w, "8003", "kxhje"), 2100);
    const Row z = w.db.row("select * from fy_zdzjeb where fykh='8003'").value();
    // The conversion row keeps the total before conversion, the cash given, and what remains.
    EXPECT_DOUBLE_EQ(z.value("ljxhje").toDouble(), 2350);
    EXPECT_DOUBLE_EQ(z.value("zhje").toDouble(), 100);
    EXPECT_DOUBLE_EQ(z.value("yxje").toDouble(), 350);
    EXPECT_EQ(z.value("yhfs").toString(), "消费满千返五十");

    // Under the threshold, or below zero after reversals: nothing converts.
    w.db.exec("update fy_khkhb set ljxhje=-5000 where fykh='8003'");
    addGoods(w, m, "面部护理");
    ASSERT_TRUE(settleCheckout(w.services, settlementFor(m, payment(PaymentMode::Cash, 100))).ok());
    EXPECT_EQ(w.count("fy_zdzjeb"), 1);
    EXPECT_DOUBLE_EQ(cardValue(w, "8003", "kxhje"), 2100);
    // −5000 + 100 = −4900 is still negative, so no second conversion row is written.
    EXPECT_DOUBLE_EQ(cardValue(w, "8003", "ljxhje"), -4900);

    // A threshold that rounds to nothing is skipped, not divided by.
    w.db.exec("update fy_yhfsszb set ljxhje=0.4 where yhmc='消费满千返五十'");
    w.db.exec("update fy_khkhb set ljxhje=0 where fykh='8003'");
    addGoods(w, m, "面部护理");
    ASSERT_TRUE(settleCheckout(w.services, settlementFor(m, payment(PaymentMode::Cash, 100))).ok());
    // Still one conversion row, because the 0.4 threshold is skipped.
    EXPECT_EQ(w.count("fy_zdzjeb"), 1);
}

TEST(Checkout, TheWalkInCardKeepsNoBalanceOrPoints) {
    TestWorld w(true);
    const ItemMember m = itemMember(w, "0000");
    addGoods(w, m, "面部护理");
    ASSERT_TRUE(settleCheckout(w.services, settlementFor(m, payment(PaymentMode::Cash, 300))).ok());
    addGoods(w, m, "保湿面霜");
    ASSERT_TRUE(settleCheckout(w.services, settlementFor(m, payment(PaymentMode::Voucher, 180))).ok());
    for (const char* c : {"kxhje", "fyjf", "fyzjf", "ckje"})
        EXPECT_DOUBLE_EQ(cardValue(w, "0000", c), 0) << c;
    // Card 0000 keeps no balance or points here; only its running total grows, 300 + 180 = 480.
    EXPECT_DOUBLE_EQ(cardValue(w, "0000", "ljxhje"), 480);
    // Both summaries record zero points and zero balances before and after.
    EXPECT_EQ(w.count("fy_xhhzb", "fykh='0000' and sdjf=0 and yye=0 and xye=0"), 2);
}

TEST(Checkout, FinishesTheAppointmentAndAReversalLeavesItOpen) {
    TestWorld w(true);
    w.db.exec("insert into x_yyb(djh,khkh,khmc,sfjs) values('YY24030500100001','8001','张三','否')");
    // The request carries the same appointment number as the session.
    w.session.currentAppointment = "YY24030500100001";
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "面部护理");
    SettlementRequest r = settlementFor(m, payment(PaymentMode::Cash, 108.8));
    r.appointment = w.session.currentAppointment;
    ASSERT_TRUE(settleCheckout(w.services, r).ok());
    // Checkout marks the appointment finished and clears the session's current appointment.
    EXPECT_EQ(w.scalar("select sfjs from x_yyb").toString(), "是");
    EXPECT_TRUE(w.session.currentAppointment.isEmpty());

    // The appointment is put back in the session so the reversal has one to reopen.
    w.session.currentAppointment = r.appointment;
    addGoods(w, m, "面部护理", "1", LineKind::Reversal);
    ASSERT_TRUE(settleReversal(w.services, r).ok());
    // The reversal sets the finished flag back and clears the session again.
    EXPECT_EQ(w.scalar("select sfjs from x_yyb").toString(), "否");
    EXPECT_TRUE(w.session.currentAppointment.isEmpty());
}

TEST(Checkout, AFailureAtTheLastStatementLeavesEveryTableAsItWas) {
    TestWorld w(true);
    w.db.exec("insert into x_yyb(djh,khkh,khmc,sfjs) values('YY24030500100001','8003','王五','否')");
    // 990 on the running total puts this checkout past the conversion threshold, so a conversion
    // row is among the writes that must roll back.
    w.db.exec("update fy_khkhb set ljxhje=990 where fykh='8003'");
    const ItemMember m = itemMember(w, "8003");
    addGoods(w, m, "保湿面霜", "2");
    addGoods(w, m, "面部护理");
    const Snapshot before(w, "8003");
    // The item list is emptied last; make that fail.
    w.refuseWrites("fy_xhmxlsb", "delete");
    // The stored-value due is taken from the list's own total.
    SettlementRequest r = settlementFor(m, payment(PaymentMode::StoredValue, itemTotal(w.db).value()));
    r.appointment = "YY24030500100001";
    w.session.currentAppointment = r.appointment;
    const auto out = settleCheckout(w.services, r);
    ASSERT_FALSE(out.ok());
    // The failing write's error text comes back in the message.
    EXPECT_TRUE(out.message().contains("disk full"));
    // Tables, card, stock and appointment are all as before, the list still holds both lines, and
    // the session keeps its appointment: the settlement is all or nothing.
    EXPECT_EQ(Snapshot(w, "8003"), before);
    EXPECT_EQ(w.count("fy_xhmxlsb"), 2);
    EXPECT_EQ(w.session.currentAppointment, r.appointment);

    w.allowWrites("fy_xhmxlsb", "delete");
    const auto again = settleCheckout(w.services, r);
    ASSERT_TRUE(again.ok()) << again.message().toStdString();
    // The failed attempt used up no voucher number; the retry gets the first one and writes the
    // conversion row.
    EXPECT_EQ(again->pzhm, "XH2403050010001");
    EXPECT_EQ(w.count("fy_zdzjeb"), 1);
}

TEST(Checkout, ASecondProgramRunChecksOutAgain) {
    TestWorld w(true);
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "面部护理");
    ASSERT_TRUE(settleCheckout(w.services, settlementFor(m, payment(PaymentMode::Cash, 108.8))).ok());

    // The next start opens the same file; the item list starts afresh with the connection.
    w.db.close();
    QString error;
    // Reopening goes through the same open path as a program start.
    ASSERT_TRUE(openStore(w.db, w.home(), w.settings, w.clock, &error)) << error.toStdString();
    addGoods(w, m, "保湿面霜");
    const auto second = settleCheckout(w.services, settlementFor(m, payment(PaymentMode::Cash, 171)));
    ASSERT_TRUE(second.ok()) << second.message().toStdString();
    EXPECT_EQ(w.count("fy_xhmxb"), 2);
    // Lines from both runs sit in the detail table, the second run's under its own voucher number.
    EXPECT_EQ(w.count("fy_xhmxb", "pzhm= :p and spmc='保湿面霜'", {{":p", second->pzhm}}), 1);
}

TEST(Reversal, PutsBalancePointsAndStockBack) {
    TestWorld w(true);
    // The card starts with balance 20, remainder 16, 5 points and a running total of 500.
    w.db.exec("update fy_khkhb set kxhje=20, bcyjedh=16, fyjf=5, fyzjf=5, ljxhje=500 where fykh='8001'");
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "保湿面霜", "1", LineKind::Reversal);
    // An amount typed on the combined page, all of it back onto the card.
    const auto out = settleReversal(w.services, settlementFor(m, combined(0, 185.5, 0, 0), "错录"));
    ASSERT_TRUE(out.ok()) << out.message().toStdString();
    // 20 + 185.5 = 205.5. −186 plus the remainder of 16 gives −170, so one point comes off and −70
    // remains, as in the points table.
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "kxhje"), 205.5);
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "fyjf"), 4);
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "fyzjf"), 4);
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "bcyjedh"), -70);
    // 500 − 185.5 = 314.5, and one unit goes back to stock, 20 to 21.
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "ljxhje"), 314.5);
    EXPECT_DOUBLE_EQ(stockOf(w, "保湿面霜"), 21);

    const Row sum = w.db.row("select * from fy_xhhzb where pzhm= :p", {{":p", out->pzhm}}).value();
    // A reversal's summary amounts are negative, while the balance before and after stay positive.
    EXPECT_DOUBLE_EQ(sum.value("ysje").toDouble(), -185.5);
    EXPECT_DOUBLE_EQ(sum.value("ckje").toDouble(), -185.5);
    EXPECT_DOUBLE_EQ(sum.value("yye").toDouble(), 20);
    EXPECT_DOUBLE_EQ(sum.value("xye").toDouble(), 205.5);
    EXPECT_DOUBLE_EQ(sum.value("sdjf").toDouble(), -1);
    EXPECT_EQ(sum.value("bzsm").toString(), "错录");
    EXPECT_TRUE(isReversalRow(sum));
    const Row line = w.db.row("select * from fy_xhmxb where pzhm= :p", {{":p", out->pzhm}}).value();
    // The line is stored negated: quantity −1, total −171 (180 × 0.95) and cost −90, while the
    // unit price stays positive.
    EXPECT_DOUBLE_EQ(line.value("sl").toDouble(), -1);
    EXPECT_DOUBLE_EQ(line.value("hjje").toDouble(), -171);
    EXPECT_DOUBLE_EQ(line.value("cbje").toDouble(), -90);
    EXPECT_DOUBLE_EQ(line.value("zhdj").toDouble(), 171);
    EXPECT_DOUBLE_EQ(w.scalar("select czkxhje from fy_sffsb where jylsh= :p", {{":p", out->pzhm}}).toDouble(),
                     -185.5);
    // The reversal empties the item list too.
    EXPECT_EQ(w.count("fy_xhmxlsb"), 0);
}

TEST(Reversal, CashReversalNegatesEveryAmountAndNeedsNoBalance) {
    TestWorld w(true);
    w.session.carryOver = "否";
    w.db.exec("update fy_khkhb set kxhje=0 where fykh='8002'");
    const ItemMember m = itemMember(w, "8002");
    addGoods(w, m, "保湿面霜", "1", LineKind::Reversal);
    // A cash reversal refunds in cash, so the card's balance of 0 is neither needed nor changed.
    // Its amounts are stored negated, and with carry off, −100 at 100 a point takes one point off.
    const auto out = settleReversal(w.services, settlementFor(m, payment(PaymentMode::Cash, 100)));
    ASSERT_TRUE(out.ok()) << out.message().toStdString();
    const Row pay = w.db.row("select * from fy_sffsb where jylsh= :p", {{":p", out->pzhm}}).value();
    EXPECT_DOUBLE_EQ(pay.value("sfje").toDouble(), -100);
    EXPECT_DOUBLE_EQ(pay.value("xsje").toDouble(), -100);
    const Row sum = w.db.row("select * from fy_xhhzb where pzhm= :p", {{":p", out->pzhm}}).value();
    EXPECT_DOUBLE_EQ(sum.value("ssje").toDouble(), -100);
    EXPECT_DOUBLE_EQ(sum.value("xsje").toDouble(), -100);
    EXPECT_DOUBLE_EQ(sum.value("xye").toDouble(), 0);
    EXPECT_DOUBLE_EQ(cardValue(w, "8002", "kxhje"), 0);
    EXPECT_DOUBLE_EQ(cardValue(w, "8002", "fyjf"), -1);
    EXPECT_DOUBLE_EQ(stockOf(w, "保湿面霜"), 21);

    // The walk-in card ends at zero after a reversal too.
    const ItemMember walkIn = itemMember(w, "0000");
    addGoods(w, walkIn, "面部护理", "1", LineKind::Reversal);
    ASSERT_TRUE(
        settleReversal(w.services, settlementFor(walkIn, payment(PaymentMode::StoredValue, 128))).ok());
    // The stored-value reversal for card 0000 also leaves its balance at zero.
    EXPECT_DOUBLE_EQ(cardValue(w, "0000", "kxhje"), 0);
}

// 焕颜精华液 at 185.5 for a level with products at 0.95: the line is 176.225, the card pays 176.22.
TEST(Checkout, ADiscountTotalWithFractionsOfACentIsChargedToTheCentAndReversedSo) {
    TestWorld w(true);
    w.db.exec("insert into fy_spmcszb(sslb,spmc,pyzjh,spdw,xsdj,jhdj,spsl,sfcykc,spbh) "
              "values('产品类','焕颜精华液','hyjhy','瓶',185.5,60,10,'是','CP185')");
    const ItemMember m = itemMember(w, "8001");
    addGoods(w, m, "焕颜精华液");
    // The list total is rounded to the cent, 176.22, while the detail line keeps 176.225.
    ASSERT_DOUBLE_EQ(itemTotal(w.db).value(), 176.22);
    const auto out = settleCheckout(w.services, settlementFor(m, payment(PaymentMode::StoredValue, 176.22)));
    ASSERT_TRUE(out.ok()) << out.message().toStdString();
    const Params key{{":p", out->pzhm}};
    EXPECT_DOUBLE_EQ(w.scalar("select hjje from fy_xhmxb where pzhm= :p", key).toDouble(), 176.225);
    const Row sum = w.db.row("select * from fy_xhhzb where pzhm= :p", key).value();
    EXPECT_DOUBLE_EQ(sum.value("ysje").toDouble(), 176.22);
    EXPECT_DOUBLE_EQ(sum.value("ckje").toDouble(), 176.22);
    EXPECT_TRUE(moneyEqual(sum.value("yye").toDouble() - sum.value("xye").toDouble(), 176.22));
    EXPECT_DOUBLE_EQ(w.scalar("select sfje from fy_sffsb where jylsh= :p", key).toDouble(), 176.22);
    EXPECT_TRUE(moneyEqual(cardValue(w, "8001", "kxhje"), 1200 - 176.22));
    EXPECT_TRUE(moneyEqual(cardValue(w, "8001", "ljxhje"), 176.22));
    EXPECT_DOUBLE_EQ(cardValue(w, "8001", "fyjf"), 1); // round(176.22) = 176 at 100 a point

    addGoods(w, m, "焕颜精华液", "1", LineKind::Reversal);
    // Reversing the same 176.22 puts the card back to 1200 and the running total back to zero.
    const auto back = settleReversal(w.services, settlementFor(m, payment(PaymentMode::StoredValue, 176.22)));
    ASSERT_TRUE(back.ok()) << back.message().toStdString();
    EXPECT_TRUE(moneyEqual(cardValue(w, "8001", "kxhje"), 1200));
    EXPECT_TRUE(moneyIsZero(cardValue(w, "8001", "ljxhje")));
    EXPECT_DOUBLE_EQ(w.scalar("select ysje from fy_xhhzb where pzhm= :p", {{":p", back->pzhm}}).toDouble(),
                     -176.22);
}
