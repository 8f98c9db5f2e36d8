/*
 * Builds the deposit payments window. It has no row numbers and no report button, and shows a
 * single on-screen total of sfje. Its callback passes the card, name and date filter texts to
 * depositPaymentsQuery.
 */
#include "statistics/recharge_detail_window.h"

#include "core/date_picker.h"
#include "statistics/recharge_stats_ops.h"

#include <QLineEdit>

TFormczmx::TFormczmx(Services& services, QWidget* parent)
    : MemberListWindow(services, "TFormczmx", tr("充值明细查询"), parent) {
    QueryPageShape shape;
    shape.name = "depositPayments";
    shape.rowNumbers = false;
    shape.columns = {{"czy", tr("操作员")},    {"fykh", tr("会员卡号")},      {"fyxm", tr("姓名")},
                     {"sffs", tr("付款方式")}, {"sfje", tr("小计金额")},      {"sj", tr("交费时间")},
                     {"xsje", tr("现金金额")}, {"czkxhje", tr("储值卡金额")}, {"xykxhje", tr("信用卡金额")},
                     {"djjxhje", tr("代金卷")}};
    // The total label reads the "sfje" alias of the totals statement.
    shape.totals = {{tr("合计金额") + tr("："), "sfje"}};
    shape.emptyMessage = tr("没有您需要查询的记录！");
    shape.buttons = {"查询", "返回", "导出Excel"};
    shape.statements = [this] {
        return depositPaymentsQuery(
            {filters_.card->text(), filters_.name->text(), filters_.from->text(), filters_.to->text()});
    };
    startPage(shape, tr("登记日期从"));
    finishPage();
}
