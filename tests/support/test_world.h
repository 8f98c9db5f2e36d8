#pragma once

#include <optional>
#include <ostream>

#include "support/headless_services.h"

// The store a test world runs on. A test process runs its worlds on PostgreSQL when
// MULAN_TEST_BACKEND is "postgresql"; MULAN_TEST_PGSQL then names a throw-away server
// ("host=... port=... dbname=... user=... password=..."), on which the process makes a database of
// its own and each world wipes it.
enum class Backend { Sqlite, Postgres };
Backend processBackend();
// Why PostgreSQL cannot run here (MULAN_TEST_PGSQL unset); nothing when it can.
std::optional<QString> postgresUnavailable();

// A fresh world per test: its own program folder and database, a clock fixed at
// 2024-03-05 10:00:00, a scripted prompt, no SMS device, reports recorded instead of shown, the
// operator "admin" numbered "001".
struct TestWorld : TemporaryFolder, HeadlessServices {
    explicit TestWorld(bool demo = false) : TestWorld(demo, processBackend()) {}
    TestWorld(bool demo, Backend backend);
    ~TestWorld();

    QString home() const { return dir.path(); }
    bool onPostgres() const { return db.dialect().kind() == Dialect::Postgres; }

    // Makes the store refuse writes as a failing disk would: every `event` ("insert", "update" or
    // "delete") on `table`, where `condition` holds when given (written with new./old.), fails with
    // `message` until allowWrites. Works on the connection's working lists as on the shared tables.
    void refuseWrites(const QString& table, const QString& event, const QString& message = "disk full",
                      const QString& condition = {});
    void allowWrites(const QString& table, const QString& event);

    // Opens this world's store on `other`, as a second counter starting on it would: the same
    // SQLite file or PostgreSQL database, with working lists of its own.
    bool openAnotherConnection(Database& other, QString* error = nullptr);

    // Small conveniences for assertions.
    QVariant scalar(const QString& sql, const Params& params = {}) { return db.scalar(sql, params); }
    int count(const QString& table, const QString& where = {}, const Params& params = {});
};

// Every table of the store, the connection's own scratch lists included.
QStringList tableNames(Database& db);
// Every row of every table as text, sorted, so two dumps are equal exactly when the data is.
QStringList dumpTables(Database& db);

// The factory password the test worlds seed "admin" with.
inline constexpr const char* kTestAdminPassword = "8888";

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
