/*
 * Lists a card's recharges over a date range in a modal window. The date filters default to the
 * last ten days up to today. query passes the card text and both dates to rechargeQuery, which
 * either refuses, naming a field, or returns a list query and the totals. The list query is run
 * through the QueryModel shown in the grid, and the four total labels are refreshed only if that
 * succeeds. exportList hands the grid to the replaceable exportGrid function and skips an empty
 * list.
 */
#include "cards/recharge_query_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cards/recharge_ops.h"
#include "core/grid.h"
#include "core/money.h"
#include "core/rows_model.h"
#include "platform/clock.h"
#include "platform/prompt.h"

TFormczcx::TFormczcx(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
    setObjectName("TFormczcx");
    setWindowTitle(tr("充值查询"));
    setModal(true);
    resize(900, 520);
    // The default export forwards to the free ::exportGrid with this window's services. The :: is
    // needed because the exportGrid member hides the free function of the same name.
    exportGrid = [this](QTableView* view) { return ::exportGrid(view, services_); };

    // Both dates start as yyyy-MM-dd text: ten days before today and today, taken from
    // services_.clock.
    from_ = new QLineEdit(services_.clock.today().addDays(-10).toString("yyyy-MM-dd"), this);
    from_->setObjectName("from");
    to_ = new QLineEdit(services_.clock.today().toString("yyyy-MM-dd"), this);
    to_->setObjectName("to");
    card_ = new QLineEdit(this);
    card_->setObjectName("fykh");
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(tr("充值日期从"), this));
    filters->addWidget(from_);
    filters->addWidget(new QLabel(tr("到"), this));
    filters->addWidget(to_);
    filters->addWidget(new QLabel(tr("卡号"), this));
    filters->addWidget(card_);
    // Each caption doubles as its button's object name, and the button's slot is chosen by
    // comparing the caption text.
    for (const char* caption : {"查询", "返回", "导出Excel"}) {
        auto* b = new QPushButton(tr(caption), this);
        b->setObjectName(QString::fromUtf8(caption));
        b->setAutoDefault(false);
        filters->addWidget(b);
        if (QString::fromUtf8(caption) == "查询") connect(b, &QPushButton::clicked, this, &TFormczcx::query);
        if (QString::fromUtf8(caption) == "返回") connect(b, &QPushButton::clicked, this, &QDialog::reject);
        if (QString::fromUtf8(caption) == "导出Excel")
            connect(b, &QPushButton::clicked, this, &TFormczcx::exportList);
    }

    // The model is given column keys with their headings; errors while it reads rows arrive
    // through readFailed and are shown as errors.
    model_ = new QueryModel(services_.db,
                            {{"fykh", tr("会员卡号")},
                             {"fyxm", tr("会员姓名")},
                             {"yhfs", tr("优惠方式")},
                             {"fydj", tr("会员等级")},
                             {"ckje", tr("充值金额")},
                             {"kxhje", tr("可消费金额")},
                             {"jfsj", tr("充值时间")},
                             {"ckbz", tr("充值类型")},
                             {"czy", tr("操作员")},
                             {"bzsm", tr("备注说明")}},
                            true, this);
    connect(model_, &QueryModel::readFailed, this, [this](const QString& m) { services_.prompt.error(m); });
    grid_ = new QTableView(this);
    grid_->setObjectName("grid");
    configureGrid(grid_, model_);

    auto* sums = new QGridLayout;
    int i = 0;
    // The caption text is the hash key for its value label, so query and total() must use exactly
    // these strings.
    for (const char* caption : {"总充值金额", "总可消费金额", "办卡充值金额", "直接充值金额"}) {
        auto* value = new QLabel(this);
        value->setMinimumWidth(90);
        totals_.insert(QString::fromUtf8(caption), value);
        // Captions and values alternate in row 0, with the caption at column 2i and the value at
        // 2i+1; the fourth pair lands in columns 6 and 7.
        sums->addWidget(new QLabel(tr(caption) + tr("："), this), 0, i * 2);
        sums->addWidget(value, 0, i * 2 + 1);
        ++i;
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);
    layout->addLayout(sums);
}

void TFormczcx::query() {
    const auto found = rechargeQuery(services_.db, {card_->text(), from_->text(), to_->text()});
    if (!found) {
        // A refusal carries its caption and the field it concerns. Only from and to get focus
        // back; any other field only shows the warning.
        services_.prompt.warn(found.message(), found.refusal().caption);
        if (found.field() == "from") from_->setFocus();
        if (found.field() == "to") to_->setFocus();
        return;
    }
    const auto shown = model_->setQuery(found->list);
    // On a model failure the previous totals stay on screen, because they are set only after this
    // check.
    if (!shown) {
        services_.prompt.error(shown.message());
        return;
    }
    const RechargeTotals& t = found->totals;
    totals_["总充值金额"]->setText(shortestText(t.paid));
    totals_["总可消费金额"]->setText(shortestText(t.spendable));
    totals_["办卡充值金额"]->setText(shortestText(t.cardIssue));
    totals_["直接充值金额"]->setText(shortestText(t.direct));
}

void TFormczcx::exportList() {
    // An empty list exports nothing and shows no message.
    if (model_->rowCount() == 0) return;
    exportGrid(grid_);
}
