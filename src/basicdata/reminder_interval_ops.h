#pragma once

#include <QDate>

#include "basicdata/ops_support.h"

struct Services;

// Reminder intervals (fy_spxhhtsb): after a consumption of these goods, remind in so many days.

// Reads refuse with the database's message when the table cannot be read.
Outcome<QList<Row>> reminderRows(Database& db);
// Goods that have no interval yet, of one category or of all ("所有" or empty).
Outcome<QList<Row>> goodsWithoutReminder(Database& db, const QString& category);
Outcome<Done> addReminder(Services& services, const QString& spmc, const QString& tsjg);
Outcome<Done> changeReminder(Services& services, const QVariant& iid, const QString& tsjg);
Outcome<Done> deleteReminder(Services& services, const QString& spmc);

// What a new consumption line of the goods records: with an interval, the reminder date is
// today + interval and the line is flagged "是"; without one, today + 720 days and "否".
// The handled flag `sfcl` starts "否" either way. Throws DbError like any statement.
struct ReminderDate {
    QDate tsrq;
    bool flagged = false;
    QString sftsjl; // "是" / "否"
    QString sfcl;   // "否"
};
ReminderDate reminderDateFor(Database& db, const QString& spmc, const QDate& today);
