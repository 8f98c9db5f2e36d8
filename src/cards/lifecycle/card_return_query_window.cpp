/*
 * Builds the modal "退卡查询" dialog: two date fields that start on today's date from the clock, a
 * search button, a back button and a grid of card returns. Pressing "查询" hands the two typed date
 * texts unchanged to cardReturns, which does the checking and reading. A refusal is shown, and
 * focus moves to the field it names. Otherwise the rows replace the grid's contents.
 */
#include "cards/lifecycle/card_return_query_window.h"

#include "cards/lifecycle/card_return_ops.h"
#include "core/date_picker.h"
#include "core/grid.h"
#include "core/rows_model.h"
#include "platform/clock.h"
#include "platform/prompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormtkcx::TFormtkcx(Services& services, QWidget* parent) : QDialog(parent), services_(services) {
    setObjectName("TFormtkcx");
    setWindowTitle(tr("退卡查询"));
    setModal(true);
    resize(720, 460);

    from_ = new DateField(services_.clock, this);
    from_->setObjectName("from");
    to_ = new DateField(services_.clock, this);
    to_->setObjectName("to");
    for (DateField* field : {from_, to_}) {
        field->setMaximumWidth(180);
        field->setDate(services_.clock.today());
    }
    auto* search = new QPushButton(tr("查询"), this);
    search->setObjectName("query");
    search->setAutoDefault(false);
    auto* back = new QPushButton(tr("返回"), this);
    back->setObjectName("back");
    back->setAutoDefault(false);

    auto* group = new QGroupBox(tr("查询条件"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(tr("日期从："), group));
    row->addWidget(from_);
    row->addWidget(new QLabel(tr("到"), group));
    row->addWidget(to_);
    row->addWidget(search);
    row->addWidget(back);
    row->addStretch();

    model_ = new RowsModel({{"fykh", tr("会员卡号")},
                            {"fyxm", tr("会员姓名")},
                            {"tkje", tr("退卡金额")},
                            {"tkrq", tr("日期")},
                            {"czy", tr("操作员")}},
                           true, this);
    grid_ = new QTableView(this);
    grid_->setObjectName("grid");
    configureGrid(grid_, model_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(grid_, 1);

    // Picking a from-date moves the cursor on to the to-date, so a range is entered in order.
    connect(from_, &DateField::picked, this, [this] { to_->edit()->setFocus(); });
    connect(search, &QPushButton::clicked, this, &TFormtkcx::query);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormtkcx::query() {
    const auto found = cardReturns(services_.db, from_->text(), to_->text());
    // On a refusal, focus goes to the to-date only when the refusal names "to". Every other
    // refusal, including one that names no field, sends focus back to the from-date.
    if (!found) {
        services_.prompt.warn(found.message(), found.refusal().caption);
        (found.field() == QLatin1String("to") ? to_ : from_)->edit()->setFocus();
        return;
    }
    // Rows are set even when the list is empty, so results from an earlier search never stay
    // beside the notice that nothing was found.
    model_->setRows(found.value());
    if (found->isEmpty()) services_.prompt.info(tr("没有查询到您需要的记录！"));
}
