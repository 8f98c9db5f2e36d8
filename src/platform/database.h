#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// Named parameters: keys may be written with or without the leading colon.
using Params = QVariantMap;
using Row = QVariantMap;

// A statement failed. `constraint` is set when a unique or key constraint refused the write;
// `conflict` when the server gave up the transaction because of another counter's (a deadlock or a
// serialization failure), so the whole operation may be tried again. `lost` when the connection to
// the server is gone (the server restarted or ended this counter's session); `duringCommit` when it
// went while COMMIT was on its way, so the transaction may or may not have been stored.
class DbError : public std::runtime_error {
  public:
    DbError(const QString& message, const QString& sql, bool constraint, bool conflict = false,
            bool lost = false, bool duringCommit = false)
        : std::runtime_error(message.toStdString()), message_(message), sql_(sql), constraint_(constraint),
          conflict_(conflict), lost_(lost), duringCommit_(duringCommit) {}
    QString message() const { return message_; }
    QString sql() const { return sql_; }
    bool isConstraint() const { return constraint_; }
    bool isConflict() const { return conflict_; }
    bool isLost() const { return lost_; }
    bool isDuringCommit() const { return duringCommit_; }

  private:
    QString message_;
    QString sql_;
    bool constraint_;
    bool conflict_;
    bool lost_;
    bool duringCommit_;
};

// The differences between the embedded SQLite store and a shared PostgreSQL server.
class Dialect {
  public:
    enum Kind { Sqlite, Postgres };
    explicit Dialect(Kind kind = Sqlite) : kind_(kind) {}
    Kind kind() const { return kind_; }
    QString autoIncrementKey() const;
    QString realType() const;
    QString dateType() const;
    QString dateTimeType() const;
    QString integerType() const;
    QString textType(int width) const;
    QString createTemporaryTable() const;
    // The key of an index that serves case-insensitive prefix look-ups of `column` (the form
    // translate() gives those look-ups): the column folded to one case, in an order where the
    // values beginning alike lie together.
    QString foldedKey(const QString& column) const;
    // Statement that starts a write transaction. On SQLite it holds the write lock from the start, so
    // a write transaction sees nothing change under it; on PostgreSQL counters write side by side
    // and the rows an operation checks are locked as it reads them (forUpdate, serialLock).
    QString beginWrite() const;
    // Starts a transaction that writes only this connection's temporary tables (the scratch lists):
    // it takes no lock on the store, so it never queues behind another program's write.
    QString beginScratch() const;
    // Appended to a read inside a write transaction whose values the operation checks and then
    // changes (a card's balance, points, uses): the row stays locked until the commit, so another
    // counter waits instead of checking against a value about to change.
    QString forUpdate() const;
    // A statement, taking :key, that holds a lock named by the key until the transaction ends; empty
    // where the transaction's write lock already serialises. Serial numbers take it before reading
    // the day's highest number. On PostgreSQL it also returns the transaction's id (column "xid"),
    // by which a commit cut off by a lost connection is looked up afterwards.
    QString serialLock() const;
    // Converts a bound value to what the driver stores (dates as ISO text on SQLite).
    QVariant toDb(const QVariant& value) const;
    // The statement as this backend reads it. Statements are written with SQLite's "like", which
    // ignores the case of letters. On PostgreSQL "<column> like <parameter>" becomes
    // "lower(<column>) like lower(<parameter>)", which an index on foldedKey(column) serves; any
    // other "like" becomes "ilike", which matches the same but no index serves. SQLite's unary "+"
    // before a column (keeping its index out of a plan) goes. Translating twice changes nothing.
    QString translate(const QString& sql) const;

  private:
    Kind kind_;
};

class Transaction;
class DatabaseFaults;

// Watches the connection for the program's log: every statement run inside a write transaction,
// how each transaction ended, and every statement that failed.
class DatabaseObserver {
  public:
    virtual ~DatabaseObserver() = default;
    virtual void statementRun(const QString& sql, const Params& params) = 0;
    virtual void transactionEnded(bool committed) = 0;
    virtual void statementFailed(const QString& sql, const QString& message) = 0;
};

// The one connection of the program. Statements throw DbError on failure; operations catch it at
// their boundary, where the transaction guard has already rolled everything back.
class Database {
  public:
    struct Options {
        QString driver = "QSQLITE"; // or "QPSQL"
        QString path;               // SQLite file
        QString host;
        int port = 5432;
        QString name;
        QString user;
        QString password;
        QString sslMode;        // libpq's sslmode; empty: libpq's default
        int connectTimeout = 5; // seconds a connection attempt may take, so no window hangs for minutes
    };

    // Whether a transaction whose COMMIT was cut off by a lost connection was stored.
    enum class Landed { Yes, No, Unknown };

    explicit Database(const QString& connectionName = "main");
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open(const Options& options, QString* error = nullptr);
    void close();
    bool isOpen() const;
    // Which store the connection works on, for the status line: never the password.
    QString description() const;
    const Dialect& dialect() const { return dialect_; }
    QSqlDatabase handle() const;

    QSqlQuery exec(const QString& sql, const Params& params = {});
    int execAffected(const QString& sql, const Params& params = {});
    std::optional<Row> row(const QString& sql, const Params& params = {});
    QList<Row> rows(const QString& sql, const Params& params = {});
    QVariant scalar(const QString& sql, const Params& params = {});
    bool exists(const QString& sql, const Params& params = {});

    bool inTransaction() const { return depth_ > 0; }

    // The shared server: a connection the server ended (restart, terminated session) is noticed by
    // the statement that meets it, which throws DbError with isLost(). reconnect() opens a new one
    // with the same options; `generation()` counts the connections opened so far.
    bool reconnect(QString* error = nullptr);
    bool isLost() const { return lost_; }
    int generation() const { return generation_; }
    // The server's name as the operator knows it (host, or "localhost"); empty on SQLite.
    QString serverName() const;
    QString serverHost() const { return options_.host; }
    int serverPort() const { return options_.port; }
    // Run after every reconnect, on the new connection (recreating this counter's scratch tables).
    void setReconnectHook(std::function<void(Database&)> hook) { reconnectHook_ = std::move(hook); }
    // Told when the connection is lost (false) and when it is back (true).
    void setConnectionListener(std::function<void(bool connected)> listener) {
        connectionListener_ = std::move(listener);
    }
    // The id of the current (or last) write transaction on PostgreSQL, once a serial lock or the
    // commit asked for it; 0 when unknown.
    qint64 transactionId() const { return xid_; }
    void noteTransactionId(const QVariant& xid) { xid_ = xid.toLongLong(); }
    // After a reconnect: whether the transaction `xid` was stored before the connection went.
    Landed landed(qint64 xid);

    // The scratch lists (temporary tables) live in the connection and go with it. After a
    // reconnect that lost lists with rows in them, scratchLost() is true until a window starts its
    // list again (acknowledgeScratchLoss()).
    bool scratchLost() const { return scratchLost_; }
    void acknowledgeScratchLoss() { scratchLost_ = false; }

    // The observer (none by default) is told what happens on this connection; it must outlive it.
    void setObserver(DatabaseObserver* observer) { observer_ = observer; }

    // How many write transactions committed on this connection, and how long the last one held
    // the write lock (from its BEGIN to its COMMIT or ROLLBACK): what benchmarks report.
    qint64 commitCount() const { return commits_; }
    qint64 lastWriteNanoseconds() const { return lastWriteNs_; }

  private:
    friend class Transaction;
    // The tests' failure point (tests/atomic): only that class can arm it, so no window can.
    friend class DatabaseFaults;
    void begin(bool scratch);
    void finish(bool commit);
    void faultPoint(const QString& sql);

    // `kept`: the caller reads the result before the same statement runs again (row, rows, scalar,
    // exists, execAffected, and writes through exec), so on PostgreSQL the statement may come from
    // this connection's prepared ones.
    QSqlQuery run(const QString& sql, const Params& params, bool kept = false);
    QSqlQuery execKept(const QString& sql, const Params& params);
    QSqlQuery preparedStatement(const QString& sql);
    void forgetPreparedStatements();
    [[noreturn]] void fail(const QString& sql, const QSqlError& error);
    void connectionLost();
    bool serverConnectionBad() const;

    QString connectionName_;
    QString description_;
    Options options_;
    int generation_ = 0;
    bool lost_ = false;
    bool commitSent_ = false;
    bool scratchWritten_ = false;
    bool scratchLost_ = false;
    bool scratchTransaction_ = false;
    qint64 xid_ = 0;
    std::function<void(Database&)> reconnectHook_;
    std::function<void(bool)> connectionListener_;
    Dialect dialect_;
    int depth_ = 0;
    bool rollbackOnly_ = false;
    qint64 commits_ = 0;
    qint64 lastWriteNs_ = 0;
    QElapsedTimer writeTimer_;
    DatabaseObserver* observer_ = nullptr;
    // PostgreSQL: statements with parameters prepared on the server once per connection, by their
    // text, oldest first. Qt's driver otherwise prepares, runs and deallocates every statement: three
    // round trips where one does, which a branch on a slower link feels in every operation.
    QHash<QString, std::shared_ptr<QSqlQuery>> prepared_;
    QStringList preparedOrder_;
    // The failure point: 0 when unused (one integer test per statement), below 0 while only
    // counting, otherwise how many statements (or writing statements) remain until the one that
    // fails as if the disk had failed there.
    int faultCountdown_ = 0;
    bool faultWritesOnly_ = false;
    bool faultFired_ = false;
    int faultStatements_ = 0;
    int faultWrites_ = 0;
};

// Commit or roll back. Guards nest: an inner guard joins the outer transaction, and an inner
// guard left without commit() dooms the whole transaction, so partial writes never land.
class Transaction {
  public:
    enum class Kind { Write, Scratch };
    // A Scratch transaction may write only temporary tables; one nested in a Write joins it.
    explicit Transaction(Database& db, Kind kind = Kind::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Database& db_;
    bool done_ = false;
};

// Reads a date or date-time column whatever the driver returned (a date, or ISO text).
QDate dbDate(const QVariant& value);
QDateTime dbDateTime(const QVariant& value);
