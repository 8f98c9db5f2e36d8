#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <utility>

#include "platform/database.h"
#include "platform/outcome.h"

// How many times an operation is run again after the server gave its transaction up for another
// counter's (a deadlock); the last failure is then refused.
inline constexpr int kConflictRetries = 3;

// Shown when counters kept getting in each other's way.
QString conflictRefusal();

// Turns a database error that is not a conflict into the refusal the operator sees.
using DbErrorMapper = std::function<Refusal(const DbError&)>;

// Runs one confirmed operation as one transaction: the body's refusal or a database error rolls
// everything back. A database error comes back as the refusal `mapError` makes of it (called
// after the rollback). When the server gives the transaction up for another counter's, the body
// runs again from the start in a new transaction (the body only reads and writes the store, so
// running it again is safe); the last such failure is refused with `conflictRefusal()`.
template <class T, class Body> Outcome<T> writeAll(Database& db, Body&& body, const DbErrorMapper& mapError) {
    const bool outermost = !db.inTransaction();
    for (int attempt = 0;; ++attempt) {
        try {
            Transaction tx(db);
            Outcome<T> out = body();
            if (out.ok()) tx.commit();
            return out;
        } catch (const DbError& e) {
            if (e.isConflict() && outermost && attempt < kConflictRetries) continue;
            if (e.isConflict()) return Outcome<T>::refuse(conflictRefusal(), {}, QObject::tr("错误"));
            return Outcome<T>(mapError(e));
        }
    }
}

// The database's own message, with no caption: for operations whose errors the window shows as
// they come.
inline Refusal dbErrorMessage(const DbError& e) {
    return Refusal{e.message(), {}, {}};
}

// As above; a database error comes back as a refusal with `failure`, or with the platform's own
// message when no failure text is given.
template <class T, class Body> Outcome<T> writeAll(Database& db, Body&& body, const QString& failure = {}) {
    return writeAll<T>(db, std::forward<Body>(body), [&failure](const DbError& e) {
        return Refusal{failure.isEmpty() ? e.message() : failure, {}, QObject::tr("错误")};
    });
}

// Edits this counter's scratch lists (temporary tables: the item list, exchange picks, pending
// count items) as one transaction that takes no lock on the store, so the edit never waits for
// another program's write. The body may read the store but must write only scratch tables. A
// database error comes back as a refusal with `failure`, or the platform's own message.
template <class T, class Body>
Outcome<T> editScratch(Database& db, Body&& body, const DbErrorMapper& mapError) {
    try {
        Transaction tx(db, Transaction::Kind::Scratch);
        Outcome<T> out = body();
        if (out.ok()) tx.commit();
        return out;
    } catch (const DbError& e) {
        return Outcome<T>(mapError(e));
    }
}
template <class T, class Body>
Outcome<T> editScratch(Database& db, Body&& body, const QString& failure = {}) {
    return editScratch<T>(db, std::forward<Body>(body), [&failure](const DbError& e) {
        return Refusal{failure.isEmpty() ? e.message() : failure, {}, QObject::tr("错误")};
    });
}

// Reads a list for a window to show. A database error comes back as a refusal carrying the
// platform's message, so a damaged table is shown as an error and never looks like "no data".
Outcome<QList<Row>> readList(Database& db, const QString& sql, const Params& params = {});

// A "like" pattern for what begins with the typed text; a typed "%" or "_" matches itself (the
// statement declares the backslash as its escape character: "like :p escape '\'").
QString likePrefix(const QString& typed);
