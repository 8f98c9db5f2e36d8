#pragma once

#include <QList>

#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"

class Clock;

// The log-in log `yhczrz`: one row per checked log-in attempt, listed by date.
void writeLoginLog(Database& db, const Clock& clock, const QString& code);

struct LoginLogList {
    QList<Row> rows;
    QString message; // shown when nothing was found
};

// Rows of the inclusive date range, in the order they were written.
Outcome<LoginLogList> queryLoginLog(Services& s, const QString& from, const QString& to);
// Empties the whole log (whatever the dates) and lists the range again.
Outcome<LoginLogList> clearLoginLog(Services& s, const QString& from, const QString& to);
