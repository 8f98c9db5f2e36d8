#include "reminders/reminder_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/grid.h"
#include "core/rows_model.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/prompt.h"

namespace {

QWidget* confirmButtons(QWidget* parent, const QString& prefix, QPushButton** one, QPushButton** all) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    *one = new QPushButton(QObject::tr("确认"), box);
    (*one)->setObjectName(prefix + "Confirm");
    *all = new QPushButton(QObject::tr("全部"), box);
    (*all)->setObjectName(prefix + "All");
    row->addWidget(*one);
    row->addWidget(*all);
    row->addStretch();
    return box;
}

} // namespace

TFormxtts::TFormxtts(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormxtts", tr("系统提醒信息"), parent) {
    birthdays_ = new RowsModel(birthdayColumns(), true, this);
    lowBalances_ = new QueryModel(services_.db, lowBalanceColumns(), true, this);
    connect(lowBalances_, &QueryModel::readFailed, this,
            [this](const QString& m) { services_.prompt.error(m, tr("错误")); });
    lines_ = new QueryModel(services_.db, consumptionReminderColumns(), true, this);
    connect(lines_, &QueryModel::readFailed, this,
            [this](const QString& m) { services_.prompt.error(m, tr("错误")); });
    events_ = new RowsModel(eventReminderColumns(), true, this);

    QTableView* unused = nullptr;
    QPushButton *lineOne, *lineAll, *eventOne, *eventAll;
    QWidget* lineButtons = confirmButtons(this, "line", &lineOne, &lineAll);
    QWidget* eventButtons = confirmButtons(this, "event", &eventOne, &eventAll);

    auto* layout = new QGridLayout(this);
    layout->addWidget(group(tr("会员生日提示记录"), birthdays_, &unused), 0, 0);
    layout->addWidget(group(tr("余额不足会员信息"), lowBalances_, &unused), 0, 1);
    layout->addWidget(group(tr("消费后商品提示记录"), lines_, &linesGrid_, lineButtons), 1, 0);
    layout->addWidget(group(tr("事件提示记录"), events_, &eventsGrid_, eventButtons), 1, 1);

    connect(lineOne, &QPushButton::clicked, this, &TFormxtts::confirmLine);
    connect(lineAll, &QPushButton::clicked, this, &TFormxtts::confirmAllLines);
    connect(eventOne, &QPushButton::clicked, this, &TFormxtts::confirmEvent);
    connect(eventAll, &QPushButton::clicked, this, &TFormxtts::confirmAllEvents);
    refresh();
}

QGroupBox* TFormxtts::group(const QString& title, RowsModel* model, QTableView** grid, QWidget* buttons) {
    auto* box = new QGroupBox(title, this);
    auto* view = new QTableView(box);
    configureGrid(view, model);
    *grid = view;
    auto* layout = new QVBoxLayout(box);
    if (buttons) {
        buttons->setParent(box);
        layout->addWidget(buttons);
    }
    layout->addWidget(view);
    return box;
}

void TFormxtts::fill(RowsModel* model, const Outcome<QList<Row>>& rows) {
    if (!rows) {
        model->setRows({});
        services_.prompt.error(rows.message(), rows.refusal().caption);
        return;
    }
    model->setRows(rows.value());
}

void TFormxtts::refresh() {
    const QDate today = services_.clock.today();
    fill(birthdays_, birthdayMembers(services_.db, today));
    if (const auto shown = lowBalances_->setQuery(lowBalanceMembers(services_.session.lowBalanceThreshold));
        !shown)
        services_.prompt.error(shown.message(), shown.refusal().caption);
    showDueLines();
    fill(events_, dueEvents(services_.db, today));
}

void TFormxtts::confirmOne(ReminderKind kind, QTableView* grid, RowsModel* model) {
    if (model->rowCount() == 0) return;
    const QModelIndex index = grid->currentIndex();
    const int row = index.isValid() ? index.row() : 0;
    const Row r = model->rowAt(row);
    const QString question = kind == ReminderKind::Event
                                 ? tr("您确定要事件名称为：") + r.value("sjmc").toString()
                                 : tr("您确定要商品名称为：") + r.value("spmc").toString();
    if (!services_.prompt.ask(question + tr("记录吗，如果确认开启软件时不在显示了"))) return;
    const Outcome<> done = acknowledgeReminders(services_.db, kind, {r.value("iid").toLongLong()});
    if (!done) services_.prompt.error(done.message(), done.refusal().caption);
    reload(kind);
}

void TFormxtts::showDueLines() {
    if (const auto shown = lines_->setQuery(dueConsumptionReminders(services_.clock.today())); !shown)
        services_.prompt.error(shown.message(), shown.refusal().caption);
}

void TFormxtts::reload(ReminderKind kind) {
    if (kind == ReminderKind::Event)
        fill(events_, dueEvents(services_.db, services_.clock.today()));
    else
        showDueLines();
}

void TFormxtts::confirmAll(ReminderKind kind, RowsModel* model) {
    if (model->rowCount() == 0) return;
    if (!services_.prompt.ask(tr("您确认要全部确认吗？"))) return;
    QList<qlonglong> iids;
    for (int row = 0; row < model->rowCount(); ++row)
        iids << model->value(row, "iid").toLongLong();
    const Outcome<> done = acknowledgeReminders(services_.db, kind, iids);
    if (!done) services_.prompt.error(done.message(), done.refusal().caption);
    reload(kind);
}

void TFormxtts::confirmLine() {
    confirmOne(ReminderKind::ConsumptionLine, linesGrid_, lines_);
}
void TFormxtts::confirmAllLines() {
    confirmAll(ReminderKind::ConsumptionLine, lines_);
}
void TFormxtts::confirmEvent() {
    confirmOne(ReminderKind::Event, eventsGrid_, events_);
}
void TFormxtts::confirmAllEvents() {
    confirmAll(ReminderKind::Event, events_);
}
