/*
 * Tests the exchange statistics over fy_jfdhb rows added by the fixture. exchangeStatsQuery is
 * checked directly, by running its list and totals statements through the stats_test helpers
 * listed and figures. TFormdhtj is checked through its query page, its totals labels and the
 * report it prints. The last test shows that a failing query is reported as an error and clears
 * the totals.
 */
#include "core/query_page.h"
#include "statistics/exchange_stats_ops.h"
#include "statistics/exchange_stats_window.h"

#include "core/date_picker.h"
#include "core/money.h"
#include "support/stats_support.h"
#include "support/test_world.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace stats_test;

namespace {

// Four exchanges: three dated today (two for 8001, one for 8002) and an older one for 8001.
struct ExchangeStats : ::testing::Test {
    TestWorld w;
    void SetUp() override {
        add("8002", "李四", "化妆包", 1, 200, 50, "2024-03-05");
        add("8001", "张三", "试用装面霜", 2, 200, 300, "2024-03-05");
        add("8001", "张三", "化妆包", 1, 200, 100, "2024-03-05");
        add("8001", "张三", "化妆包", 1, 200, 500, "2024-03-01");
    }
    // Stores one exchange with a fixed goods code DH001 and operator admin.
    void add(const char* fykh, const char* fyxm, const char* spmc, double dhsl, double dhjf, double xjf,
             const char* drq) {
        w.db.exec(
            "insert into fy_jfdhb(fykh,fyxm,spbh,spmc,dhsl,dhjf,xjf,drq,czy) "
            "values(:k,:n,'DH001',:m,:s,:j,:x,:d,'admin')",
            {{":k", fykh}, {":n", fyxm}, {":m", spmc}, {":s", dhsl}, {":j", dhjf}, {":x", xjf}, {":d", drq}});
    }
};

TEST_F(ExchangeStats, TodaysExchangesByCardWithTheirQuantityAndPoints) {
    // The filter runs card prefix, from, to. Today's three rows list 8001's two before 8002's.
    const auto today = exchangeStatsQuery({"", "2024-03-05", "2024-03-05"});
    ASSERT_TRUE(today.ok());
    EXPECT_EQ(listed(w.db, today->list, "xjf"), QStringList({"300", "100", "50"}));
    Totals t = figures(w.db, *today->totals);
    // Quantities add to 1 + 2 + 1 = 4 and points to 3 × 200 = 600 over today's rows.
    EXPECT_TRUE(moneyEqual(t.value("dhsl"), 4));
    EXPECT_TRUE(moneyEqual(t.value("dhjf"), 600));
    // With no dates, all three 8001 exchanges count, the older one included: again 3 × 200 = 600
    // points.
    const auto card = exchangeStatsQuery({"8001", "", ""});
    t = figures(w.db, *card->totals);
    EXPECT_EQ(t.count, 3);
    EXPECT_TRUE(moneyEqual(t.value("dhjf"), 600));
}

TEST_F(ExchangeStats, TheWindowPrintsItsReportAndClearsTheFiguresOfAnEmptyQuery) {
    TFormdhtj window(w.services);
    EXPECT_EQ(window.windowTitle(), "兑换查询统计");
    auto* model = window.page()->grid()->model();
    EXPECT_EQ(heads(model), QStringList({"序号", "会员卡号", "会员姓名", "商品编码", "商品名称", "兑换数量",
                                         "兑换积分", "兑换后余积分", "兑换日期", "操作员"}));
    window.page()->button("查询")->click();
    EXPECT_EQ(columnTexts(model, 1), QStringList({"8001", "8001", "8002"}));
    EXPECT_EQ(window.page()->totalLabel("dhsl")->text(), "兑换数量合计：4");
    EXPECT_EQ(window.page()->totalLabel("dhjf")->text(), "兑换积分合计：600");
    screenshot(window, "exchange_stats");

    // After the 合计栏： text the report prints the dhsl and then the dhjf total, each with two
    // decimals.
    window.page()->button("打印报表")->click();
    ASSERT_EQ(w.reports.shown.size(), 1);
    const QStringList texts = w.reports.texts(0);
    EXPECT_EQ(texts.first(), "商品兑换统计报表");
    const int sum = texts.indexOf("合计栏：");
    ASSERT_GE(sum, 0);
    EXPECT_EQ(texts.mid(sum + 1, 2), QStringList({"4.00", "600.00"}));

    // An exchange undone at the counter is gone at the next query; a query that finds nothing
    // shows zeros, not the figures above.
    w.db.exec("delete from fy_jfdhb where fykh='8002'");
    // With 8002's exchange deleted, the next query sums only 8001's two: 600 − 200 = 400.
    window.page()->button("查询")->click();
    EXPECT_EQ(window.page()->totalLabel("dhjf")->text(), "兑换积分合计：400");
    // Prefix 9 matches no card, so the no-data message shows and both labels fall back to 0.
    window.card()->setText("9");
    window.page()->button("查询")->click();
    EXPECT_EQ(w.prompt.last(), "没有查询到您需要的数据！");
    EXPECT_EQ(window.page()->totalLabel("dhsl")->text(), "兑换数量合计：0");
    EXPECT_EQ(window.page()->totalLabel("dhjf")->text(), "兑换积分合计：0");
}

TEST_F(ExchangeStats, ADatabaseErrorIsShownAsAnErrorNotAsNoData) {
    TFormdhtj window(w.services);
    ASSERT_TRUE(window.page()->query());
    // Dropping the table makes the next query fail inside the database.
    w.db.exec("drop table fy_jfdhb");
    // The failure comes back as false, with an Error prompt rather than the no-data message, and
    // zeroed totals.
    EXPECT_FALSE(window.page()->query());
    ASSERT_FALSE(w.prompt.shown.isEmpty());
    EXPECT_EQ(w.prompt.shown.last().kind, Prompt::Kind::Error);
    EXPECT_FALSE(w.prompt.saw("没有查询到您需要的数据！"));
    EXPECT_EQ(window.page()->totalLabel("dhjf")->text(), "兑换积分合计：0");
}

} // namespace
