#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "platform/database.h"
#include "platform/outcome.h"
#include "platform/store_file_check.h"

// How many times an operation is run again after the server gave its transaction up for another
// counter's (a deadlock); the last failure is then refused.
inline constexpr int kConflictRetries = 3;

// Shown when counters kept getting in each other's way.
QString conflictRefusal();

// Turns a database error that is not a conflict into the refusal the operator sees.
using DbErrorMapper = std::function<Refusal(const DbError&)>;

// What became of an operation whose connection to the shared server was lost.
enum class AfterLoss {
    RunAgain,    // reconnected, and the transaction certainly did not commit
    Stored,      // reconnected, and the server confirms the commit landed
    Unreachable, // the server cannot be reached now
    Unknown,     // reconnected, but whether the commit landed cannot be told
};
// Reconnects after `lost` and, when COMMIT was on its way, asks the server whether it landed.
AfterLoss afterLostConnection(Database& db, const DbError& lost);
// Reconnects a connection already known to be lost; true when it works again.
bool reconnectNow(Database& db);
// Shown when the shared server cannot be reached: nothing of the operation was stored.
Refusal serverUnreachableRefusal(const Database& db);
// Shown when the connection went while the operation was being stored and the server cannot say
// whether it was.
Refusal commitUnknownRefusal(const Database& db);
// For an operation that settles a scratch list (the item list, the exchange picks, the pending
// count items): after a reconnect lost the lists, refuses once, so a half list is never settled;
// the operator enters it again.
std::optional<Refusal> scratchListRefusal(Database& db);

// Runs one confirmed operation as one transaction: the body's refusal or a database error rolls
// everything back. A database error comes back as the refusal `mapError` makes of it (called
// after the rollback). When the server gives the transaction up for another counter's, the body
// runs again from the start in a new transaction (the body only reads and writes the store, so
// running it again is safe); the last such failure is refused with `conflictRefusal()`.
// When the connection to the shared server is lost, the program reconnects and runs the body
// again only if its transaction certainly did not commit; a commit cut off on its way is looked
// up, and reported as done only when the server confirms it.
template <class T, class Body> Outcome<T> writeAll(Database& db, Body&& body, const DbErrorMapper& mapError) {
    const bool outermost = !db.inTransaction();
    bool ranAgainAfterLoss = false;
    for (int attempt = 0;; ++attempt) {
        std::optional<Outcome<T>> out;
        try {
            if (outermost && db.isLost() && !reconnectNow(db))
                return Outcome<T>(serverUnreachableRefusal(db));
            Transaction tx(db);
            out.emplace(body());
            if (out->ok()) tx.commit();
            return std::move(*out);
        } catch (const DbError& e) {
            if (e.isConflict() && outermost && attempt < kConflictRetries) continue;
            if (e.isConflict()) return Outcome<T>::refuse(conflictRefusal(), {}, QObject::tr("错误"));
            if (e.isLost() && outermost) {
                switch (afterLostConnection(db, e)) {
                case AfterLoss::RunAgain:
                    if (ranAgainAfterLoss) return Outcome<T>(serverUnreachableRefusal(db));
                    ranAgainAfterLoss = true;
                    continue;
                case AfterLoss::Stored:
                    if (out) return std::move(*out);
                    return Outcome<T>(commitUnknownRefusal(db));
                case AfterLoss::Unreachable:
                    return Outcome<T>(serverUnreachableRefusal(db));
                case AfterLoss::Unknown:
                    return Outcome<T>(commitUnknownRefusal(db));
                }
            }
            // A restore by another program replaced the file under this connection: SQLite's
            // "readonly database" would not tell the operator what to do.
            if (storeFileReplaced(db))
                return Outcome<T>::refuse(storeReplacedMessage(), {}, QObject::tr("提示"));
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
// After a reconnect that lost the lists, the first edit is refused (the operator starts the list
// again), so a list never continues half lost.
template <class T, class Body>
Outcome<T> editScratch(Database& db, Body&& body, const DbErrorMapper& mapError) {
    for (int attempt = 0;; ++attempt) {
        try {
            if (db.isLost() && !reconnectNow(db)) return Outcome<T>(serverUnreachableRefusal(db));
            if (const auto lost = scratchListRefusal(db)) return Outcome<T>(*lost);
            Transaction tx(db, Transaction::Kind::Scratch);
            Outcome<T> out = body();
            if (out.ok()) tx.commit();
            return out;
        } catch (const DbError& e) {
            // A scratch edit's commit never matters beyond the lost connection: run it again on
            // a new one, where the list check above decides.
            if (e.isLost() && attempt == 0 && !db.inTransaction() && reconnectNow(db)) continue;
            if (e.isLost()) return Outcome<T>(serverUnreachableRefusal(db));
            return Outcome<T>(mapError(e));
        }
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
