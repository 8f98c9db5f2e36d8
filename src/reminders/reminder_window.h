#pragma once

#include "core/child_window.h"
#include "reminders/reminder_ops.h"

class QGroupBox;
class QPushButton;
class QTableView;
class RowsModel;

// TFormxtts "系统提醒信息": today's birthdays and the members with a low balance, and the
// consumption follow-ups and member events that have come due, each acknowledged with "确认" (the
// chosen row) or "全部" (every listed row). Each list is read a page at a time.
class TFormxtts : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormxtts(Services& services, QWidget* parent = nullptr);

    // Reads the four lists again.
    void refresh();

    QueryModel* birthdays() const { return birthdays_; }
    QueryModel* lowBalances() const { return lowBalances_; }
    QueryModel* consumptionReminders() const { return lines_; }
    QueryModel* events() const { return events_; }
    QTableView* linesGrid() const { return linesGrid_; }
    QTableView* eventsGrid() const { return eventsGrid_; }

    void confirmLine();
    void confirmAllLines();
    void confirmEvent();
    void confirmAllEvents();

  private:
    // A list read a page at a time; a page that cannot be read is reported as an error.
    QueryModel* pagedModel(QList<GridColumn> columns);
    QGroupBox* group(const QString& title, RowsModel* model, QTableView** grid, QWidget* buttons = nullptr);
    // Counts the list and shows its first rows; a refusal is shown.
    void showList(QueryModel* model, const PagedQuery& query);
    QueryModel* modelOf(ReminderKind kind) const { return kind == ReminderKind::Event ? events_ : lines_; }
    // The due reminders of a kind, read for today (again after acknowledging).
    void reload(ReminderKind kind);
    void confirmOne(ReminderKind kind, QTableView* grid);
    void confirmAll(ReminderKind kind);

    QueryModel* birthdays_;
    QueryModel* lowBalances_;
    QueryModel* lines_;
    QueryModel* events_;
    QTableView* linesGrid_ = nullptr;
    QTableView* eventsGrid_ = nullptr;
    // The day each due list was read for, which "全部" acknowledges by: a list left open past
    // midnight does not take the next day's reminders with it.
    QDate linesDay_;
    QDate eventsDay_;
    QDate& listedDay(ReminderKind kind) { return kind == ReminderKind::Event ? eventsDay_ : linesDay_; }
};
