/*
 * A modal "充值查询" dialog built on a `QueryPage`. The page shows the deposit columns, filters on
 * date range and card prefix, and takes its statements from `depositsByKindQuery`. Under the grid,
 * four labels show the page's totals by statement alias. `showTotals` refreshes them after each
 * query, whether that query comes from the page's button or from `query()`.
 */
#include "cards/deposits/recharge_query_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cards/deposits/deposit_query_ops.h"
#include "core/money.h"
#include "core/query_page.h"
#include "platform/clock.h"

namespace {

// Each caption with the alias of the totals statement it shows.
const std::pair<const char*, const char*> kTotals[] = {
    {"总充值金额", "ckje"}, {"总可消费金额", "kxhje"}, {"办卡充值金额", "bkje"}, {"直接充值金额", "zjje"}};

} // namespace

TFormczcx::TFormczcx(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
    setObjectName("TFormczcx");
    setWindowTitle(tr("充值查询"));
    setModal(true);
    resize(960, 540);

    QueryPageShape shape;
    shape.name = "depositsByKind";
    shape.columns = {{"fykh", tr("会员卡号")}, {"fyxm", tr("会员姓名")}, {"yhfs", tr("优惠方式")},
                     {"fydj", tr("会员等级")}, {"ckje", tr("充值金额")}, {"kxhje", tr("可消费金额")},
                     {"jfsj", tr("充值时间")}, {"ckbz", tr("充值类型")}, {"czy", tr("操作员")},
                     {"bzsm", tr("备注说明")}};
    shape.buttons = {"查询", "返回", "导出Excel"};
    // The statements read the three filter fields each time they are built, so each query uses the
    // text as currently typed.
    shape.statements = [this] { return depositsByKindQuery({card_->text(), from_->text(), to_->text()}); };
    page_ = new QueryPage(services_, shape, this);

    // The default period runs from ten days before today up to today, formatted as yyyy-MM-dd.
    from_ = new QLineEdit(services_.clock.today().addDays(-10).toString("yyyy-MM-dd"), this);
    from_->setObjectName("from");
    from_->setMaximumWidth(110);
    to_ = new QLineEdit(services_.clock.today().toString("yyyy-MM-dd"), this);
    to_->setObjectName("to");
    to_->setMaximumWidth(110);
    card_ = new QLineEdit(this);
    card_->setObjectName("fykh");
    card_->setMaximumWidth(140);
    page_->addFilter(tr("充值日期从"), from_);
    page_->addFilter(tr("到"), to_);
    page_->addFilter(tr("卡号"), card_);
    page_->filterArea()->addStretch();
    // Only the "from" and "to" refusal fields move focus; any other field leaves the focus where
    // it is.
    page_->focusField = [this](const QString& field) {
        if (field == "from") from_->setFocus();
        if (field == "to") to_->setFocus();
    };
    // The page's own "查询" runs first; the figures below follow whatever it ended with.
    connect(page_->button("查询"), &QPushButton::clicked, this, &TFormczcx::showTotals);
    connect(page_, &QueryPage::closeRequested, this, &QDialog::reject);

    auto* sums = new QGridLayout;
    int i = 0;
    // Each total takes two grid columns, the caption at 2i and the value at 2i+1. The four totals
    // therefore fill columns 0–7.
    for (const auto& [caption, alias] : kTotals) {
        auto* value = new QLabel(QStringLiteral("0"), this);
        value->setObjectName(QString::fromLatin1(alias));
        value->setMinimumWidth(90);
        // The labels are keyed by the UTF-8 caption, the same conversion `showTotals` uses to find
        // them.
        totals_.insert(QString::fromUtf8(caption), value);
        sums->addWidget(new QLabel(tr(caption) + tr("："), this), 0, i * 2);
        sums->addWidget(value, 0, i * 2 + 1);
        ++i;
    }
    // After the loop `i` is 4, so column 8 stretches and keeps the figures packed to the left.
    sums->setColumnStretch(i * 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page_, 1);
    layout->addLayout(sums);
}

QTableView* TFormczcx::grid() const {
    return page_->grid();
}

QueryModel* TFormczcx::model() const {
    return page_->model();
}

bool TFormczcx::query() {
    // The totals are refreshed even when the page reports that nothing was shown.
    const bool shown = page_->query();
    showTotals();
    return shown;
}

void TFormczcx::showTotals() {
    for (const auto& [caption, alias] : kTotals)
        totals_[QString::fromUtf8(caption)]->setText(shortestText(page_->totals().value(alias)));
}

void TFormczcx::exportList() {
    page_->exportList();
}
