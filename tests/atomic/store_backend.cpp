/*
 * Chooses and opens the stores the all-or-nothing tests run on, and adds helpers for their failure
 * messages. SQLite is always listed; PostgreSQL is listed only when backendUnavailable finds no
 * reason against it.
 */
#include "atomic/store_backend.h"

#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

#include "core/session.h"
#include "core/store.h"

std::vector<Backend> availableBackends() {
    std::vector<Backend> out{Backend::Sqlite};
    if (!backendUnavailable(Backend::Postgres)) out.push_back(Backend::Postgres);
    return out;
}

const char* backendName(Backend backend) {
    return backend == Backend::Sqlite ? "Sqlite" : "Postgres";
}

std::optional<QString> backendUnavailable(Backend backend) {
    if (backend == Backend::Sqlite) return std::nullopt;
    // The reason from postgresUnavailable is kept and extended, so the skipped test says the table
    // ran on SQLite alone.
    if (const auto reason = postgresUnavailable())
        return *reason + ": the all-or-nothing table ran on SQLite only";
    return std::nullopt;
}

std::unique_ptr<TestWorld> openWorld(Backend backend) {
    return std::make_unique<TestWorld>(true, backend);
}

QString dumpDifference(const QStringList& before, const QStringList& after) {
    const QSet<QString> a(before.begin(), before.end());
    const QSet<QString> b(after.begin(), after.end());
    QStringList lines;
    int shown = 0;
    // The counter only advances on a line missing from the other side, so eight removed lines show
    // the first six. The sides are compared as sets, so a line present on both sides, however
    // often, is never shown.
    for (const QString& line : before)
        if (!b.contains(line) && shown++ < 6) lines << "  - " + line;
    shown = 0;
    for (const QString& line : after)
        if (!a.contains(line) && shown++ < 6) lines << "  + " + line;
    return lines.join('\n');
}

bool outsideTransaction(Database& db) {
    if (db.inTransaction()) return false;
    if (db.dialect().kind() != Dialect::Sqlite) return true;
    // SQLite refuses BEGIN inside an open transaction.
    try {
        db.exec("BEGIN");
        db.exec("ROLLBACK");
        return true;
    } catch (const DbError&) {
        return false;
    }
}
