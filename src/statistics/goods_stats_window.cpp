/*
 * Builds a two-tab goods window, summary and line by line. Both tabs take the same filters from
 * addFilters, and each tab's statements callback turns those widgets into a GoodsFilter through
 * filterOf when a query runs. The tabs share one button set and query independently.
 */
#include "statistics/goods_stats_window.h"

#include "core/date_picker.h"
#include "core/filter_box.h"
#include "core/filter_names.h"
#include "core/query_page.h"
#include "statistics/goods_stats_ops.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Reads the tab's widgets in GoodsFilter's field order: goods, from, to, category. A reordered
// struct would silently swap filters.
GoodsFilter filterOf(const TFormsptj::Tab& tab) {
    return {tab.goods->text(), tab.from->text(), tab.to->text(), tab.category->currentText()};
}

} // namespace

TFormsptj::TFormsptj(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormsptj", tr("商品查询统计"), parent) {
    tabs_ = new QTabWidget(this);
    // Both tabs show the same three buttons.
    const QStringList buttons{"查询", "导出Excel", "返回"};

    QueryPageShape summary;
    summary.name = "goodsSummary";
    // The unit price tells apart the rows of one goods item sold at two prices.
    summary.columns = {{"spbh", tr("商品编号")}, {"spmc", tr("商品名称")}, {"dj", tr("单价")},
                       {"sl", tr("消费数量")},   {"hjje", tr("消费金额")}, {"cbje", tr("成本金额")},
                       {"sslb", tr("所属类别")}};
    summary.totals = {
        {tr("消费金额合计："), "hjje"}, {tr("成本金额合计："), "cbje"}, {tr("利润合计："), "lr"}};
    summary.emptyMessage = tr("没有查询到您需要的数据！");
    summary.buttons = buttons;
    // Captures this rather than the widgets, since summary_'s filters are created only in
    // addFilters on the next lines.
    summary.statements = [this] { return goodsSummaryQuery(filterOf(summary_)); };
    summary_.page = new QueryPage(services_, summary, tabs_);
    addFilters(summary_, "summary");
    tabs_->addTab(summary_.page, tr("商品汇总统计"));

    QueryPageShape lines;
    lines.name = "goodsLines";
    lines.columns = {{"drq", tr("消费日期")},  {"sslb", tr("所属类别")}, {"spbh", tr("商品编码")},
                     {"spmc", tr("商品名称")}, {"dj", tr("单价")},       {"zzl", tr("折扣")},
                     {"zhdj", tr("折后单价")}, {"sl", tr("消费数量")},   {"hjje", tr("消费金额")},
                     {"czy", tr("操作员")}};
    lines.totals = {{tr("消费数量合计："), "sl"}, {tr("消费金额合计："), "hjje"}};
    lines.emptyMessage = tr("没有您需要查询的数据！");
    lines.buttons = buttons;
    lines.statements = [this] { return goodsLinesQuery(filterOf(lines_)); };
    lines_.page = new QueryPage(services_, lines, tabs_);
    addFilters(lines_, "lines");
    tabs_->addTab(lines_.page, tr("商品消费明细"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
}

// Adds date range, category and goods filters to one tab. Name prefixes the object names, so the
// two tabs' widgets stay distinct, for example "summary_sslb" and "lines_sslb".
void TFormsptj::addFilters(Tab& tab, const QString& name) {
    std::tie(tab.from, tab.to) = tab.page->addDateRange(tr("统计日期从"), tr("到"));
    tab.category =
        nameFilterBox(services_.prompt, filterCategoryNames(services_.db), name + "_sslb", tab.page);
    tab.page->addFilter(tr("所属类别"), tab.category);
    tab.goods = new QLineEdit(tab.page);
    tab.goods->setObjectName(name + "_goods");
    tab.goods->setMaximumWidth(150);
    tab.page->addFilter(tr("商品名称/拼音/编码"), tab.goods);
    tab.page->filterArea()->addStretch();
    // t points at a member Tab of this window, so the focus callback stays valid for the window's
    // lifetime.
    Tab* t = &tab;
    tab.page->focusField = [t](const QString& field) {
        // The DateField's inner editor takes the focus.
        if (field == "from") t->from->edit()->setFocus();
        if (field == "to") t->to->edit()->setFocus();
    };
    connect(tab.page, &QueryPage::closeRequested, this, &ChildWindow::closeWindow);
}
