#pragma once

#include <QDate>
#include <QList>

#include "core/rows_model.h"
#include "platform/database.h"
#include "platform/outcome.h"

struct Session;

// The reminders of the day: members whose birthday it is, members whose balance has run low,
// consumption lines whose follow-up has come due and member events that have come due.

// Members celebrating their birthday on the day, by card number, read a page at a time and found
// through the index on birthdays.
PagedQuery birthdayMembers(const QDate& today);
// Members whose balance is below the threshold to the cent, by card number, read a page at a time;
// never the walk-in card.
PagedQuery lowBalanceMembers(double threshold);
// Consumption lines carrying a reminder due on or before the day and not yet acknowledged.
// Read a page at a time.
PagedQuery dueConsumptionReminders(const QDate& today);
// Member events due on or before the day and not yet acknowledged, by card. Read a page at a time.
PagedQuery dueEvents(const QDate& today);

// Whether the reminder window opens after a log-in: a birthday today or a low balance.
Outcome<bool> remindersDue(Database& db, const Session& session, const QDate& today);

// "确认" and "全部": the listed reminders are acknowledged (`sfcl` "是") together, so they are not
// shown again.
enum class ReminderKind { ConsumptionLine, Event };
// The due reminders of a kind: dueConsumptionReminders or dueEvents.
PagedQuery dueReminders(ReminderKind kind, const QDate& today);
Outcome<> acknowledgeReminders(Database& db, ReminderKind kind, const QList<qlonglong>& iids);
// "全部": every reminder of the kind due on the day, in one statement, however many pages the
// list holds.
Outcome<> acknowledgeAllDue(Database& db, ReminderKind kind, const QDate& today);

QList<GridColumn> birthdayColumns();
QList<GridColumn> lowBalanceColumns();
QList<GridColumn> consumptionReminderColumns();
QList<GridColumn> eventReminderColumns();
