#pragma once

#include <QObject>
#include <QString>

#include "platform/database.h"
#include "platform/outcome.h"

// How many times an operation is run again after the server gave its transaction up for another
// counter's (a deadlock); the last failure is then refused.
inline constexpr int kConflictRetries = 3;

// Shown when counters kept getting in each other's way.
QString conflictRefusal();

// Runs one confirmed operation as one transaction: the body's refusal or a database error rolls
// everything back. A database error comes back as a refusal with `failure`, or with the
// platform's own message when no failure text is given. When the server gives the transaction up
// for another counter's, the body runs again from the start in a new transaction (the body only
// reads and writes the store, so running it again is safe).
template <class T, class Body>
Outcome<T> writeAll(Database& db, Body&& body, const QString& failure = {}) {
    const bool outermost = !db.inTransaction();
    for (int attempt = 0;; ++attempt) {
        try {
            Transaction tx(db);
            Outcome<T> out = body();
            if (out.ok()) tx.commit();
            return out;
        } catch (const DbError& e) {
            if (e.isConflict() && outermost && attempt < kConflictRetries) continue;
            const QString message = e.isConflict() ? conflictRefusal() : failure.isEmpty() ? e.message() : failure;
            return Outcome<T>::refuse(message, {}, QObject::tr("错误"));
        }
    }
}

// Reads a list for a window to show. A database error comes back as a refusal carrying the
// platform's message, so a damaged table is shown as an error and never looks like "no data".
Outcome<QList<Row>> readList(Database& db, const QString& sql, const Params& params = {});

// A "like" pattern for what begins with the typed text; a typed "%" or "_" matches itself (the
// statement declares the backslash as its escape character: "like :p escape '\'").
QString likePrefix(const QString& typed);
