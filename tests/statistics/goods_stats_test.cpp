/*
 * Tests the goods statistics over fy_xhmxb consumption lines. goodsSummaryQuery groups lines by
 * goods and price, sums quantity, amount and cost, and reports profit as amount less cost. A table
 * of filter cases is run through one loop, and its list and totals are read with the stats_test
 * helpers. The TFormsptj window has two tabs, each with its own filter fields and query page. Its
 * test drives each tab separately to show that one tab's filter does not reach the other.
 */
#include "core/query_page.h"
#include "statistics/goods_stats_ops.h"
#include "statistics/goods_stats_window.h"

#include "core/date_picker.h"
#include "core/money.h"
#include "support/stats_support.h"
#include "support/test_world.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace stats_test;

namespace {

// Consumption lines: 面膜 twice today at 50 (quantities 1 and 2, cost 20 each piece), once at a
// discount price 40 yesterday; a service without a cost; a reversal line; a line on 03-01.
struct GoodsStats : ::testing::Test {
    TestWorld w;
    // Today's net per goods and price: 面膜 at 50 sells 3 for 150 at cost 60, and 面部护理 at 120 is
    // sold and reversed, netting 0.
    void SetUp() override {
        line("P01", "面膜", "mm", "产品类", 50, 1, 50, 20, "2024-03-05");
        line("S01", "面部护理", "mbhl", "服务类", 120, 1, 120, QVariant(), "2024-03-05");
        line("P01", "面膜", "mm", "产品类", 50, 2, 100, 40, "2024-03-05");
        line("P01", "面膜", "mm", "产品类", 40, 1, 40, 20, "2024-03-04");
        line("S01", "面部护理", "mbhl", "服务类", 120, -1, -120, QVariant(), "2024-03-05");
        // P_2 holds an underscore, so a "P_" prefix tells it from P01 only if the underscore is
        // matched as itself.
        line("P_2", "手霜", "sc", "产品类", 30, 1, 30, 10, "2024-03-01");
    }
    // Writes one line with zzl 1 and zhdj equal to dj, so the price after discount equals the
    // price. A null QVariant leaves cbje empty.
    void line(const char* spbh, const char* spmc, const char* pyzjh, const char* sslb, double dj, double sl,
              double hjje, const QVariant& cbje, const char* drq) {
        w.db.exec(
            "insert into fy_xhmxb(pzhm,fykh,fyxm,sslb,spbh,spmc,pyzjh,dj,zzl,zhdj,sl,hjje,xhcs,cbje,czy,drq) "
            "values('XH1','8001','张三',:c,:b,:m,:p,:d,1,:d,:s,:h,0,:k,'admin',:r)",
            {{":c", sslb},
             {":b", spbh},
             {":m", spmc},
             {":p", pyzjh},
             {":d", dj},
             {":s", sl},
             {":h", hjje},
             {":k", cbje},
             {":r", drq}});
    }
};

TEST_F(GoodsStats, TheSummaryGroupsByGoodsAndPriceAndTheProfitIsAmountLessCost) {
    // The expected rows are name, price, quantity, amount and cost, joined by spaces.
    struct Case {
        const char* name;
        GoodsFilter filter;
        QStringList rows; // name, price, quantity, amount, cost
        double amount, cost, profit;
    };
    // Filter fields run goods text, from, to, category. In the "every day" case, "mm" gives amount
    // 40 + 150 = 190, cost 20 + 60 = 80 and profit 110. A row netting to 0 0 0 adds nothing to any
    // total.
    const QList<Case> cases = {
        {"today",
         {"", "2024-03-05", "2024-03-05", ""},
         {"面膜 50 3 150 60", "面部护理 120 0 0 0"},
         150,
         60,
         90},
        {"every day: a second price is a second row",
         {"mm", "", "", ""},
         {"面膜 40 1 40 20", "面膜 50 3 150 60"},
         190,
         80,
         110},
        {"code prefix with an escaped underscore", {"P_", "", "", ""}, {"手霜 30 1 30 10"}, 30, 10, 20},
        {"category", {"", "2024-03-01", "", "服务类"}, {"面部护理 120 0 0 0"}, 0, 0, 0},
        {"a service without a cost is all profit", {"面部", "", "", ""}, {"面部护理 120 0 0 0"}, 0, 0, 0},
        {"nothing", {"xyz", "", "", ""}, {}, 0, 0, 0},
    };
    for (const Case& k : cases) {
        const auto q = goodsSummaryQuery(k.filter);
        ASSERT_TRUE(q.ok()) << k.name;
        // The five columns are read separately and then joined by index, so every list must be as
        // long as the name list.
        const QStringList names = listed(w.db, q->list, "spmc"), prices = listed(w.db, q->list, "dj"),
                          qty = listed(w.db, q->list, "sl"), amount = listed(w.db, q->list, "hjje"),
                          cost = listed(w.db, q->list, "cbje");
        QStringList rows;
        for (int i = 0; i < names.size(); ++i)
            rows << QStringList{names[i], prices[i], qty[i], amount[i], cost[i]}.join(' ');
        EXPECT_EQ(rows, k.rows) << k.name;
        const Totals t = figures(w.db, *q->totals);
        // Totals are compared with moneyEqual rather than exact equality.
        EXPECT_TRUE(moneyEqual(t.value("hjje"), k.amount)) << k.name;
        EXPECT_TRUE(moneyEqual(t.value("cbje"), k.cost)) << k.name;
        EXPECT_TRUE(moneyEqual(t.value("lr"), k.profit)) << k.name;
    }
    // The service sold once and reversed once nets to nothing; alone it is all profit.
    line("S01", "面部护理", "mbhl", "服务类", 120, 1, 120, QVariant(), "2024-03-06");
    // From 03-06 on, only the new sale is left: amount 120 with a null cost, so the profit is 120.
    const auto service = goodsSummaryQuery({"mbhl", "2024-03-06", "", ""});
    EXPECT_TRUE(moneyEqual(figures(w.db, *service->totals).value("lr"), 120));
}

TEST_F(GoodsStats, TheWindowsTwoTabsQueryTheirOwnFilters) {
    TFormsptj window(w.services);
    EXPECT_EQ(window.windowTitle(), "商品查询统计");
    EXPECT_EQ(window.tabs()->tabText(0), "商品汇总统计");
    EXPECT_EQ(window.tabs()->tabText(1), "商品消费明细");
    // The category list holds a blank entry plus the two categories.
    EXPECT_EQ(window.summary().category->count(), 3); // empty, 服务类, 产品类
    // The lines tab's from field starts on this test world's today.
    EXPECT_EQ(window.lines().from->text(), "2024-03-05");

    auto* summary = window.summary().page->grid()->model();
    EXPECT_EQ(heads(summary), QStringList({"序号", "商品编号", "商品名称", "单价", "消费数量", "消费金额",
                                           "成本金额", "所属类别"}));
    window.summary().page->button("查询")->click();
    EXPECT_EQ(columnTexts(summary, 2), QStringList({"面膜", "面部护理"}));
    // The reversed service nets to quantity 0 but still keeps its own row.
    EXPECT_EQ(columnTexts(summary, 4), QStringList({"3", "0"}));
    EXPECT_EQ(window.summary().page->totalLabel("hjje")->text(), "消费金额合计：150");
    EXPECT_EQ(window.summary().page->totalLabel("cbje")->text(), "成本金额合计：60");
    EXPECT_EQ(window.summary().page->totalLabel("lr")->text(), "利润合计：90");
    screenshot(window, "goods_summary");

    window.tabs()->setCurrentIndex(1);
    auto* lines = window.lines().page->grid()->model();
    EXPECT_EQ(heads(lines), QStringList({"序号", "消费日期", "所属类别", "商品编码", "商品名称", "单价",
                                         "折扣", "折后单价", "消费数量", "消费金额", "操作员"}));
    // From 03-04 on: one line that day and four on 03-05. Quantity is 1 + 1 + 2 + 1 − 1 = 4 and
    // amount is 40 + 50 + 120 + 100 − 120 = 190.
    window.lines().to->setText(""); // every line from the first date on
    window.lines().from->setText("2024-03-04");
    window.lines().page->button("查询")->click();
    EXPECT_EQ(columnTexts(lines, 1),
              QStringList({"2024-03-04", "2024-03-05", "2024-03-05", "2024-03-05", "2024-03-05"}));
    EXPECT_EQ(window.lines().page->totalLabel("sl")->text(), "消费数量合计：4");
    EXPECT_EQ(window.lines().page->totalLabel("hjje")->text(), "消费金额合计：190");
    screenshot(window, "goods_lines");

    // No 服务类 line has goods text starting with P, so the lines tab finds nothing and zeroes its
    // amount.
    window.lines().category->setCurrentText("服务类");
    window.lines().goods->setText("P");
    window.lines().page->button("查询")->click();
    EXPECT_EQ(lines->rowCount(), 0);
    EXPECT_EQ(window.lines().page->totalLabel("hjje")->text(), "消费金额合计：0");
    EXPECT_EQ(w.prompt.last(), "没有您需要查询的数据！");
    // The summary tab's filter is separate, and its no-data message is worded differently from the
    // lines tab's.
    window.summary().goods->setText("nothing");
    window.summary().page->button("查询")->click();
    EXPECT_EQ(w.prompt.last(), "没有查询到您需要的数据！");
}

} // namespace
