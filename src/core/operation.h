#pragma once

#include <QObject>
#include <QString>

#include "platform/database.h"
#include "platform/outcome.h"

// Runs one confirmed operation as one transaction: the body's refusal or a database error rolls
// everything back. A database error comes back as a refusal with `failure`, or with the
// platform's own message when no failure text is given.
template <class T, class Body>
Outcome<T> writeAll(Database& db, Body&& body, const QString& failure = {}) {
    try {
        Transaction tx(db);
        Outcome<T> out = body();
        if (out.ok()) tx.commit();
        return out;
    } catch (const DbError& e) {
        return Outcome<T>::refuse(failure.isEmpty() ? e.message() : failure, {}, QObject::tr("错误"));
    }
}

// Reads a list for a window to show. A database error comes back as a refusal carrying the
// platform's message, so a damaged table is shown as an error and never looks like "no data".
Outcome<QList<Row>> readList(Database& db, const QString& sql, const Params& params = {});

// A "like" pattern for what begins with the typed text; a typed "%" or "_" matches itself (the
// statement declares the backslash as its escape character: "like :p escape '\'").
QString likePrefix(const QString& typed);
