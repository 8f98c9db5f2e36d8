/*
 * Checks the statements that build consumption statistics from checkout lines: the member ranking,
 * the filtered line list and the per-employee totals. Each test builds a ConsumptionFilter with
 * period(), gets a statement and its optional totals, and runs the list through rows() in a
 * QueryModel. Totals are read separately with readTotals(). rankingReadFor() picks between two
 * query plans, and both plans must return identical rows.
 */
#include "statistics/consumption_stats_ops.h"

#include "core/rows_model.h"
#include "support/test_world.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

// An empty from or to leaves that end of the period open. The silver case below spans all dates
// this way.
ConsumptionFilter period(const QString& fydj, const QString& from, const QString& to) {
    ConsumptionFilter f;
    f.fydj = fydj;
    f.from = from;
    f.to = to;
    return f;
}

// Lines of a few checkouts: a member whose level changed during the period, a reversal, a count
// consumption, a walk-in sale and lines without an employee.
struct ConsumptionLines : ::testing::Test {
    TestWorld w;
    // Only XH6 falls outside the March period. Within March, card 8001 sums to amount
    // 100+60−30=130 and quantity 1+2−1=2. Walk-in 0000 has amount 90 and quantity 3. 8002 has only
    // one count use, with amount 0.
    void SetUp() override {
        line("XH1", "8001", "张三", "银卡", "面部护理", "mbhl", 1, 0, 100, "小美", "2024-03-01");
        line("XH2", "8001", "张三", "金卡", "洗发水", "xfs", 2, 0, 60, "", "2024-03-05");
        line("XH3", "8001", "张三", "金卡", "洗发水", "xfs", -1, 0, -30, "", "2024-03-05");     // reversal
        line("XH4", "8002", "李四", "金卡", "面部护理", "mbhl", 1, 1, 0, "小丽", "2024-03-05"); // count use
        line("XH5", "0000", "散客", "无卡客户", "修眉", "xm", 3, 0, 90, "小美", "2024-03-05");  // walk-in
        line("XH6", "8003", "王五", "银卡", "修眉", "xm", 1, 0, 30, "小丽", "2024-02-01");
    }
    // Binds every value by name. Columns the insert omits take the table defaults.
    void line(const char* pzhm, const char* fykh, const char* fyxm, const char* fydj, const char* spmc,
              const char* pyzjh, double sl, double xhcs, double hjje, const char* ygxm, const char* drq) {
        w.db.exec(
            "insert into fy_xhmxb(pzhm,fykh,fyxm,fydj,spmc,pyzjh,sl,xhcs,hjje,ygxm,drq) values(:p,:k,:n,:d,"
            ":s,:y,:sl,:x,:h,:g,:r)",
            {{":p", pzhm},
             {":k", fykh},
             {":n", fyxm},
             {":d", fydj},
             {":s", spmc},
             {":y", pyzjh},
             {":sl", sl},
             {":x", xhcs},
             {":h", hjje},
             {":g", ygxm},
             {":r", drq}});
    }
    // Runs the paged form of the list. The tester in Fatal mode aborts the test on any breach of
    // the item-model contract while rows load.
    QList<Row> rows(const ListStatement& list) {
        QueryModel model(w.db, {});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        const auto n = model.setQuery(list.paged());
        EXPECT_TRUE(n.ok()) << n.message().toStdString();
        QList<Row> out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.rowAt(r);
        return out;
    }
};

// With amount, 8001 (130) ranks above 0000 (90) and 8002 (0). With quantity, 0000 leads with 3.
// With count, 8002 leads with its single use.
TEST_F(ConsumptionLines, TheRankingGroupsByCardWithItsLatestLevelAndOrdersByTheChoice) {
    const ConsumptionFilter march = period({}, "2024-03-01", "2024-03-05");
    const auto amount = rankingQuery(march, RankingOrder::Amount);
    ASSERT_TRUE(amount.ok());
    const QList<Row> ranked = rows(amount->list);
    ASSERT_EQ(ranked.size(), 3); // 8001 once although its level changed
    EXPECT_EQ(ranked[0].value("fykh").toString(), "8001");
    // The latest level wins: 金卡 on 03-05, not 银卡 on 03-01.
    EXPECT_EQ(ranked[0].value("fydj").toString(), "金卡");
    EXPECT_DOUBLE_EQ(ranked[0].value("zhjje").toDouble(), 130);
    EXPECT_DOUBLE_EQ(ranked[0].value("zsl").toDouble(), 2);
    EXPECT_EQ(ranked[1].value("fykh").toString(), "0000");
    EXPECT_EQ(ranked[2].value("fykh").toString(), "8002");

    const auto quantity = rankingQuery(march, RankingOrder::Quantity);
    EXPECT_EQ(rows(quantity->list)[0].value("fykh").toString(), "0000");
    const auto count = rankingQuery(march, RankingOrder::Count);
    EXPECT_EQ(rows(count->list)[0].value("fykh").toString(), "8002");

    // A level prefix ranks the members whose lines carry a level beginning with it.
    const auto silver = rankingQuery(period("银", "", ""), RankingOrder::Amount);
    // Only the 银卡 lines count, over all dates: 8001 gets just XH1 (100) and 8003 gets XH6 (30).
    const QList<Row> silverRows = rows(silver->list);
    ASSERT_EQ(silverRows.size(), 2);
    EXPECT_EQ(silverRows[0].value("fykh").toString(), "8001");
    EXPECT_DOUBLE_EQ(silverRows[0].value("zhjje").toDouble(), 100);
    // The totals cover the filtered lines, 100+30=130.
    const auto totals = readTotals(w.db, *silver->totals);
    ASSERT_TRUE(totals.ok());
    EXPECT_DOUBLE_EQ(totals->value("zhjje"), 130);
}

// Reading the card totals in card order is only a different plan: the same ranking either way. It
// is chosen for a period spanning a third or more of the days on record (here 2024-02-01 to
// 2024-03-05, 34 days).
TEST_F(ConsumptionLines, TheRankingReadsByCardForALongPeriodAndRanksTheSameEitherWay) {
    // A third of the 34 days is about 11.3. Twenty days (02-01..02-20, or 02-15 to the last day on
    // record) is enough for ByCard. Five days, or 10 days after clipping to the record, is not.
    const struct {
        const char* from;
        const char* to;
        RankingRead read;
    } cases[] = {
        {"2024-03-01", "2024-03-05", RankingRead::ByDay}, // 5 days
        {"2024-02-01", "2024-02-20", RankingRead::ByCard},
        {"", "", RankingRead::ByCard},
        {"2023-01-01", "2024-02-10", RankingRead::ByDay}, // 10 of its days on record
        {"2024-02-15", "", RankingRead::ByCard},
        {"2025-01-01", "2025-12-31", RankingRead::ByDay}, // none on record
    };
    for (const auto& c : cases) {
        const ConsumptionFilter f = period({}, c.from, c.to);
        // On Postgres the choice is always ByDay.
        EXPECT_EQ(rankingReadFor(w.db, f), w.onPostgres() ? RankingRead::ByDay : c.read)
            << c.from << " " << c.to;
        const QList<Row> byDay = rows(rankingQuery(f, RankingOrder::Amount, RankingRead::ByDay)->list);
        const QList<Row> byCard = rows(rankingQuery(f, RankingOrder::Amount, RankingRead::ByCard)->list);
        EXPECT_EQ(byDay, byCard) << c.from << " " << c.to;
    }
}

TEST_F(ConsumptionLines, LinesAndEmployeeTotalsFollowTheirFilters) {
    ConsumptionFilter f = period({}, "2024-03-05", "2024-03-05");
    // The goods filter matches the pyzjh prefix, so only the two xfs lines of 03-05 remain:
    // 60−30=30, with no count use.
    f.goods = "xf";
    const auto lines = consumptionLinesQuery(f);
    ASSERT_TRUE(lines.ok());
    EXPECT_EQ(rows(lines->list).size(), 2);
    const auto t = readTotals(w.db, *lines->totals);
    EXPECT_DOUBLE_EQ(t->value("hjje"), 30);
    EXPECT_DOUBLE_EQ(t->value("xhcs"), 0);

    // Over March, 小美 has 100+90=190 and 小丽 has one count use. Columns expr1001 and expr1002 hold
    // amount and count.
    const auto staff = employeeServiceQuery(period({}, "2024-03-01", "2024-03-05"));
    const QList<Row> served = rows(staff->list);
    ASSERT_EQ(served.size(), 2); // lines without an employee are left out
    EXPECT_EQ(served[0].value("ygxm").toString(), "小丽");
    EXPECT_DOUBLE_EQ(served[0].value("expr1002").toDouble(), 1);
    EXPECT_EQ(served[1].value("ygxm").toString(), "小美");
    EXPECT_DOUBLE_EQ(served[1].value("expr1001").toDouble(), 190);

    // A malformed date fails the statement build rather than producing an empty list.
    EXPECT_FALSE(consumptionLinesQuery(period({}, "2024-3-32", "")).ok());
}

} // namespace
