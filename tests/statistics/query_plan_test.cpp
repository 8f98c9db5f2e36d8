#include "statistics/consumption_stats_ops.h"
#include "statistics/conversion_ops.h"
#include "statistics/exchange_stats_ops.h"
#include "statistics/goods_stats_ops.h"
#include "statistics/member_stats_ops.h"
#include "statistics/recharge_stats_ops.h"
#include "statistics/shift_ops.h"
#include "statistics/stock_stats_ops.h"

#include "support/one_store_skip.h"
#include "support/query_plan.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

ConsumptionFilter consumption(const QString& from, const QString& to, const QString& fykh = {},
                              const QString& goods = {}, const QString& ygxm = {}) {
    ConsumptionFilter f;
    f.from = from;
    f.to = to;
    f.fykh = fykh;
    f.goods = goods;
    f.ygxm = ygxm;
    return f;
}

// A period or a card narrows every statistics statement to an index, and every list is read in its
// order along an index: none reads a whole table of members, payments, deposits or consumptions,
// and (on SQLite, which shows it) none sorts their rows to show a page, whatever the shop's size.
TEST(StatisticsQueryPlans, APeriodOrACardNeverScansNorSortsAGrowingTable) {
    TestWorld w(true);
    analyzeOnPostgres(w.db);
    const ShiftFilter day{"2024-03-04", "0:00:00", "2024-03-04", "23:59:59", {}};
    const ShiftFilter dayOfOperator{"2024-03-04", "8:00", "2024-03-05", "18:00", "001"};
    const QList<std::pair<const char*, Outcome<QueryStatements>>> lists{
        {"shift deposits", shiftDepositsQuery(day)},
        {"shift deposits of an operator", shiftDepositsQuery(dayOfOperator)},
        {"checkouts of a period", checkoutSummaryQuery(consumption("2024-02-01", "2024-02-29"))},
        {"checkouts of a card", checkoutSummaryQuery(consumption("", "", "8001"))},
        {"lines of a period", consumptionLinesQuery(consumption("2024-02-01", "2024-02-29"))},
        {"lines of a card", consumptionLinesQuery(consumption("", "", "8001"))},
        {"lines of the year", consumptionLinesQuery(consumption("2023-03-05", "2024-03-05"))},
        {"lines of a goods prefix and period",
         consumptionLinesQuery(consumption("2024-02-01", "", "", "mb"))},
        {"ranking by amount", rankingQuery(consumption("2023-03-05", "2024-03-05"), RankingOrder::Amount)},
        {"ranking by uses", rankingQuery(consumption("2024-02-01", "2024-02-29"), RankingOrder::Count)},
        {"ranking of a year by card",
         rankingQuery(consumption("2023-03-05", "2024-03-05"), RankingOrder::Amount, RankingRead::ByCard)},
        {"employee services", employeeServiceQuery(consumption("2024-02-01", "2024-02-29"))},
        {"employee services of one",
         employeeServiceQuery(consumption("2024-02-01", "2024-02-29", "", "", "小"))},
        {"members joined in a period", memberStatsQuery({"", "", "2024-01-01", "2024-03-05", "", ""})},
        {"members by card prefix", memberStatsQuery({"80", "", "", "", "", ""})},
        {"deposits of a period", depositStatsQuery({"", "", "2024-02-01", "2024-02-29"})},
        {"deposits by card prefix", depositStatsQuery({"80", "", "", ""})},
        {"deposit payments of a period", depositPaymentsQuery({"", "", "2024-02-01", "2024-02-29"})},
        {"deposit payments by card prefix", depositPaymentsQuery({"80", "", "", ""})},
        {"goods summary of a period", goodsSummaryQuery({"", "2024-02-01", "2024-02-29", ""})},
        {"goods summary of a goods prefix", goodsSummaryQuery({"mb", "", "", ""})},
        {"goods lines of a period", goodsLinesQuery({"", "2024-02-01", "2024-02-29", ""})},
        {"goods lines of a goods prefix", goodsLinesQuery({"mb", "2024-02-01", "", ""})},
        {"exchanges of a period", exchangeStatsQuery({"", "2024-02-01", "2024-02-29"})},
        {"conversions of a card prefix", conversionQuery(w.db, {"80", "", ""})},
        {"stock movements of a period", stockMovementsQuery(w.db, {"", "", "2024-02-01", "2024-02-29"})},
    };
    QList<std::pair<QString, QList<Sent>>> runs;
    for (const auto& [name, q] : lists) {
        ASSERT_TRUE(q.ok()) << name;
        runs.append({name, statementsOf(q.value(), w.db.dialect())});
    }
    // The figures of the comprehensive statistics, as the window reads them.
    for (const ShiftFilter& f : {day, dayOfOperator}) {
        const auto period = shiftPeriod(f).value();
        runs.append({"shift figures and takings " + f.czy, statementsRunBy(w.db, [&] {
                         ASSERT_TRUE(shiftFigures(w.db, f).ok());
                         ASSERT_TRUE(dailyTakings(w.db, period.from, period.to, f.czy).ok());
                     })});
    }
    for (const auto& [name, sent] : runs) {
        EXPECT_FALSE(sent.isEmpty()) << name.toStdString();
        for (const Sent& s : sent) {
            const QStringList scans = planFaultsIn(w.db, s);
            EXPECT_TRUE(scans.isEmpty()) << name.toStdString() << ": " << s.sql.toStdString() << "\n"
                                         << scans.join("\n").toStdString();
        }
    }
}

// The deposits and the checkouts of a period are counted and totalled from an index alone: fetching
// each row of a month from wherever it lies in the table is what grows with the shop.
TEST(StatisticsQueryPlans, APeriodIsCountedAndTotalledFromAnIndexAlone) {
    TestWorld w(true);
    if (w.db.dialect().kind() != Dialect::Sqlite)
        GTEST_SKIP() << kOneStoreOnly << "plans are read from SQLite";
    const ShiftFilter day{"2024-03-04", "0:00:00", "2024-03-04", "23:59:59", {}};
    const ShiftFilter shiftOfOperator{"2024-03-04", "8:00", "2024-03-05", "18:00", "001"};
    const QList<std::pair<const char*, Outcome<QueryStatements>>> lists{
        {"shift deposits", shiftDepositsQuery(day)},
        {"shift deposits of an operator", shiftDepositsQuery(shiftOfOperator)},
        {"deposits of a period", depositStatsQuery({"", "", "2024-02-01", "2024-02-29"})},
        {"checkouts of a period", checkoutSummaryQuery(consumption("2024-02-01", "2024-02-29"))},
    };
    for (const auto& [name, q] : lists) {
        ASSERT_TRUE(q.ok()) << name;
        for (const Sent& s : countAndTotalsOf(q.value())) {
            const QStringList fetches = rowFetchesIn(w.db, s);
            EXPECT_TRUE(fetches.isEmpty()) << name << ": " << s.sql.toStdString() << "\n"
                                           << fetches.join("\n").toStdString();
        }
    }
}

// The check itself: a statement that reads a whole growing table or sorts its rows is caught; a
// list read along the index of its order is not.
TEST(StatisticsQueryPlans, AFullScanOrASortIsCaught) {
    TestWorld w(true);
    if (w.db.dialect().kind() != Dialect::Sqlite)
        GTEST_SKIP() << kOneStoreOnly << "plans are read from SQLite";
    const Params month{{":a", QDate(2024, 2, 1)}, {":b", QDate(2024, 2, 29)}};
    const struct {
        const char* sql;
        Params params;
        const char* along;
        bool caught;
    } cases[] = {
        {"select sum(hjje) from fy_xhmxb where sl > 1", {}, "", true},
        {"select * from fy_czb order by jfsj", {}, "", true},
        {"select * from fy_xhmxb where drq >= :a and drq <= :b order by fykh, drq, iid limit 256", month, "",
         true},
        {"select * from fy_xhmxb indexed by ix_xhmxb_fykh_drq where drq >= :a and drq <= :b "
         "order by fykh, drq, iid limit 256",
         month, "ix_xhmxb_fykh_drq", false},
        // Along the order's index, but not the one the statement names: still a scan.
        {"select * from fy_xhmxb indexed by ix_xhmxb_fykh_drq where drq >= :a order by fykh, drq, iid", month,
         "ix_xhmxb_drq", true},
        {"select * from fy_xhmxb where drq= :a", {{":a", QDate(2024, 3, 5)}}, "", false},
        {"select fykh, sum(hjje) as s from fy_xhmxb where drq= :a group by fykh order by s desc",
         {{":a", QDate(2024, 3, 5)}},
         "",
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!planFaultsIn(w.db, {c.sql, c.params, c.along}).isEmpty(), c.caught) << c.sql;
}

// On PostgreSQL: a statement that reads a whole growing table because no index serves its
// condition is caught, whatever the values; a prefix look-up, a period or a card is served.
TEST(StatisticsQueryPlans, ATableNoIndexServesIsCaughtOnPostgres) {
    TestWorld w(true);
    if (!w.onPostgres()) GTEST_SKIP() << kOneStoreOnly << "SQLite's plans are checked above";
    analyzeOnPostgres(w.db);
    const Params prefix{{":p", QStringLiteral("Ab%")}};
    const struct {
        const char* sql;
        Params params;
        bool caught;
    } cases[] = {
        {"select * from fy_khkhb where email like :p escape '\\'", prefix, true},
        {"select * from fy_czb where bzsm like :p escape '\\'", prefix, true},
        // Forms sent as "ilike", which no index serves.
        {"select * from fy_khkhb where fykh ilike :p", prefix, true},
        {"select * from fy_khkhb where fykh like 'Ab%'", {}, true},
        {"select * from fy_sffsb where upper(fykh) like :p", prefix, true},
        {"select * from fy_khkhb where fykh like :p escape '\\' or pyzjh like :p escape '\\' or "
         "lxdh like :p escape '\\' or cphm like :p escape '\\'",
         prefix, false},
        {"select * from fy_czb where fykh like :p escape '\\'", prefix, false},
        {"select count(*) from fy_xhmxb where spmc like :p escape '\\' or pyzjh like :p escape '\\'", prefix,
         false},
        {"select count(*) from fy_xhmxb where drq >= :a and drq <= :b",
         {{":a", QDate(2024, 2, 1)}, {":b", QDate(2024, 2, 29)}},
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!planFaultsIn(w.db, {c.sql, c.params}).isEmpty(), c.caught)
            << c.sql << "\n"
            << postgresPlan(w.db, {c.sql, c.params}).join("\n").toStdString();
    // The session plans every run of a kept statement for its values.
    EXPECT_EQ(w.db.scalar("show plan_cache_mode").toString(), "force_custom_plan");
}

} // namespace
