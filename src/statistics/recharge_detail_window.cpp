#include "statistics/recharge_detail_window.h"

#include "core/date_picker.h"
#include "statistics/query_page.h"
#include "statistics/recharge_stats_ops.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TFormczmx::TFormczmx(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormczmx", tr("充值明细查询"), parent) {
    QueryPageShape shape;
    shape.name = "depositPayments";
    shape.rowNumbers = false;
    shape.columns = {{"czy", tr("操作员")},    {"fykh", tr("会员卡号")},      {"fyxm", tr("姓名")},
                     {"sffs", tr("付款方式")}, {"sfje", tr("小计金额")},      {"sj", tr("交费时间")},
                     {"xsje", tr("现金金额")}, {"czkxhje", tr("储值卡金额")}, {"xykxhje", tr("信用卡金额")},
                     {"djjxhje", tr("代金卷")}};
    shape.totals = {{tr("合计金额") + tr("："), "sfje"}};
    shape.emptyMessage = tr("没有您需要查询的记录！");
    shape.buttons = {"查询", "返回", "导出Excel"};
    shape.statements = [this] {
        return depositPaymentsQuery({card_->text(), name_->text(), from_->text(), to_->text()});
    };
    page_ = new QueryPage(services_, shape, this);

    card_ = new QLineEdit(this);
    card_->setObjectName("fykh");
    card_->setMaximumWidth(140);
    name_ = new QLineEdit(this);
    name_->setObjectName("fyxm");
    name_->setMaximumWidth(120);
    page_->addFilter(tr("会员卡号"), card_);
    page_->addFilter(tr("会员姓名"), name_);
    std::tie(from_, to_) = page_->addDateRange(tr("登记日期从"), tr("到"));
    page_->filterArea()->addStretch();
    page_->focusField = [this](const QString& field) {
        if (field == "from") from_->edit()->setFocus();
        if (field == "to") to_->edit()->setFocus();
    };
    connect(page_, &QueryPage::closeRequested, this, &ChildWindow::closeWindow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page_);
}
