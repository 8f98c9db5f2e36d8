#pragma once

#include "core/child_window.h"
#include "reminders/reminder_ops.h"

class QGroupBox;
class QPushButton;
class QTableView;
class RowsModel;

// TFormxtts "系统提醒信息": today's birthdays and the members with a low balance, and the
// consumption follow-ups and member events that have come due, each acknowledged with "确认" (the
// chosen row) or "全部" (every listed row).
class TFormxtts : public ChildWindow {
    Q_OBJECT
  public:
    explicit TFormxtts(Services& services, QWidget* parent = nullptr);

    // Reads the four lists again.
    void refresh();

    RowsModel* birthdays() const { return birthdays_; }
    QueryModel* lowBalances() const { return lowBalances_; }
    QueryModel* consumptionReminders() const { return lines_; }
    RowsModel* events() const { return events_; }
    QTableView* linesGrid() const { return linesGrid_; }
    QTableView* eventsGrid() const { return eventsGrid_; }

    void confirmLine();
    void confirmAllLines();
    void confirmEvent();
    void confirmAllEvents();

  private:
    QGroupBox* group(const QString& title, RowsModel* model, QTableView** grid, QWidget* buttons = nullptr);
    void fill(RowsModel* model, const Outcome<QList<Row>>& rows);
    // The due consumption lines, counted and read a page at a time.
    void showDueLines();
    // The list of a kind again, after acknowledging.
    void reload(ReminderKind kind);
    void confirmOne(ReminderKind kind, QTableView* grid, RowsModel* model);
    void confirmAll(ReminderKind kind, RowsModel* model);

    RowsModel* birthdays_;
    QueryModel* lowBalances_;
    QueryModel* lines_;
    RowsModel* events_;
    QTableView* linesGrid_ = nullptr;
    QTableView* eventsGrid_ = nullptr;
};
