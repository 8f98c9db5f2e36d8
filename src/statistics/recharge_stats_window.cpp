/*
 * Builds the deposits window as a query page with columns, two on-screen totals, a list report and
 * a callback. The callback sends the card, name and date filter texts to depositStatsQuery each
 * time the page queries.
 */
#include "statistics/recharge_stats_window.h"

#include "core/date_picker.h"
#include "statistics/recharge_stats_ops.h"

#include <QLineEdit>

TFormfycztj::TFormfycztj(Services& services, QWidget* parent)
    : MemberListWindow(services, "TFormfycztj", tr("会员充值查询统计"), parent) {
    QueryPageShape shape;
    shape.name = "deposits";
    shape.columns = {{"fykh", tr("会员卡号")},  {"fyxm", tr("会员姓名")}, {"cphm", tr("手机号码")},
                     {"yhfs", tr("优惠方式")},  {"fydj", tr("会员等级")}, {"jfsj", tr("交费日期")},
                     {"yye", tr("充值前余额")}, {"ckje", tr("交费金额")}, {"kxhje", tr("可消费金额")},
                     {"xye", tr("充值后余额")}, {"czy", tr("操作员")},    {"bzsm", tr("备注说明")}};
    // The two labels show the ckje and kxhje aliases of depositStatsQuery's totals.
    shape.totals = {{tr("交费金额合计："), "ckje"}, {tr("可消费金额合计："), "kxhje"}};
    shape.emptyMessage = tr("没有您需要查询的记录！");
    shape.buttons = {"查询", "报表", "返回", "导出Excel"};
    ListReport report;
    report.title = tr("会员充值统计报表");
    const auto right = ReportAlign::Right;
    report.columns = {{tr("会员卡号")},
                      {tr("会员姓名")},
                      {tr("手机号码"), 0, ReportAlign::Left, 1.2},
                      {tr("优惠方式")},
                      {tr("会员卡等级")},
                      {tr("交费日期"), 0, ReportAlign::Left, 1.1},
                      {tr("交费金额"), 0, right},
                      {tr("可消费金额"), 0, right},
                      {tr("操作员"), 0, ReportAlign::Left, 0.8},
                      {tr("备注")}};
    // These fields pair with report.columns by position, 10 of each. The report prints jfrq where
    // the screen shows jfsj.
    report.fields = {"fykh", "fyxm", "cphm", "yhfs", "fydj", "jfrq", "ckje", "kxhje", "czy", "bzsm"};
    report.sums = {{"ckje", "ckje"}, {"kxhje", "kxhje"}};
    shape.report = report;
    shape.statements = [this] {
        return depositStatsQuery(
            {filters_.card->text(), filters_.name->text(), filters_.from->text(), filters_.to->text()});
    };
    startPage(shape, tr("登记日期从"));
    finishPage();
}
