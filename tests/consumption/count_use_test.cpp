/*
 * Tests of the count-use flow. addCountUse checks a typed count against the uses left and merges
 * repeat adds of a service into one pending line in fy_xhmxlsb, and pendingCountUses reads that
 * list back. confirmCountUse writes the fy_xhhzb summary and the fy_xhmxb line, lowers kycs and
 * the card's ycs, and empties the working list. The helpers build a CounterMember, read kycs back,
 * and snapshot every shared table, so a test can prove that refusals, discards, failures and
 * previews write nothing. Most tests start from giveUses, so 6, 4 and 10 are the starting counts
 * of their traces.
 */
#include "consumption/count_use_ops.h"

#include <QRegularExpression>

#include "consumption_fixture.h"
#include "core/schema.h"

namespace {

// These are the same identity fields as itemMember, without level factors; the row is unwrapped
// directly, so the card must exist.
CounterMember countMember(TestWorld& w, const QString& fykh) {
    const Row card = w.db.row("select * from fy_khkhb where fykh= :k", {{":k", fykh}}).value();
    return {fykh,
            card.value("fyxm").toString(),
            card.value("fydj").toString(),
            card.value("yhfs").toString(),
            card.value("cphm").toString(),
            card.value("ppxh").toString()};
}

double usesLeft(TestWorld& w, const QString& fykh, const QString& fwmc) {
    return w
        .scalar("select kycs from fy_csxhxmb_bak where fykh= :k and fwmc= :s", {{":k", fykh}, {":s", fwmc}})
        .toDouble();
}

void add(TestWorld& w, const CounterMember& m, const QString& service, const QString& q,
         CountDirection d = CountDirection::Use, const QString& employee = "李四") {
    // The ASSERT returns only from this helper; the defaults add a Use by 李四.
    const auto added = addCountUse(w.services, m, service, q, employee, d);
    ASSERT_TRUE(added.ok()) << added.message().toStdString();
}

// Every row of every shared table (the connection's working lists left out), to show that nothing
// at all was written.
QStringList everything(TestWorld& w) {
    // SQLite's key counters move with the working lists too.
    QStringList scratch{"sqlite_sequence"};
    // Tables marked scratch in the schema are the per-connection working lists, skipped together
    // with SQLite's counters.
    for (const auto& t : schema::tables())
        if (t.scratch) scratch << t.name;
    QStringList out;
    for (const QString& line : dumpTables(w.db))
        if (!scratch.contains(line.section(QRegularExpression("[ :]"), 0, 0))) out << line;
    return out;
}

} // namespace

// A consumption of 3 on a card with 10 uses, then a reversal of 2.
TEST(CountUse, ConsumptionAndReversalMoveTheUsesAtConfirmation) {
    TestWorld w(true);
    giveUses(w);
    const CounterMember m = countMember(w, "8003");
    const double balance = cardValue(w, "8003", "kxhje");
    const double points = cardValue(w, "8003", "fyjf");
    const int payments = w.count("fy_sffsb");

    add(w, m, "面部护理", "1");
    add(w, m, "面部护理", "2", CountDirection::Use, "王芳");
    // Two adds of 面部护理 (1 then 2) make one line of 3 in both sl and xhcs.
    const auto pending = pendingCountUses(w.db);
    ASSERT_TRUE(pending.ok());
    ASSERT_EQ(pending->size(), 1);
    EXPECT_EQ(pending->first().value("sl").toDouble(), 3);
    EXPECT_EQ(pending->first().value("xhcs").toDouble(), 3);
    EXPECT_EQ(pending->first().value("ygxm").toString(), "李四"); // the line keeps its first employee
    // Nothing moves before the confirmation.
    EXPECT_EQ(usesLeft(w, "8003", "面部护理"), 6);
    EXPECT_EQ(cardValue(w, "8003", "ycs"), 10);

    // The remark "护理" passed here is stored as the summary's bzsm.
    const auto used = confirmCountUse(w.services, m, "护理", {}, CountDirection::Use);
    ASSERT_TRUE(used.ok()) << used.message().toStdString();
    EXPECT_TRUE(used->pzhm.startsWith("XH240305001"));
    EXPECT_EQ(used->uses, 3);
    // Only the chosen service moves: 6 - 3 = 3 for 面部护理, while 深层清洁 keeps 4 and ycs goes 10 - 3 =
    // 7.
    EXPECT_EQ(usesLeft(w, "8003", "面部护理"), 3);
    EXPECT_EQ(usesLeft(w, "8003", "深层清洁"), 4);
    EXPECT_EQ(cardValue(w, "8003", "ycs"), 7);
    // A count use takes no money, so the balance, points and payment rows stay as they were.
    EXPECT_EQ(cardValue(w, "8003", "kxhje"), balance);
    EXPECT_EQ(cardValue(w, "8003", "fyjf"), points);
    EXPECT_EQ(w.count("fy_sffsb"), payments);
    // Confirmation empties the working list.
    EXPECT_EQ(w.count("fy_xhmxlsb"), 0);

    const Row summary = w.db.row("select * from fy_xhhzb where pzhm= :p", {{":p", used->pzhm}}).value();
    EXPECT_EQ(summary.value("fkfs").toString(), "次数");
    EXPECT_EQ(summary.value("xhcs").toDouble(), 3);
    // Amounts are 0 and fkfs is "次数" on a count-use summary.
    EXPECT_EQ(summary.value("ysje").toDouble(), 0);
    EXPECT_EQ(summary.value("ssje").toDouble(), 0);
    EXPECT_EQ(summary.value("bzsm").toString(), "护理");
    const Row line = w.db.row("select * from fy_xhmxb where pzhm= :p", {{":p", used->pzhm}}).value();
    EXPECT_EQ(line.value("spmc").toString(), "面部护理");
    EXPECT_EQ(line.value("xhcs").toDouble(), 3);
    EXPECT_EQ(line.value("hjje").toDouble(), 0);
    EXPECT_EQ(line.value("ygtcfs").toString(), "无提成");
    // tsrq is set 720 days after the world's current day.
    EXPECT_EQ(dbDate(line.value("tsrq")), QDate(2024, 3, 5).addDays(720));

    const auto receipt = countUseReceipt(w.services, used->pzhm, "10");
    ASSERT_TRUE(receipt.ok());
    const QStringList texts = layoutReport(receipt.value()).pageTexts(0);
    EXPECT_TRUE(texts.contains("次数消费凭证表"));
    EXPECT_TRUE(texts.contains("NO!" + used->pzhm));
    EXPECT_TRUE(texts.contains("消费次数3"));
    // The receipt's total left equals ycs after the confirmation, 7.
    EXPECT_TRUE(texts.contains("总余次数7"));
    EXPECT_TRUE(texts.contains("日期24-03-05"));

    // A reversal of 2 gets its own voucher, adds 3 + 2 = 5 back to kycs and 7 + 2 = 9 to ycs, and
    // stores -2 on both the summary and the line.
    add(w, m, "面部护理", "2", CountDirection::Reversal);
    const auto reversed = confirmCountUse(w.services, m, {}, {}, CountDirection::Reversal);
    ASSERT_TRUE(reversed.ok()) << reversed.message().toStdString();
    EXPECT_NE(reversed->pzhm, used->pzhm);
    EXPECT_EQ(reversed->uses, -2);
    EXPECT_EQ(usesLeft(w, "8003", "面部护理"), 5);
    EXPECT_EQ(cardValue(w, "8003", "ycs"), 9);
    const Row back = w.db.row("select * from fy_xhhzb where pzhm= :p", {{":p", reversed->pzhm}}).value();
    EXPECT_EQ(back.value("xhcs").toDouble(), -2);
    EXPECT_EQ(back.value("fkfs").toString(), "次数");
    // Its amount due is 0, so the counter draws it as an ordinary row.
    EXPECT_FALSE(isReversalRow(back));
    EXPECT_EQ(w.scalar("select sl from fy_xhmxb where pzhm= :p", {{":p", reversed->pzhm}}).toDouble(), -2);
}

TEST(CountUse, QuantityIsAboveZeroWithAtMostTwoDecimalsWithinTheUsesLeft) {
    TestWorld w(true);
    giveUses(w);
    const CounterMember m = countMember(w, "8003");
    // Every one of these inputs is refused with the same message and field "count" as a Use. The
    // list covers empty, zero, negatives, three decimals, letters, an exponent, a plus sign, a
    // full-width digit, two points and a long digit run. The same text is refused as a Reversal
    // too.
    for (const char* typed :
         {"", "0", "0.00", "-1", "-0.5", "1.005", "abc", "1e3", "+1", "２", "1.2.3", "1234567890123"}) {
        const auto added = addCountUse(w.services, m, "面部护理", typed, {}, CountDirection::Use);
        EXPECT_EQ(added.message(), "消费次数必须大于0，最多两位小数！") << typed;
        EXPECT_EQ(added.field(), "count") << typed;
        const auto back = addCountUse(w.services, m, "面部护理", typed, {}, CountDirection::Reversal);
        EXPECT_FALSE(back.ok()) << typed;
    }
    // No refused input left a line behind.
    EXPECT_EQ(w.count("fy_xhmxlsb"), 0);

    // Part of a use, as part of a use can be bought: each accepted count adds to the line.
    struct Accepted {
        const char* typed;
        double pending; // the line's uses afterwards
    };
    // The pending value accumulates: 0.5, then 0.5 + 0.25 = 0.75, then + 1.1 = 1.85, then + 0.15 =
    // 2.
    const Accepted accepted[] = {{"0.5", 0.5}, {".25", 0.75}, {"1.1", 1.85}, {"0.15", 2}};
    for (const Accepted& a : accepted) {
        add(w, m, "深层清洁", a.typed);
        const QList<Row> lines = pendingCountUses(w.db).value();
        ASSERT_EQ(lines.size(), 1) << a.typed;
        EXPECT_DOUBLE_EQ(lines.first().value("xhcs").toDouble(), a.pending) << a.typed;
    }
    // 4 left, 2 pending: 2.01 is one hundredth too many, 2 is exactly what is left.
    EXPECT_EQ(addCountUse(w.services, m, "深层清洁", "2.01", {}, CountDirection::Use).field(), "count");
    // Now 2 + 2 = 4 are pending, exactly the 4 left, so the confirmation takes 4 and ycs goes 10 -
    // 4 = 6.
    add(w, m, "深层清洁", "2");
    const auto used = confirmCountUse(w.services, m, {}, {}, CountDirection::Use);
    ASSERT_TRUE(used.ok()) << used.message().toStdString();
    EXPECT_DOUBLE_EQ(used->uses, 4);
    // The fractional sums are compared with a tolerance because kycs may not come back as exactly
    // 0.
    EXPECT_NEAR(usesLeft(w, "8003", "深层清洁"), 0, 1e-9);
    EXPECT_DOUBLE_EQ(cardValue(w, "8003", "ycs"), 6);
    // With nothing left, the refusal is the no-uses message rather than the count-format message.
    EXPECT_EQ(addCountUse(w.services, m, "深层清洁", "0.01", {}, CountDirection::Use).message(),
              "没有可用次了！");

    // 6 left: 4 pending leaves room for 2, not 3.
    add(w, m, "面部护理", "4");
    const auto beyond = addCountUse(w.services, m, "面部护理", "3", {}, CountDirection::Use);
    EXPECT_FALSE(beyond.ok());
    EXPECT_EQ(beyond.field(), "count");
    add(w, m, "面部护理", "2");
    // 4 + 2 have reached the 6 left, so even 1 more is refused.
    EXPECT_FALSE(addCountUse(w.services, m, "面部护理", "1", {}, CountDirection::Use).ok());
    // A service the card has no count item for.
    EXPECT_FALSE(addCountUse(w.services, m, "精油按摩", "1", {}, CountDirection::Use).ok());
    // A reversal gives back what the operator says.
    add(w, m, "深层清洁", "9", CountDirection::Reversal);

    // Uses taken at another counter meanwhile: the confirmation refuses and writes nothing.
    w.db.exec("update fy_csxhxmb_bak set kycs=5 where fykh='8003' and fwmc='面部护理'");
    // The snapshot is taken after the outside change, so only writes made by the confirmation
    // would show.
    const QStringList before = everything(w);
    EXPECT_FALSE(confirmCountUse(w.services, m, {}, {}, CountDirection::Use).ok());
    EXPECT_EQ(everything(w), before);
}

TEST(CountUse, WalkInCardRecordsServicesWithoutCountingUses) {
    TestWorld w(true);
    // The walk-in card gets a single use of 面部护理.
    w.db.exec("insert into fy_csxhxmb_bak(jylsh,fykh,fyxm,fwmc,pyzjh,sslb,kycs,bcjf,jfrq) "
              "values('','0000','无卡客户','面部护理','mbhl','服务类',1,0,'2024-03-01')");
    const CounterMember m = countMember(w, "0000");
    const double ycs = cardValue(w, "0000", "ycs");
    // 5 is accepted on the walk-in card although only 1 use is left.
    add(w, m, "面部护理", "5");
    const auto used = confirmCountUse(w.services, m, {}, {}, CountDirection::Use);
    ASSERT_TRUE(used.ok()) << used.message().toStdString();
    // On 0000, kycs and ycs stay unchanged while the summary still records the 5 uses.
    EXPECT_EQ(usesLeft(w, "0000", "面部护理"), 1);
    EXPECT_EQ(cardValue(w, "0000", "ycs"), ycs);
    EXPECT_EQ(w.scalar("select xhcs from fy_xhhzb where pzhm= :p", {{":p", used->pzhm}}).toDouble(), 5);

    // An item with no use left cannot be picked even on the walk-in card.
    w.db.exec("update fy_csxhxmb_bak set kycs=0 where fykh='0000'");
    EXPECT_FALSE(addCountUse(w.services, m, "面部护理", "1", {}, CountDirection::Use).ok());
}

TEST(CountUse, LeavingWithoutConfirmingWritesNothing) {
    TestWorld w(true);
    giveUses(w);
    const CounterMember m = countMember(w, "8003");
    const QStringList before = everything(w);
    add(w, m, "面部护理", "2");
    add(w, m, "深层清洁", "1");
    // The line is removed by its service name, leaving the 面部护理 line alone in the list.
    ASSERT_TRUE(removeCountUse(w.db, "深层清洁").ok());
    EXPECT_EQ(w.count("fy_xhmxlsb"), 1);
    // Discarding clears the working list; the adds and removal before it touched no shared table.
    ASSERT_TRUE(discardCountUses(w.db).ok());
    EXPECT_EQ(everything(w), before);

    // Confirming an empty list closes without writing.
    const auto nothing = confirmCountUse(w.services, m, {}, {}, CountDirection::Use);
    ASSERT_TRUE(nothing.ok());
    // An empty pzhm is how an empty confirmation reports that nothing was written.
    EXPECT_TRUE(nothing->pzhm.isEmpty());
    EXPECT_EQ(everything(w), before);
}

TEST(CountUse, FailureAtTheLastStatementLeavesEveryTableUnchanged) {
    // Both directions are run in a fresh world each. The delete from fy_xhmxlsb, which the test
    // name makes the last statement, is forced to fail, so the summary, kycs, ycs and appointment
    // writes before it must all roll back.
    for (const CountDirection d : {CountDirection::Use, CountDirection::Reversal}) {
        TestWorld w(true);
        giveUses(w);
        const CounterMember m = countMember(w, "8003");
        // The open appointment makes its update part of what must be undone.
        w.db.exec("insert into x_yyb(djh,khkh,khmc,sfjs) values('YY24030500100001','8003','王五','否')");
        w.session.currentAppointment = "YY24030500100001";
        add(w, m, "面部护理", "2", d);
        w.refuseWrites("fy_xhmxlsb", "delete", "boom");
        const QStringList before = everything(w);
        const auto out = confirmCountUse(w.services, m, {}, w.session.currentAppointment, d);
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(everything(w), before);
        // On failure the session keeps its appointment.
        EXPECT_EQ(w.session.currentAppointment, "YY24030500100001");
    }
}

TEST(CountUse, ConsumptionFinishesTheAppointmentAndReversalReopensIt) {
    TestWorld w(true);
    giveUses(w);
    const CounterMember m = countMember(w, "8003");
    w.db.exec("insert into x_yyb(djh,khkh,khmc,sfjs) values('YY24030500100001','8003','王五','否')");
    w.session.currentAppointment = "YY24030500100001";
    add(w, m, "面部护理", "1");
    ASSERT_TRUE(confirmCountUse(w.services, m, {}, w.session.currentAppointment, CountDirection::Use).ok());
    // A Use marks the appointment 是 and clears the session's current appointment.
    EXPECT_EQ(w.scalar("select sfjs from x_yyb").toString(), "是");
    EXPECT_TRUE(w.session.currentAppointment.isEmpty());

    w.session.currentAppointment = "YY24030500100001";
    add(w, m, "面部护理", "1", CountDirection::Reversal);
    ASSERT_TRUE(
        confirmCountUse(w.services, m, {}, w.session.currentAppointment, CountDirection::Reversal).ok());
    // A Reversal sets it back to 否 and also clears the session's current appointment.
    EXPECT_EQ(w.scalar("select sfjs from x_yyb").toString(), "否");
    EXPECT_TRUE(w.session.currentAppointment.isEmpty());
}

TEST(CountUse, PreviewTakesNoNumber) {
    TestWorld w(true);
    giveUses(w);
    const CounterMember m = countMember(w, "8003");
    add(w, m, "面部护理", "3");
    const QStringList before = everything(w);
    // The preview writes nothing, yet its number matches the one the following confirmation takes;
    // its total left is 10 - 3 = 7 before anything moved.
    const auto preview = pendingCountUseReceipt(w.services, m, "10");
    ASSERT_TRUE(preview.ok()) << preview.message().toStdString();
    EXPECT_EQ(everything(w), before);
    const auto used = confirmCountUse(w.services, m, {}, {}, CountDirection::Use);
    ASSERT_TRUE(used.ok());
    const QStringList texts = layoutReport(preview.value()).pageTexts(0);
    EXPECT_TRUE(texts.contains("NO!" + used->pzhm));
    EXPECT_TRUE(texts.contains("总余次数7"));
}
