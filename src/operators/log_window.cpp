/*
 * Shows the log-in log for a date range in a grid. Both date fields start at today. "查询" passes
 * their text to queryLoginLog and loads the returned rows into the model. The hidden "清除数据" button
 * asks for confirmation before clearLoginLog empties the log and lists the range again. Refusals
 * appear as warnings with their caption.
 */
#include "operators/log_window.h"

#include "core/date_picker.h"
#include "core/grid.h"
#include "core/rows_model.h"
#include "operators/log_ops.h"
#include "platform/clock.h"
#include "platform/prompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFormrzcx::TFormrzcx(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormrzcx", tr("操作员日志查询"), parent) {
    from_ = new DateField(services_.clock, this);
    from_->setObjectName("from");
    to_ = new DateField(services_.clock, this);
    to_->setObjectName("to");
    for (DateField* field : {from_, to_})
        field->setMaximumWidth(180);
    from_->setDate(services_.clock.today());
    to_->setDate(services_.clock.today());

    auto* search = new QPushButton(tr("查询"), this);
    auto* back = new QPushButton(tr("返回"), this);
    clear_ = new QPushButton(tr("清除数据"), this);
    // Starts hidden. clearButton() lets the window's owner show it when clearing should be
    // offered.
    clear_->setVisible(false);

    auto* group = new QGroupBox(tr("查询条件"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(tr("日期从"), group));
    row->addWidget(from_);
    row->addWidget(new QLabel(tr("到"), group));
    row->addWidget(to_);
    row->addWidget(search);
    row->addWidget(back);
    row->addWidget(clear_);
    row->addStretch();

    // Three columns keyed by row fields. The sbsj column holds the time text that writeLoginLog
    // stores, such as "登录时间：09:15:00".
    model_ = new RowsModel({{"yhmc", tr("操作员")}, {"sbsj", tr("上、下班时间")}, {"drq", tr("日期")}}, false,
                           this);
    grid_ = new QTableView(this);
    grid_->setObjectName("grid");
    configureGrid(grid_, model_);
    grid_->setColumnWidth(0, 120);
    grid_->setColumnWidth(1, 200);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(grid_);

    connect(search, &QPushButton::clicked, this, &TFormrzcx::query);
    connect(back, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    connect(clear_, &QPushButton::clicked, this, &TFormrzcx::clearLog);
}

// On a refusal the grid keeps its previous rows. On success the rows are replaced even when empty,
// and the "no data" message is then shown as information.
void TFormrzcx::query() {
    const auto found = queryLoginLog(services_, from_->text(), to_->text());
    if (!found) {
        services_.prompt.warn(found.message(), found.refusal().caption);
        return;
    }
    model_->setRows(found->rows);
    if (!found->message.isEmpty()) services_.prompt.info(found->message);
}

void TFormrzcx::clearLog() {
    // Answering no leaves the log untouched.
    if (!services_.prompt.ask(tr("您确定要清空数据吗？"), tr("询问"))) return;
    const auto found = clearLoginLog(services_, from_->text(), to_->text());
    if (!found) {
        services_.prompt.warn(found.message(), found.refusal().caption);
        return;
    }
    // Unlike query(), an empty result after clearing shows no message.
    model_->setRows(found->rows);
}
