/*
 * Tests the deposits-by-kind query, which lists a period's deposits grouped by kind and totals the
 * deposited, spendable, card-issue and direct amounts. It is checked both as a query object and
 * through the TFormczcx dialog, which runs the query, shows the totals and exports the list. The
 * plan tests then read the query's statements against each store's planner to check that index use
 * holds.
 */
#include "cards/deposits/deposit_query_ops.h"
#include "cards/deposits/recharge_query_window.h"
#include "core/query_page.h"

#include "core/money.h"
#include "core/rows_model.h"
#include "support/deposits_fixture.h"
#include "support/one_store_skip.h"
#include "support/query_plan.h"
#include "support/stats_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace stats_test;

namespace {

using DepositsByKind = DepositsFixture;

TEST_F(DepositsByKind, CardIssueAndDirectDepositsSplitTheTotalInOneAggregate) {
    // The request is a card number, then the from and to dates; an empty card number covers every
    // card.
    const auto q = depositsByKindQuery({"", "2024-02-24", "2024-03-05"});
    ASSERT_TRUE(q.ok());
    // Grouped by kind, then in entry order.
    EXPECT_EQ(listed(w.db, q->list, "ckbz"), QStringList({"储值卡充值", "办卡充值", "计次充值"}));
    const Totals t = figures(w.db, *q->totals);
    EXPECT_TRUE(moneyEqual(t.value("ckje"), 1250));
    EXPECT_TRUE(moneyEqual(t.value("kxhje"), 1270));
    EXPECT_TRUE(moneyEqual(t.value("bkje"), 500));
    EXPECT_TRUE(moneyEqual(t.value("zjje"), 750));
    // The card-issue and direct parts add back to the whole deposit: 500 + 750 = 1250.
    EXPECT_TRUE(moneyEqual(t.value("bkje") + t.value("zjje"), t.value("ckje")));
}

TEST_F(DepositsByKind, TheDialogQueriesTheLastTenDaysAndShowsZerosForNothing) {
    TFormczcx dialog(w.services);
    EXPECT_EQ(dialog.windowTitle(), "充值查询");
    // The default period ends on the test world's today and starts ten days earlier: 2024-03-05
    // minus 10 days is 2024-02-24, since 2024 is a leap year.
    EXPECT_EQ(dialog.from()->text(), "2024-02-24");
    EXPECT_EQ(dialog.to()->text(), "2024-03-05");
    EXPECT_EQ(heads(dialog.model()),
              QStringList({"序号", "会员卡号", "会员姓名", "优惠方式", "会员等级", "充值金额", "可消费金额",
                           "充值时间", "充值类型", "操作员", "备注说明"}));
    // Before any query has run, each total shows 0.
    EXPECT_EQ(dialog.total("总充值金额")->text(), "0");

    dialog.findChild<QPushButton*>("查询")->click();
    // Column 8 holds the deposit kind, in the same grouped order as the query.
    EXPECT_EQ(columnTexts(dialog.model(), 8), QStringList({"储值卡充值", "办卡充值", "计次充值"}));
    EXPECT_EQ(dialog.total("总充值金额")->text(), "1250");
    EXPECT_EQ(dialog.total("总可消费金额")->text(), "1270");
    EXPECT_EQ(dialog.total("办卡充值金额")->text(), "500");
    EXPECT_EQ(dialog.total("直接充值金额")->text(), "750");
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    screenshot(dialog, "deposit_query", {1000, 460});

    RecordingWriter writer;
    // The recording writer takes the place of file output, and the queued file path answers the
    // save prompt.
    dialog.page()->writer = &writer;
    w.prompt.files << QDir(w.home()).filePath("kinds");
    dialog.findChild<QPushButton*>("导出Excel")->click();
    // The export starts at the card number, so the row-number column is not written.
    EXPECT_EQ(writer.titles.first(), "会员卡号");
    EXPECT_EQ(writer.rows.size(), 3);
    const qsizetype asked = w.prompt.shown.size();

    // Every date of one card; then nothing: zeros and no message.
    dialog.card()->setText("8001");
    // Clearing both dates drops the date limit, so every date of card 8001 counts.
    dialog.from()->clear();
    dialog.to()->clear();
    ASSERT_TRUE(dialog.query());
    EXPECT_EQ(dialog.total("总充值金额")->text(), "1099");
    EXPECT_EQ(dialog.total("办卡充值金额")->text(), "0");
    EXPECT_EQ(dialog.total("直接充值金额")->text(), "1099");
    dialog.card()->setText("%");
    ASSERT_TRUE(dialog.query());
    // A literal % matches no card, so the card text is not treated as a pattern that would match
    // every card.
    EXPECT_EQ(dialog.model()->rowCount(), 0);
    EXPECT_EQ(dialog.total("总充值金额")->text(), "0");
    EXPECT_EQ(dialog.total("直接充值金额")->text(), "0");
    EXPECT_EQ(w.prompt.shown.size(), asked); // an empty result says nothing here

    dialog.to()->setText("2024-02-30");
    // An impossible date makes query() return false, and the message names the text that was
    // typed.
    EXPECT_FALSE(dialog.query());
    EXPECT_EQ(w.prompt.last(), "2024-02-30不是有效的日期！");
}

} // namespace

// The deposits of a period are read along an index, never by scanning every deposit.
TEST(DepositsByKindPlan, NoFullScanOfTheDeposits) {
    TestWorld w(true);
    analyzeOnPostgres(w.db);
    const auto q = depositsByKindQuery({"", "2024-02-01", "2024-02-29"});
    ASSERT_TRUE(q.ok());
    // Each statement is checked in the store's own dialect.
    for (const Sent& s : statementsOf(q.value(), w.db.dialect()))
        EXPECT_TRUE(planFaultsIn(w.db, s).isEmpty()) << s.sql.toStdString();
}

// The count and the totals of a period's deposits are read from an index alone, not by fetching
// every deposit of the period from the table.
TEST(DepositsByKindPlan, APeriodIsCountedAndTotalledFromAnIndexAlone) {
    TestWorld w(true);
    // Only SQLite plans are read here, so other stores skip this test.
    if (w.db.dialect().kind() != Dialect::Sqlite)
        GTEST_SKIP() << kOneStoreOnly << "plans are read from SQLite";
    const auto q = depositsByKindQuery({"", "2024-02-01", "2024-02-29"});
    ASSERT_TRUE(q.ok());
    for (const Sent& s : countAndTotalsOf(q.value()))
        EXPECT_TRUE(rowFetchesIn(w.db, s).isEmpty()) << s.sql.toStdString();
}
