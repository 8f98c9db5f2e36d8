/*
 * Sets up the exchanges window as one query page with a printable report. Its statements callback
 * reads the card prefix and dates from filters_ at query time and passes them to
 * exchangeStatsQuery. The grid adds the goods code, which the report leaves out.
 */
#include "statistics/exchange_stats_window.h"

#include "core/date_picker.h"
#include "statistics/exchange_stats_ops.h"

#include <QLineEdit>

TFormdhtj::TFormdhtj(Services& services, QWidget* parent)
    : MemberListWindow(services, "TFormdhtj", tr("兑换查询统计"), parent) {
    QueryPageShape shape;
    shape.name = "exchanges";
    shape.columns = {{"fykh", tr("会员卡号")},    {"fyxm", tr("会员姓名")}, {"spbh", tr("商品编码")},
                     {"spmc", tr("商品名称")},    {"dhsl", tr("兑换数量")}, {"dhjf", tr("兑换积分")},
                     {"xjf", tr("兑换后余积分")}, {"drq", tr("兑换日期")},  {"czy", tr("操作员")}};
    shape.totals = {{tr("兑换数量合计："), "dhsl"}, {tr("兑换积分合计："), "dhjf"}};
    shape.emptyMessage = tr("没有查询到您需要的数据！");
    shape.buttons = {"查询", "打印报表", "返回", "导出Excel"};
    ListReport report;
    report.title = tr("商品兑换统计报表");
    const auto right = ReportAlign::Right;
    // The eight report columns match the eight fields below by position. The two widths above 1,
    // 1.4 and 1.2, are for name and balance; for example, "兑换后余积分" lines up with "xjf".
    report.columns = {{tr("会员卡号")},
                      {tr("会员姓名")},
                      {tr("商品名称"), 0, ReportAlign::Left, 1.4},
                      {tr("兑换数量"), 0, right},
                      {tr("兑换积分"), 0, right},
                      {tr("兑换后余积分"), 0, right, 1.2},
                      {tr("兑换日期"), 0, ReportAlign::Left, 1.1},
                      {tr("操作员"), 0, ReportAlign::Left, 0.8}};
    report.fields = {"fykh", "fyxm", "spmc", "dhsl", "dhjf", "xjf", "drq", "czy"};
    // The report sums the quantity and the points, the same two fields the grid totals.
    report.sums = {{"dhsl", "dhsl"}, {"dhjf", "dhjf"}};
    shape.report = report;
    shape.statements = [this] {
        return exchangeStatsQuery({filters_.card->text(), filters_.from->text(), filters_.to->text()});
    };
    startPage(shape, tr("兑换日期从"), QueryPage::NameField::LeftOut);
    finishPage();
}
