#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class Dialect;

struct ColumnDef {
    enum Kind { Key, Text, Real, Integer, Decimal, Date, DateTime };
    QString name;
    Kind kind;
    int width = 0; // characters, for text
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    // Working lists private to one counter: created per connection as temporary tables.
    bool scratch = false;
    QStringList columnNames() const;
};

namespace schema {

constexpr int kCurrentVersion = 14;

const QList<TableDef>& tables();
// The width in characters of a text column, or 0 when it has none (or is unknown). Entry fields
// stop at it and operations refuse what is longer.
int columnWidth(const QString& table, const QString& column);
const TableDef* table(const QString& name);
QString createStatement(const TableDef& table, const Dialect& dialect);

// Brings the database to the current version: creates missing tables and indexes and runs the
// numbered migration steps not yet applied, then, for a database that had none, `seedNew` — all in
// one transaction, so two programs starting on a new file seed it once. Safe to run on every
// start; it writes nothing when the database is current.
void migrate(Database& db, const std::function<void()>& seedNew = {});
int version(Database& db);

// Brings the query planner's statistics up to date after a bulk change (a migration step on an
// existing store, an import), so it knows which index narrows a statement: SQLite analyses the
// named tables (every table when none), sampling a bounded number of rows of each index;
// PostgreSQL analyses them. Runs outside any transaction (a no-op inside one); a failure only
// leaves the plans as they were, so it is ignored.
void refreshStatistics(Database& db, const QStringList& tables = {});
// When the program closes, on SQLite: analyses the tables this connection read through an index
// whose statistics are missing or stale (PRAGMA optimize), sampling as above. PostgreSQL's
// autovacuum keeps a server's statistics.
void optimizeAtClose(Database& db);

// The connection's private working lists (pending count items, temporary consumption lines,
// exchange lines). Run once per connection.
void createScratchTables(Database& db);

} // namespace schema
