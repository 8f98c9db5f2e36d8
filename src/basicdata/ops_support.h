#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "platform/database.h"
#include "platform/outcome.h"

// What a name-keyed save did: updated the row of that name or inserted a new one, and the
// message to show (empty for none).
struct Saved {
    bool updated = false;
    QString message;
};

namespace basicdata {

inline QString tr(const char* text) {
    return QObject::tr(text);
}

inline bool blank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Converts a number field; text the key filter let through but that is no number ("1.2.3") is
// refused with a message naming the field, before anything is written.
std::optional<Refusal> readNumber(const QString& text, const QString& caption, const QString& field,
                                  double* out);

// Runs one confirmed operation as one transaction; a database error rolls everything back and
// comes back as a refusal with the platform's message, or with `failure` when one is given.
template <class T, class Body> Outcome<T> writeAll(Database& db, Body&& body, const QString& failure = {}) {
    try {
        Transaction tx(db);
        Outcome<T> out = body();
        if (out.ok()) tx.commit();
        return out;
    } catch (const DbError& e) {
        return Outcome<T>::refuse(failure.isEmpty() ? e.message() : failure);
    }
}

// A "like" pattern matching what begins with the typed text; "%" and "_" typed are matched as
// themselves (the statements declare the backslash as the escape character).
QString likePrefix(const QString& typed);

// Reads a list; a database error gives an empty list rather than a crash.
QList<Row> readRows(Database& db, const QString& sql, const Params& params = {});

} // namespace basicdata
