/*
 * These tests cover the stock statistics: a stock list valued from the goods catalogue, and a list
 * of stock movements filtered by goods, category and period. The fixture writes catalogue rows and
 * movement rows directly through the database. The first test checks stockQuery and
 * stockMovementsQuery on their own. The second drives the TFormkctj window through its two tabs,
 * its query and report buttons, its totals labels and its empty-result prompts.
 */
#include "core/query_page.h"
#include "statistics/stock_stats_ops.h"
#include "statistics/stock_stats_window.h"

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

// Three catalogue items (one overdrawn to -3) and their movements: stock in of 10 and a return
// of 2 today, an older stock in of 5.
struct StockStats : ::testing::Test {
    TestWorld w;
    void SetUp() override {
        // The catalogue stock is set here directly; the movements below are written to a separate
        // table and do not change these quantities.
        goods("P01", "面膜", "mm", "产品类", 8, 12);
        goods("S01", "面部护理", "mbhl", "服务类", 0, 0);
        goods("P02", "手霜", "sc", "产品类", -3, 10.5);
        move("P01", "面膜", "mm", 10, 12, "2024-03-05");
        move("P02", "手霜", "sc", 5, 10.5, "2024-02-20");
        // A negative jhsl makes a return, and move() turns it into a negative amount: -2 × 12 =
        // -24.
        move("P01", "面膜", "mm", -2, 12, "2024-03-05");
    }
    void goods(const char* spbh, const char* spmc, const char* pyzjh, const char* sslb, double spsl,
               double jhdj) {
        w.db.exec("insert into fy_spmcszb(sslb,spmc,pyzjh,spdw,xsdj,jhdj,spsl,spbh) "
                  "values(:c,:m,:p,'个',20,:j,:s,:b)",
                  {{":c", sslb}, {":m", spmc}, {":p", pyzjh}, {":j", jhdj}, {":s", spsl}, {":b", spbh}});
    }
    void move(const char* spbh, const char* spmc, const char* pyzjh, double jhsl, double jhdj,
              const char* jhrq) {
        w.db.exec("insert into fy_jhb(spbh,spmc,sslb,pyzjh,dw,jhdj,xsdj,jhsl,jhje,jhrq,czy,bz) "
                  "values(:b,:m,'产品类',:p,'个',:j,20,:s,:a,:r,'admin','')",
                  {{":b", spbh},
                   {":m", spmc},
                   {":p", pyzjh},
                   {":j", jhdj},
                   {":s", jhsl},
                   {":a", jhsl * jhdj},
                   {":r", jhrq}});
    }
};

// Each kcje is spsl × jhdj: 8 × 12 = 96, -3 × 10.5 = -31.5 and 0 × 0 = 0. The totals are 8 + 0 - 3
// = 5 and 96 - 31.5 + 0 = 64.5. The rows come out by code (P01, P02, S01), not in insertion order.
TEST_F(StockStats, StockValueIsQuantityTimesPurchasePriceAndMovementsNetReturns) {
    const auto all = stockQuery({"", "", {}, {}});
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(listed(w.db, all->list, "spmc"), QStringList({"面膜", "手霜", "面部护理"}));
    EXPECT_EQ(listed(w.db, all->list, "kcje"), QStringList({"96", "-31.5", "0"}));
    Totals t = figures(w.db, *all->totals);
    EXPECT_TRUE(moneyEqual(t.value("spsl"), 5));
    EXPECT_TRUE(moneyEqual(t.value("kcje"), 64.5));
    // "mb" matches the start of 面部护理's pyzjh "mbhl", and the category narrows the list further.
    const auto services = stockQuery({"mb", "服务类", {}, {}});
    EXPECT_EQ(listed(w.db, services->list, "spmc"), QStringList({"面部护理"}));

    const auto today = stockMovementsQuery(w.db, {"", "", "2024-03-05", "2024-03-05"});
    ASSERT_TRUE(today.ok());
    // Each jhje is jhsl × jhdj: 10 × 12 = 120 and -2 × 12 = -24, which total 8 in quantity and 96
    // in amount.
    EXPECT_EQ(listed(w.db, today->list, "jhsl"), QStringList({"10", "-2"}));
    EXPECT_EQ(listed(w.db, today->list, "jhje"), QStringList({"120", "-24"}));
    t = figures(w.db, *today->totals);
    EXPECT_TRUE(moneyEqual(t.value("jhsl"), 8));
    EXPECT_TRUE(moneyEqual(t.value("jhje"), 96));
    // With no dates, all three movements are listed. The older 手霜 row from 02-20 comes before the
    // two from 03-05.
    const auto undated = stockMovementsQuery(w.db, {"", "产品类", "", ""});
    EXPECT_EQ(listed(w.db, undated->list, "spmc"), QStringList({"手霜", "面膜", "面膜"}));
    // The 32nd of a month is not a valid date, so the query reports failure instead of returning
    // rows.
    EXPECT_FALSE(stockMovementsQuery(w.db, {"", "", "2024-3-32", ""}).ok());
}

TEST_F(StockStats, TheWindowsReportsSumTheStockAndTheMovements) {
    TFormkctj window(w.services);
    EXPECT_EQ(window.windowTitle(), "库存查询统计");
    EXPECT_EQ(window.tabs()->tabText(0), "商品库存情况");
    EXPECT_EQ(window.tabs()->tabText(1), "商品时退货情况");
    auto* stock = window.stock().page->grid()->model();
    EXPECT_EQ(heads(stock), QStringList({"序号", "商品编码", "商品名称", "单位", "预售单价", "进货单价",
                                         "进货数量", "库存金额", "所属类别"}));
    window.stock().page->button("查询")->click();
    // Column 7 is 库存金额, since column 0 is 序号.
    EXPECT_EQ(columnTexts(stock, 7), QStringList({"96", "-31.5", "0"}));
    screenshot(window, "stock");
    window.stock().page->button("报表")->click();
    ASSERT_EQ(w.reports.shown.size(), 1);
    QStringList texts = w.reports.texts(0);
    EXPECT_EQ(texts.first(), "库存统计报表");
    int sum = texts.indexOf("合计栏：");
    ASSERT_GE(sum, 0);
    // The two values after the "合计栏：" label are the quantity and value totals, printed with two
    // decimals.
    EXPECT_EQ(texts.mid(sum + 1, 2), QStringList({"5.00", "64.50"}));

    window.tabs()->setCurrentIndex(1);
    auto* moves = window.movements().page->grid()->model();
    EXPECT_EQ(heads(moves), QStringList({"序号", "商品编码", "商品名称", "单位", "预售单价", "进货单价",
                                         "进货数量", "金额", "所属类别", "操作员", "备注"}));
    window.movements().page->button("查询")->click();
    EXPECT_EQ(columnTexts(moves, 6), QStringList({"10", "-2"}));
    EXPECT_EQ(window.movements().page->totalLabel("jhsl")->text(), "进货数量合计：8");
    EXPECT_EQ(window.movements().page->totalLabel("jhje")->text(), "进货金额合计：96");
    screenshot(window, "stock_movements");
    window.movements().page->button("报表")->click();
    ASSERT_EQ(w.reports.shown.size(), 2);
    texts = w.reports.texts(1);
    EXPECT_EQ(texts.first(), "进货统计报表");
    EXPECT_TRUE(texts.contains("进货日期"));
    EXPECT_TRUE(texts.contains("2024-03-05"));
    sum = texts.indexOf("合计栏：");
    ASSERT_GE(sum, 0);
    EXPECT_EQ(texts.mid(sum + 1, 2), QStringList({"8.00", "96.00"}));

    // The movements tab lists only the 03-05 rows, shown by the first query. 手霜 ("sc") moved only
    // on 02-20, so it finds nothing and its totals reset to 0.
    window.movements().goods->setText("sc");
    window.movements().page->button("查询")->click();
    EXPECT_EQ(w.prompt.last(), "没有您需要查询的数据！");
    EXPECT_EQ(window.movements().page->totalLabel("jhje")->text(), "进货金额合计：0");
    window.stock().goods->setText("none");
    window.stock().page->button("查询")->click();
    EXPECT_EQ(w.prompt.last(), "没有查询到您需要的数据！");
}

} // namespace
