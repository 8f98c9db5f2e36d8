#include "atomic/store_backend.h"

#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

#include "core/session.h"
#include "core/store.h"

namespace {

QString pgConnection() {
    return qEnvironmentVariable("MULAN_TEST_PGSQL");
}

QString cell(const QVariant& v) {
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// "key=value key=value" as the PostgreSQL connection strings write it.
QString field(const QString& connection, const QString& key) {
    const QRegularExpression re("(?:^|\\s)" + key + "=(\\S*)");
    const auto m = re.match(connection);
    return m.hasMatch() ? m.captured(1) : QString();
}

void usePostgres(TestWorld& w) {
    const QString c = pgConnection();
    w.settings.db_driver = "QPSQL";
    w.settings.db_host = field(c, "host");
    w.settings.db_port = field(c, "port").isEmpty() ? "5432" : field(c, "port");
    w.settings.db_name = field(c, "dbname");
    w.settings.db_user = field(c, "user");
    w.settings.db_password = field(c, "password");
    Database::Options o;
    o.driver = "QPSQL";
    o.host = w.settings.db_host;
    o.port = w.settings.db_port.toInt();
    o.name = w.settings.db_name;
    o.user = w.settings.db_user;
    o.password = w.settings.db_password;
    QString error;
    w.db.close();
    if (!w.db.open(o, &error)) throw std::runtime_error("cannot open PostgreSQL: " + error.toStdString());
    // A throw-away database: every world starts from an empty schema.
    w.db.exec("drop schema if exists public cascade");
    w.db.exec("create schema public");
    w.db.close();
    if (!openStore(w.db, w.home(), w.settings, w.clock, &error, true))
        throw std::runtime_error("cannot create the store on PostgreSQL: " + error.toStdString());
    reloadParameters(w.db, w.session, w.settings);
}

} // namespace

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
    if (pgConnection().isEmpty())
        return QStringLiteral("MULAN_TEST_PGSQL is not set: the all-or-nothing table ran on SQLite only");
    return std::nullopt;
}

std::unique_ptr<TestWorld> openWorld(Backend backend) {
    auto w = std::make_unique<TestWorld>(true);
    if (backend == Backend::Postgres) usePostgres(*w);
    return w;
}

QStringList tableNames(Database& db) {
    const QString sql = db.dialect().kind() == Dialect::Sqlite
                            ? "select name from sqlite_master where type='table' union "
                              "select name from sqlite_temp_master where type='table' order by 1"
                            : "select tablename as name from pg_tables where schemaname='public' union "
                              "select relname from pg_class where relkind='r' and relpersistence='t' and "
                              "pg_table_is_visible(oid) order by 1";
    QStringList out;
    for (const Row& r : db.rows(sql))
        out << r.value("name").toString();
    return out;
}

QStringList dumpTables(Database& db) {
    QStringList out;
    for (const QString& table : tableNames(db)) {
        QStringList rows;
        for (const Row& r : db.rows("select * from " + table)) {
            QStringList cells;
            for (auto it = r.constBegin(); it != r.constEnd(); ++it)
                cells << it.key() + "=" + cell(it.value());
            rows << table + ": " + cells.join(", ");
        }
        rows.sort();
        out << table + QStringLiteral(" (%1 rows)").arg(rows.size());
        out << rows;
    }
    return out;
}

QString dumpDifference(const QStringList& before, const QStringList& after) {
    const QSet<QString> a(before.begin(), before.end());
    const QSet<QString> b(after.begin(), after.end());
    QStringList lines;
    int shown = 0;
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
