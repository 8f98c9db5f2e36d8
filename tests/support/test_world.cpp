/*
 * Sets up test worlds on SQLite or on a PostgreSQL server picked by environment variables, and
 * gives tests helpers to list, dump, count and block writes to the store's tables. For PostgreSQL
 * the MULAN_TEST_PGSQL string is parsed into Database::Options, the process creates its own
 * database once, and each new TestWorld drops and recreates the public schema before opening the
 * store on it. Worlds in one process therefore share that database, and each new world starts from
 * an empty schema.
 */
#include "support/test_world.h"

#include "core/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <stdexcept>

namespace {

// Bumped by each world so its HeadlessServices gets a distinct connection name: "test1", "test2"
// and so on.
int nextConnection = 0;

QString pgConnection() {
    return qEnvironmentVariable("MULAN_TEST_PGSQL");
}

// "key=value key=value" as PostgreSQL's connection strings write it.
QString field(const QString& connection, const QString& key) {
    // The key must begin the string or follow whitespace, so with "host=db port=5433" and key
    // "port" it captures "5433". A missing key gives an empty string, and a value ends at its
    // first whitespace.
    const QRegularExpression re("(?:^|\\s)" + key + "=(\\S*)");
    const auto m = re.match(connection);
    return m.hasMatch() ? m.captured(1) : QString();
}

Database::Options serverOptions(const QString& name) {
    const QString c = pgConnection();
    Database::Options o;
    o.driver = "QPSQL";
    o.host = field(c, "host");
    // An empty or absent port falls back to 5432, PostgreSQL's default.
    o.port = field(c, "port").isEmpty() ? 5432 : field(c, "port").toInt();
    o.name = name;
    o.user = field(c, "user");
    o.password = field(c, "password");
    return o;
}

// The process's own database on the server, made once, so that test processes running side by
// side never wipe each other's worlds.
QString processDatabase() {
    // The lambda runs only on the first call, so every world in the process reuses the database it
    // creates.
    static const QString name = [] {
        // The process id keeps names apart across processes: pid 4242 gives "mulan_test_4242".
        const QString own = QStringLiteral("mulan_test_%1").arg(QCoreApplication::applicationPid());
        Database admin("test_admin");
        QString error;
        // The admin connection uses the dbname from the connection string, because PostgreSQL
        // cannot drop the database a session is connected to.
        if (!admin.open(serverOptions(field(pgConnection(), "dbname")), &error))
            throw std::runtime_error("cannot reach the PostgreSQL test server: " + error.toStdString());
        // Drops any database left with the same name by an earlier process that had this pid.
        admin.exec("drop database if exists " + own);
        admin.exec("create database " + own + " template template0 encoding 'UTF8'");
        return own;
    }();
    return name;
}

void wipe(const Database::Options& options) {
    Database db("test_wipe");
    QString error;
    if (!db.open(options, &error))
        throw std::runtime_error("cannot open the PostgreSQL test database: " + error.toStdString());
    // Cascade removes every object in the schema, so the store opened next starts empty.
    db.exec("drop schema if exists public cascade");
    db.exec("create schema public");
}

} // namespace

Backend processBackend() {
    const QString asked = qEnvironmentVariable("MULAN_TEST_BACKEND").toLower();
    return asked == "postgresql" || asked == "postgres" ? Backend::Postgres : Backend::Sqlite;
}

std::optional<QString> postgresUnavailable() {
    if (pgConnection().isEmpty())
        return QStringLiteral("MULAN_TEST_PGSQL is not set (no PostgreSQL server for the tests)");
    return std::nullopt;
}

TestWorld::TestWorld(bool demo, Backend backend)
    : HeadlessServices(QDir(dir.path()).filePath("mulan.ini"), QString("test%1").arg(++nextConnection)) {
    settings.admin_password = kTestAdminPassword;
    if (backend == Backend::Postgres) {
        if (const auto reason = postgresUnavailable()) throw std::runtime_error(reason->toStdString());
        // The process database must exist before wipe can connect to it, and wipe must finish
        // before the settings point the store at it.
        const Database::Options o = serverOptions(processDatabase());
        wipe(o);
        settings.db_driver = "postgresql";
        settings.db_host = o.host;
        settings.db_port = QString::number(o.port);
        settings.db_name = o.name;
        settings.db_user = o.user;
        settings.db_password = o.password;
    }
    QString error;
    if (!openStore(db, dir.path(), settings, clock, &error, demo))
        throw std::runtime_error(("cannot open the test database: " + error).toStdString());
    reloadParameters(db, session, settings);
}

TestWorld::~TestWorld() {
    db.close();
}

bool TestWorld::openAnotherConnection(Database& other, QString* error) {
    QString ignored;
    // The caller may pass a null error, so the local string takes the message instead. Demo is
    // passed as false.
    return openStore(other, home(), settings, clock, error ? error : &ignored, false);
}

int TestWorld::count(const QString& table, const QString& where, const Params& params) {
    // The table name and the where text are pasted into the SQL, and only params are bound.
    return db
        .scalar("select count(*) from " + table + (where.isEmpty() ? QString() : " where " + where), params)
        .toInt();
}

void TestWorld::refuseWrites(const QString& table, const QString& event, const QString& message,
                             const QString& condition) {
    // allowWrites builds the same name from table and event to find this trigger again.
    const QString name = "refuse_" + table + "_" + event;
    if (onPostgres()) {
        // PostgreSQL triggers need a function, and the message is pasted inside its quoted
        // literal.
        db.exec(QString("create or replace function %1() returns trigger language plpgsql as "
                        "$$ begin raise exception '%2'; end $$")
                    .arg(name, message));
        db.exec(QString("create trigger %1 before %2 on %3 for each row %4 execute function %1()")
                    .arg(name, event, table, condition.isEmpty() ? QString() : "when (" + condition + ")"));
        return;
    }
    // A temp trigger belongs to this connection alone and can also sit on its temporary tables.
    db.exec(QString("create temp trigger %1 before %2 on %3 %4 begin select raise(abort, '%5'); end")
                .arg(name, event, table, condition.isEmpty() ? QString() : "when " + condition, message));
}

void TestWorld::allowWrites(const QString& table, const QString& event) {
    const QString name = "refuse_" + table + "_" + event;
    // PostgreSQL's drop trigger must name the table; the function is left in place.
    db.exec(onPostgres() ? QString("drop trigger %1 on %2").arg(name, table) : "drop trigger " + name);
}

namespace {
QString cell(const QVariant& v) {
    // Null is written as "<null>" so that a dump shows it apart from an empty string.
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}
} // namespace

QStringList tableNames(Database& db) {
    // On SQLite '^' escapes the underscore so only names starting "sqlite_" are skipped. On
    // PostgreSQL relpersistence 't' adds the temporary tables this session can see.
    const QString sql = db.dialect().kind() == Dialect::Sqlite
                            ? "select name from sqlite_master where type='table' and name not like "
                              "'sqlite^_%' escape '^' union "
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
        // Sorting makes a dump independent of the order select * returns rows in.
        rows.sort();
        out << table + QStringLiteral(" (%1 rows)").arg(rows.size());
        out << rows;
    }
    return out;
}
