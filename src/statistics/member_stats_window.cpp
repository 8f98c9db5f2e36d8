/*
 * Builds the member statistics window as a query page. The shape holds the on-screen columns, a
 * landscape list report, and a statements callback that turns the current filter texts into
 * memberStatsQuery each time it runs. startPage adds the card, name and date filters. The
 * offer-scheme box and hobby field are then added, and finishPage completes the page.
 */
#include "statistics/member_stats_window.h"

#include "core/date_picker.h"
#include "core/filter_box.h"
#include "core/filter_names.h"
#include "statistics/member_stats_ops.h"

#include <QComboBox>
#include <QLineEdit>

TFormfyqktj::TFormfyqktj(Services& services, QWidget* parent)
    : MemberListWindow(services, "TFormfyqktj", tr("会员情况统计"), parent) {
    QueryPageShape shape;
    shape.name = "members";
    shape.columns = {{"fykh", tr("会员卡号")},       {"fyxm", tr("会员姓名")},  {"cphm", tr("手机号码")},
                     {"yhfs", tr("优惠方式")},       {"fydj", tr("会员等级")},  {"fyjf", tr("会员积分")},
                     {"ljxhje", tr("累计消费金额")}, {"kxhje", tr("卡内余额")}, {"ycs", tr("余次数")},
                     {"lxdz", tr("联系地址")},       {"qtxx", tr("其它信息")},  {"lxdh", tr("联系电话")},
                     {"ppxh", tr("个人爱好")},       {"csrq", tr("生日")},      {"dwzy", tr("单位职业")},
                     {"email", tr("邮箱")},          {"bzsm", tr("备注")}};
    shape.emptyMessage = tr("没有您需要查询的数据！");
    shape.buttons = {"查询", "报表", "返回", "导出Excel"};
    ListReport report;
    report.title = tr("会员卡统计报表");
    report.orientation = QPageLayout::Landscape;
    const auto right = ReportAlign::Right;
    report.columns = {{tr("会员卡号"), 0, ReportAlign::Left, 1.2},
                      {tr("会员姓名")},
                      {tr("登记日期"), 0, ReportAlign::Left, 1.2},
                      {tr("手机号码"), 0, ReportAlign::Left, 1.3},
                      {tr("优惠方式")},
                      {tr("会员卡等级")},
                      {tr("联系地址"), 0, ReportAlign::Left, 1.3},
                      {tr("其它信息")},
                      {tr("会员积分"), 0, right},
                      {tr("累计消费"), 0, right},
                      {tr("卡内余额"), 0, right},
                      {tr("余次数"), 0, right, 0.8},
                      {tr("联系电话"), 0, ReportAlign::Left, 1.3},
                      {tr("生日"), 0, ReportAlign::Left, 0.7}};
    // The fields pair with report.columns by position, 14 of each. drq is printed here but has no
    // on-screen column.
    report.fields = {"fykh", "fyxm", "drq",    "cphm",  "yhfs", "fydj", "lxdz",
                     "qtxx", "fyjf", "ljxhje", "kxhje", "ycs",  "lxdh", "csrq"};
    // Each summed report field matches an alias of the totals statement built by memberStatsQuery.
    report.sums = {{"fyjf", "fyjf"}, {"ljxhje", "ljxhje"}, {"kxhje", "kxhje"}, {"ycs", "ycs"}};
    shape.report = report;
    // The callback reads scheme_ and hobby_, which are set only after startPage. It relies on
    // running after the constructor has finished.
    shape.statements = [this] {
        return memberStatsQuery({filters_.card->text(), filters_.name->text(), filters_.from->text(),
                                 filters_.to->text(), scheme_->currentText(), hobby_->text()});
    };
    startPage(shape, tr("登记日期从"));
    // The box's choices come from filterSchemeNames, and its object name is "yhfs".
    scheme_ = nameFilterBox(services_.prompt, filterSchemeNames(services_.db), "yhfs", this);
    page_->addFilter(tr("优惠方式"), scheme_);
    hobby_ = new QLineEdit(this);
    hobby_->setObjectName("ppxh");
    hobby_->setMaximumWidth(120);
    page_->addFilter(tr("品牌型号"), hobby_);
    finishPage();
}
