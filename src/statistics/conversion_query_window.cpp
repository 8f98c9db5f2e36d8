/*
 * Sets up the conversions window as a single query page. Its statements callback reads the card
 * and date filters from filters_ only when a query runs, which is after startPage and finishPage
 * have returned. The card prefix and dates then go to conversionQuery.
 */
#include "statistics/conversion_query_window.h"

#include "core/date_picker.h"
#include "statistics/conversion_ops.h"

#include <QLineEdit>

TFormzhjecx::TFormzhjecx(Services& services, QWidget* parent)
    : MemberListWindow(services, "TFormzhjecx", tr("累计消费金额转现金信息"), parent) {
    QueryPageShape shape;
    shape.name = "conversions";
    shape.columns = {{"fykh", tr("会员卡号")},
                     {"fyxm", tr("会员姓名")},
                     {"fydj", tr("会员等级")},
                     {"yhfs", tr("优惠方式")},
                     {"ljxhje", tr("转换时累计消费金额")},
                     {"zhje", tr("转换金额")},
                     {"yxje", tr("转换后余消费金额")},
                     {"drq", tr("日期")}};
    shape.totals = {{tr("转换金额合计："), "zhje"}};
    shape.emptyMessage = tr("没有您需要查询的数据！");
    shape.buttons = {"查询", "导出Excel", "返回"};
    shape.statements = [this] {
        return conversionQuery(services_.db,
                               {filters_.card->text(), filters_.from->text(), filters_.to->text()});
    };
    startPage(shape, tr("日期从"), QueryPage::NameField::LeftOut);
    finishPage();
}
