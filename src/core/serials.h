#pragma once

#include <QDate>
#include <QString>

class Database;

// Transaction serial numbers: prefix + "YYMMDD" + operator number (3) + counter.
enum class SerialKind {
    Appointment /*YY*/,
    CardIssue /*BK*/,
    CountPurchase /*CS*/,
    Recharge /*CZ*/,
    Consumption /*XH*/
};

QString serialPrefix(SerialKind kind);

// The next serial for the operator on the day. Call it inside the transaction that writes the row
// carrying it: the transaction's write lock (SQLite) or a lock on the serial's stem held to the
// commit (PostgreSQL) keeps another counter from taking the same number, and the unique index on
// the column refuses a duplicate should one slip through.
// Past the counter's width (9999, 99999 for appointments) the counter simply grows a digit.
QString nextSerial(Database& db, SerialKind kind, const QString& operatorNumber, const QDate& today);
