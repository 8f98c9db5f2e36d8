/*
 * Checks the deposit statistics. depositStatsQuery's list and totals are read for a set of
 * filters. Then the TFormfycztj window is queried, shown as a report, exported, and queried again
 * to an empty result. The window test depends on the order of its steps: the report and the export
 * use the first query's rows, and the last query must replace both those rows and their totals.
 */
#include "core/query_page.h"
#include "statistics/recharge_stats_ops.h"
#include "statistics/recharge_stats_window.h"

#include "core/date_picker.h"
#include "core/money.h"
#include "support/deposits_fixture.h"
#include "support/stats_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace stats_test;

namespace {

using DepositStats = DepositsFixture;

// Each case pairs a filter with the expected cards and paid amounts in list order, and with the
// sums of paid (ckje) and creditable (kxhje) amounts. The credited sum exceeds the paid one where
// a deposit credits more than was paid, for example 1119 - 1099 = 20 for card 8001.
TEST_F(DepositStats, ListsDepositsByCardAndEntryWithThePaidAndCreditedSums) {
    struct Case {
        const char* name;
        DepositFilter filter;
        QStringList deposits; // card and amount paid, in list order
        double paid, credited;
    };
    // Dates may be typed without leading zeros, as in 2024-3-1. A card filter of 9 matches nothing
    // and must give zero sums, not a failure.
    const QList<Case> cases = {
        {"today, every card", {"", "", "2024-03-05", "2024-03-05"}, {"8001 100", "8002 500"}, 600, 620},
        {"a card over every date", {"8001", "", "", ""}, {"8001 100", "8001 999"}, 1099, 1119},
        {"name prefix and a period", {"", "王", "2024-3-1", "2024-3-5"}, {"8003 650"}, 650, 650},
        {"nothing matches", {"9", "", "", ""}, {}, 0, 0},
    };
    for (const Case& k : cases) {
        const auto q = depositStatsQuery(k.filter);
        ASSERT_TRUE(q.ok()) << k.name;
        const QStringList cards = listed(w.db, q->list, "fykh");
        const QStringList paid = listed(w.db, q->list, "ckje");
        QStringList deposits;
        // Cards and paid amounts come from two separate reads and are paired by index, so both
        // must come back in the same order.
        for (int i = 0; i < cards.size(); ++i)
            deposits << cards[i] + " " + paid[i];
        EXPECT_EQ(deposits, k.deposits) << k.name;
        const Totals t = figures(w.db, *q->totals);
        EXPECT_TRUE(moneyEqual(t.value("ckje"), k.paid)) << k.name;
        EXPECT_TRUE(moneyEqual(t.value("kxhje"), k.credited)) << k.name;
    }
}

TEST_F(DepositStats, TheWindowShowsTheRechargeAtItsRatioAndItsReportAndExport) {
    TFormfycztj window(w.services);
    EXPECT_EQ(window.windowTitle(), "会员充值查询统计");
    auto* model = window.page()->grid()->model();
    EXPECT_EQ(heads(model),
              QStringList({"序号", "会员卡号", "会员姓名", "手机号码", "优惠方式", "会员等级", "交费日期",
                           "充值前余额", "交费金额", "可消费金额", "充值后余额", "操作员", "备注说明"}));
    // Column 8 is the amount paid and column 9 the amount that can be spent. 8001 paid 100 and may
    // spend 120, so the 620 total is 120 + 500.
    window.page()->button("查询")->click();
    EXPECT_EQ(columnTexts(model, 1), QStringList({"8001", "8002"}));
    EXPECT_EQ(columnTexts(model, 8), QStringList({"100", "500"}));
    EXPECT_EQ(columnTexts(model, 9), QStringList({"120", "500"}));
    // The grid shows the deposit date with its time, while the report shows it without.
    EXPECT_EQ(columnTexts(model, 6)[1], "2024-03-05 00:00:00");
    EXPECT_EQ(window.page()->totalLabel("ckje")->text(), "交费金额合计：600");
    EXPECT_EQ(window.page()->totalLabel("kxhje")->text(), "可消费金额合计：620");
    EXPECT_TRUE(w.prompt.shown.isEmpty());
    screenshot(window, "recharge_stats");

    // The report is shown once, in portrait. The two figures after 合计栏： are the paid and
    // creditable totals, written to two decimals.
    window.page()->button("报表")->click();
    ASSERT_EQ(w.reports.shown.size(), 1);
    EXPECT_EQ(w.reports.shown[0].document.orientation, QPageLayout::Portrait);
    const QStringList texts = w.reports.texts(0);
    EXPECT_EQ(texts.first(), "会员充值统计报表");
    const int sum = texts.indexOf("合计栏：");
    ASSERT_GE(sum, 0);
    EXPECT_EQ(texts.mid(sum + 1, 2), QStringList({"600.00", "620.00"}));
    EXPECT_TRUE(texts.contains("2024-03-05")); // the deposit date without its time

    RecordingWriter writer;
    window.page()->writer = &writer;
    w.prompt.files << QDir(w.home()).filePath("deposits");
    window.page()->button("导出Excel")->click();
    // The export leaves out the grid's 序号 column, so every column shifts one to the left. The paid
    // amount, grid column 8, is export column 7.
    EXPECT_EQ(writer.titles.first(), "会员卡号");
    ASSERT_EQ(writer.rows.size(), 2);
    EXPECT_EQ(writer.rows[0][7], "100");

    // The next query finds nothing: zeros, not the figures above, and the window's own message.
    window.card()->setText("8003");
    // 8003's only deposit falls outside the dates still set in the window, so this query finds
    // nothing.
    window.page()->button("查询")->click();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(window.page()->totalLabel("ckje")->text(), "交费金额合计：0");
    EXPECT_EQ(window.page()->totalLabel("kxhje")->text(), "可消费金额合计：0");
    EXPECT_EQ(w.prompt.last(), "没有您需要查询的记录！");
}

} // namespace
