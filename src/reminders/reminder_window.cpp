/*
 * Builds the system reminder window: four lists in a two-by-two grid, each a QueryModel over a
 * PagedQuery from reminder_ops. Only the consumption and event lists get "确认" and "全部" buttons.
 * Both kinds go through confirmOne or confirmAll, with modelOf and listedDay mapping a
 * ReminderKind to its model and to the day it was read for. reload stores that day before reading,
 * so "全部" later acknowledges by the same conditions the shown list used. Each acknowledgement ends
 * with a reload of its list.
 */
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

// Returns the widget holding both buttons and hands the buttons back through the out-parameters.
// Their object names are the prefix plus "Confirm" or "All", e.g. "lineConfirm".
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
    birthdays_ = pagedModel(birthdayColumns());
    lowBalances_ = pagedModel(lowBalanceColumns());
    lines_ = pagedModel(consumptionReminderColumns());
    events_ = pagedModel(eventReminderColumns());

    // group always writes its grid to an out-pointer. The birthday and low-balance grids are not
    // kept, so both write here.
    QTableView* unused = nullptr;
    QPushButton *lineOne, *lineAll, *eventOne, *eventAll;
    // The button rows are made with the window as parent; group then moves them into their group
    // box.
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

// Every model made here reports a failed read as an error titled "错误".
QueryModel* TFormxtts::pagedModel(QList<GridColumn> columns) {
    auto* model = new QueryModel(services_.db, std::move(columns), true, this);
    connect(model, &QueryModel::readFailed, this,
            [this](const QString& m) { services_.prompt.error(m, tr("错误")); });
    return model;
}

QGroupBox* TFormxtts::group(const QString& title, RowsModel* model, QTableView** grid, QWidget* buttons) {
    auto* box = new QGroupBox(title, this);
    auto* view = new QTableView(box);
    configureGrid(view, model);
    *grid = view;
    auto* layout = new QVBoxLayout(box);
    // The buttons are placed above the grid.
    if (buttons) {
        buttons->setParent(box);
        layout->addWidget(buttons);
    }
    layout->addWidget(view);
    return box;
}

void TFormxtts::showList(QueryModel* model, const PagedQuery& query) {
    if (const auto shown = model->setQuery(query); !shown)
        services_.prompt.error(shown.message(), shown.refusal().caption);
}

void TFormxtts::refresh() {
    showList(birthdays_, birthdayMembers(services_.clock.today()));
    showList(lowBalances_, lowBalanceMembers(services_.session.lowBalanceThreshold));
    reload(ReminderKind::ConsumptionLine);
    reload(ReminderKind::Event);
}

void TFormxtts::reload(ReminderKind kind) {
    const QDate today = services_.clock.today();
    // The day is stored before the read, so it matches the conditions of the list shown, even when
    // the read is refused.
    listedDay(kind) = today;
    showList(modelOf(kind), dueReminders(kind, today));
}

void TFormxtts::confirmOne(ReminderKind kind, QTableView* grid) {
    QueryModel* model = modelOf(kind);
    if (model->rowCount() == 0) return;
    const QModelIndex index = grid->currentIndex();
    // With no current index the first row is taken, e.g. a list of three rows with nothing clicked
    // acknowledges row 0.
    const int row = index.isValid() ? index.row() : 0;
    const Row r = model->rowAt(row);
    const QString question = kind == ReminderKind::Event
                                 ? tr("您确定要事件名称为：") + r.value("sjmc").toString()
                                 : tr("您确定要商品名称为：") + r.value("spmc").toString();
    if (!services_.prompt.ask(question + tr("记录吗，如果确认开启软件时不在显示了"))) return;
    // A single iid is passed, written inside acknowledgeReminders' one write.
    const Outcome<> done = acknowledgeReminders(services_.db, kind, {r.value("iid").toLongLong()});
    if (!done) services_.prompt.error(done.message(), done.refusal().caption);
    // The list is reloaded even after a refusal, and with today's date, so a list read on an
    // earlier day comes back with today's reminders.
    reload(kind);
}

void TFormxtts::confirmAll(ReminderKind kind) {
    // An empty list asks nothing.
    if (modelOf(kind)->rowCount() == 0) return;
    if (!services_.prompt.ask(tr("您确认要全部确认吗？"))) return;
    // By the conditions the list was read with, never by walking its pages.
    const Outcome<> done = acknowledgeAllDue(services_.db, kind, listedDay(kind));
    if (!done) services_.prompt.error(done.message(), done.refusal().caption);
    reload(kind);
}

void TFormxtts::confirmLine() {
    confirmOne(ReminderKind::ConsumptionLine, linesGrid_);
}
void TFormxtts::confirmAllLines() {
    confirmAll(ReminderKind::ConsumptionLine);
}
void TFormxtts::confirmEvent() {
    confirmOne(ReminderKind::Event, eventsGrid_);
}
void TFormxtts::confirmAllEvents() {
    confirmAll(ReminderKind::Event);
}
