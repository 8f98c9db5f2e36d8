/*
 * Builds the stock window as two tabs of query pages, one for catalogue stock and one for stock
 * movements. Each tab has its own shape, report and callback reading that tab's filter widgets.
 * addGoodsFilters gives each tab a goods field and category box and routes its close request to
 * the window. The movements tab adds a date range, a hint label and a focus handler as well.
 */
#include "statistics/stock_stats_window.h"

#include "core/date_picker.h"
#include "core/filter_box.h"
#include "core/filter_names.h"
#include "core/query_page.h"
#include "statistics/stock_stats_ops.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TFormkctj::TFormkctj(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormkctj", tr("库存查询统计"), parent) {
    tabs_ = new QTabWidget(this);
    const QStringList buttons{"查询", "报表", "返回", "导出Excel"};
    const auto right = ReportAlign::Right;

    QueryPageShape stock;
    stock.name = "stock";
    // The screen shows spbh, but the report below leaves it out. Report fields pair with report
    // columns by position, 7 of each.
    stock.columns = {{"spbh", tr("商品编码")}, {"spmc", tr("商品名称")}, {"spdw", tr("单位")},
                     {"xsdj", tr("预售单价")}, {"jhdj", tr("进货单价")}, {"spsl", tr("进货数量")},
                     {"kcje", tr("库存金额")}, {"sslb", tr("所属类别")}};
    stock.emptyMessage = tr("没有查询到您需要的数据！");
    stock.buttons = buttons;
    ListReport stockReport;
    stockReport.title = tr("库存统计报表");
    stockReport.columns = {{tr("商品名称"), 0, ReportAlign::Left, 1.6},
                           {tr("单位"), 0, ReportAlign::Left, 0.6},
                           {tr("预售单价"), 0, right},
                           {tr("进货单价"), 0, right},
                           {tr("进货数量"), 0, right},
                           {tr("库存金额"), 0, right},
                           {tr("所属类别")}};
    stockReport.fields = {"spmc", "spdw", "xsdj", "jhdj", "spsl", "kcje", "sslb"};
    stockReport.sums = {{"spsl", "spsl"}, {"kcje", "kcje"}};
    stock.report = stockReport;
    stock.statements = [this] {
        // Stock has no dates, so from and to are passed empty.
        return stockQuery({stock_.goods->text(), stock_.category->currentText(), {}, {}});
    };
    // The page must exist before addGoodsFilters, which parents the filter widgets to tab.page and
    // adds them to it.
    stock_.page = new QueryPage(services_, stock, tabs_);
    // Object names are prefixed by the tab name, as in "stock_goods" and "stock_sslb", so the two
    // tabs' widgets stay distinct.
    addGoodsFilters(stock_, "stock");
    stock_.page->filterArea()->addStretch();
    tabs_->addTab(stock_.page, tr("商品库存情况"));

    QueryPageShape moves;
    moves.name = "movements";
    moves.columns = {{"spbh", tr("商品编码")}, {"spmc", tr("商品名称")}, {"dw", tr("单位")},
                     {"xsdj", tr("预售单价")}, {"jhdj", tr("进货单价")}, {"jhsl", tr("进货数量")},
                     {"jhje", tr("金额")},     {"sslb", tr("所属类别")}, {"czy", tr("操作员")},
                     {"bz", tr("备注")}};
    moves.totals = {{tr("进货数量合计："), "jhsl"}, {tr("进货金额合计："), "jhje"}};
    moves.emptyMessage = tr("没有您需要查询的数据！");
    moves.buttons = buttons;
    ListReport movesReport;
    movesReport.title = tr("进货统计报表");
    movesReport.columns = {{tr("商品名称"), 0, ReportAlign::Left, 1.5},
                           {tr("单位"), 0, ReportAlign::Left, 0.6},
                           {tr("预售单价"), 0, right},
                           {tr("进货单价"), 0, right},
                           {tr("进货数量"), 0, right},
                           {tr("进货金额"), 0, right},
                           {tr("操作员"), 0, ReportAlign::Left, 0.8},
                           {tr("进货日期"), 0, ReportAlign::Left, 1.2},
                           {tr("所属类别")}};
    // These fields pair with the 9 report columns by position. jhrq is printed but has no
    // on-screen column.
    movesReport.fields = {"spmc", "dw", "xsdj", "jhdj", "jhsl", "jhje", "czy", "jhrq", "sslb"};
    movesReport.sums = {{"jhsl", "jhsl"}, {"jhje", "jhje"}};
    moves.report = movesReport;
    // The callback reads movements_.from and movements_.to, which are assigned only after the page
    // is built, at run time.
    moves.statements = [this] {
        return stockMovementsQuery(services_.db,
                                   {movements_.goods->text(), movements_.category->currentText(),
                                    movements_.from->text(), movements_.to->text()});
    };
    movements_.page = new QueryPage(services_, moves, tabs_);
    addGoodsFilters(movements_, "movements");
    // addDateRange returns the two date pickers that the callback and the focus handler use.
    std::tie(movements_.from, movements_.to) = movements_.page->addDateRange(tr("统计日期从"), tr("到"));
    movements_.page->addFilter({}, new QLabel(tr("提示：负数表示退货！"), movements_.page));
    movements_.page->filterArea()->addStretch();
    // The names "from" and "to" focus the matching picker's editor. Any other name leaves the
    // focus unchanged.
    movements_.page->focusField = [this](const QString& field) {
        if (field == "from") movements_.from->edit()->setFocus();
        if (field == "to") movements_.to->edit()->setFocus();
    };
    tabs_->addTab(movements_.page, tr("商品时退货情况"));

    // The window's layout holds only the tabs.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
}

void TFormkctj::addGoodsFilters(Tab& tab, const QString& name) {
    tab.goods = new QLineEdit(tab.page);
    tab.goods->setObjectName(name + "_goods");
    tab.goods->setMaximumWidth(150);
    tab.page->addFilter(tr("商品名称") + tr("或拼音或编码"), tab.goods);
    tab.category =
        nameFilterBox(services_.prompt, filterCategoryNames(services_.db), name + "_sslb", tab.page);
    tab.page->addFilter(tr("所属类别"), tab.category);
    // A close request from either tab's page closes the whole window.
    connect(tab.page, &QueryPage::closeRequested, this, &ChildWindow::closeWindow);
}
