#pragma once

#include <QObject>
#include <QString>

#include "platform/database.h"
#include "platform/outcome.h"

namespace operators {

inline QString tr(const char* text) { return QObject::tr(text); }

// Runs one confirmed operation as one transaction; a database error rolls everything back and
// comes back as a refusal carrying the platform's message.
template <class T, class Body>
Outcome<T> writeAll(Database& db, Body&& body) {
    try {
        Transaction tx(db);
        Outcome<T> out = body();
        if (out.ok()) tx.commit();
        return out;
    } catch (const DbError& e) {
        return Outcome<T>::refuse(e.message(), {}, tr("错误"));
    }
}

// Reads a list; a database error gives an empty list rather than a crash.
inline QList<Row> readRows(Database& db, const QString& sql, const Params& params = {}) {
    try {
        return db.rows(sql, params);
    } catch (const DbError&) {
        return {};
    }
}

} // namespace operators
