#include "platform/database.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <libpq-fe.h>

QString Dialect::autoIncrementKey() const {
    return kind_ == Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "SERIAL PRIMARY KEY";
}
QString Dialect::realType() const {
    return kind_ == Sqlite ? "REAL" : "DOUBLE PRECISION";
}
QString Dialect::dateType() const {
    return kind_ == Sqlite ? "DATE" : "DATE";
}
QString Dialect::dateTimeType() const {
    return kind_ == Sqlite ? "DATETIME" : "TIMESTAMP";
}
QString Dialect::integerType() const {
    return "INTEGER";
}
QString Dialect::textType(int width) const {
    if (kind_ == Postgres && width > 0) return QString("VARCHAR(%1)").arg(width);
    return "TEXT";
}
QString Dialect::foldedKey(const QString& column) const {
    // SQLite's "like" serves a prefix from an index in its NOCASE order; PostgreSQL's "like" with a
    // constant prefix from a text_pattern_ops index on the very expression it compares.
    return kind_ == Sqlite ? column + QStringLiteral(" COLLATE NOCASE")
                           : QStringLiteral("lower(%1) text_pattern_ops").arg(column);
}

QString Dialect::createTemporaryTable() const {
    return "CREATE TEMPORARY TABLE";
}
QString Dialect::beginWrite() const {
    return kind_ == Sqlite ? "BEGIN IMMEDIATE" : "BEGIN";
}
QString Dialect::beginScratch() const {
    return kind_ == Sqlite ? "BEGIN DEFERRED" : "BEGIN";
}
QString Dialect::forUpdate() const {
    return kind_ == Sqlite ? QString() : QStringLiteral(" for update");
}
QString Dialect::serialLock() const {
    return kind_ == Sqlite
               ? QString()
               : QStringLiteral("select pg_advisory_xact_lock(hashtext(:key)), txid_current() as xid");
}

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == '_';
}

// Words that end or join conditions: never a column, and the only words a rewritten column may
// follow or its parameter precede without an operator binding tighter than "like" to either.
bool isJoiningWord(const QString& word) {
    static const QStringList words{"where",  "and",   "or",     "not",  "on",    "when",  "then",   "else",
                                   "end",    "case",  "is",     "in",   "order", "group", "having", "limit",
                                   "offset", "union", "select", "from", "as",    "null"};
    return words.contains(word.toLower());
}

qsizetype skipSpaces(const QString& sql, qsizetype i) {
    while (i < sql.size() && sql.at(i).isSpace())
        ++i;
    return i;
}

// Whether what starts at `at` is a whole operand: nothing before it, or an opening parenthesis, a
// comma or a word that joins conditions.
bool opensOperand(const QString& sql, qsizetype at) {
    qsizetype before = at;
    while (before > 0 && sql.at(before - 1).isSpace())
        --before;
    if (before == 0 || sql.at(before - 1) == '(' || sql.at(before - 1) == ',') return true;
    qsizetype word = before;
    while (word > 0 && isWordChar(sql.at(word - 1)))
        --word;
    return word < before && isJoiningWord(sql.mid(word, before - word));
}

// The column a "like" at `at` compares, when it is a plain (possibly qualified) column preceded
// by nothing that binds tighter: where it starts, or -1.
qsizetype likeColumnStart(const QString& sql, qsizetype at) {
    qsizetype end = at;
    while (end > 0 && sql.at(end - 1).isSpace())
        --end;
    qsizetype start = end;
    while (start > 0 && (isWordChar(sql.at(start - 1)) || sql.at(start - 1) == '.'))
        --start;
    if (start == end || !(sql.at(start).isLetter() || sql.at(start) == '_')) return -1;
    if (isJoiningWord(sql.mid(start, end - start))) return -1;
    return opensOperand(sql, start) ? start : -1;
}

// SQLite's unary "+" before a column, which keeps the column's index out of the plan: PostgreSQL
// has none for text, and its planner needs no such hint.
bool isUnaryPlusOfColumn(const QString& sql, qsizetype at) {
    return at + 1 < sql.size() && (sql.at(at + 1).isLetter() || sql.at(at + 1) == '_') &&
           opensOperand(sql, at);
}

// The bound parameter after a "like" ending at `from` (":name" or "?"), when nothing after it but
// an escape clause binds to it: where the parameter starts and ends, or -1.
std::pair<qsizetype, qsizetype> likeParameter(const QString& sql, qsizetype from) {
    const qsizetype start = skipSpaces(sql, from);
    qsizetype end = start;
    if (end < sql.size() && sql.at(end) == '?') {
        ++end;
    } else if (end + 1 < sql.size() && sql.at(end) == ':' && isWordChar(sql.at(end + 1))) {
        end += 2;
        while (end < sql.size() && isWordChar(sql.at(end)))
            ++end;
    } else {
        return {-1, -1};
    }
    qsizetype next = skipSpaces(sql, end);
    if (sql.mid(next, 6).compare(QLatin1String("escape"), Qt::CaseInsensitive) == 0 &&
        (next + 6 >= sql.size() || !isWordChar(sql.at(next + 6)))) {
        const qsizetype quote = skipSpaces(sql, next + 6);
        if (quote + 2 >= sql.size() || sql.at(quote) != '\'' || sql.at(quote + 2) != '\'') return {-1, -1};
        next = skipSpaces(sql, quote + 3);
    }
    if (next >= sql.size() || sql.at(next) == ')' || sql.at(next) == ',' || sql.at(next) == ';')
        return {start, end};
    qsizetype wordEnd = next;
    while (wordEnd < sql.size() && isWordChar(sql.at(wordEnd)))
        ++wordEnd;
    if (wordEnd > next && isJoiningWord(sql.mid(next, wordEnd - next))) return {start, end};
    return {-1, -1};
}

// A "like" at `at` that translate() already made: "lower(<column>) like lower(<parameter>)".
bool isLoweredLike(const QString& sql, qsizetype at) {
    static const QRegularExpression column("\\blower\\(\\s*[A-Za-z_][\\w.]*\\s*\\)\\s*$",
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameter("^\\s*lower\\(\\s*(:\\w+|\\?)\\s*\\)",
                                              QRegularExpression::CaseInsensitiveOption);
    return column.match(sql.left(at)).hasMatch() && parameter.match(sql.mid(at + 4)).hasMatch();
}

} // namespace

QString Dialect::translate(const QString& sql) const {
    if (kind_ == Sqlite || (!sql.contains(QLatin1String("like"), Qt::CaseInsensitive) && !sql.contains('+')))
        return sql;
    // "like" outside quoted text: a plain column against a bound parameter compares both lowered,
    // which a prefix index on the lowered column serves; any other becomes "ilike". A column's
    // unary "+" goes.
    QString out;
    out.reserve(sql.size() + 32);
    qsizetype copied = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (c == '+' && isUnaryPlusOfColumn(sql, i)) {
            out += sql.mid(copied, i - copied);
            copied = i + 1;
            continue;
        }
        if ((c != 'l' && c != 'L') ||
            sql.mid(i, 4).compare(QLatin1String("like"), Qt::CaseInsensitive) != 0 ||
            (i > 0 && (isWordChar(sql.at(i - 1)) || sql.at(i - 1) == ':')) ||
            (i + 4 < sql.size() && isWordChar(sql.at(i + 4))))
            continue;
        if (isLoweredLike(sql, i)) {
            i += 3;
            continue;
        }
        const qsizetype column = likeColumnStart(sql, i);
        const auto [param, paramEnd] = likeParameter(sql, i + 4);
        if (column >= 0 && param >= 0) {
            qsizetype columnEnd = i;
            while (sql.at(columnEnd - 1).isSpace())
                --columnEnd;
            out += sql.mid(copied, column - copied) + QLatin1String("lower(") +
                   sql.mid(column, columnEnd - column) + QLatin1String(") like lower(") +
                   sql.mid(param, paramEnd - param) + QLatin1Char(')');
            copied = paramEnd;
        } else {
            out += sql.mid(copied, i - copied) + QLatin1String("ilike");
            copied = i + 4;
        }
        i = copied - 1;
    }
    out += sql.mid(copied);
    return out;
}

QVariant Dialect::toDb(const QVariant& value) const {
    if (kind_ != Sqlite) return value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(value.toDate().toString("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(value.toDateTime().toString("yyyy-MM-dd HH:mm:ss"));
    default:
        return value;
    }
}

Database::Database(const QString& connectionName) : connectionName_(connectionName) {}

Database::~Database() {
    close();
}

bool Database::open(const Options& options, QString* error) {
    close();
    options_ = options;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(options.driver, connectionName_);
        if (options.driver == "QPSQL") {
            dialect_ = Dialect(Dialect::Postgres);
            db.setHostName(options.host);
            db.setPort(options.port);
            db.setDatabaseName(options.name);
            db.setUserName(options.user);
            db.setPassword(options.password);
            // Both values are checked where the settings are read; nothing else reaches the string.
            QStringList connect{QStringLiteral("connect_timeout=%1").arg(qMax(1, options.connectTimeout))};
            if (!options.sslMode.isEmpty()) connect << QStringLiteral("sslmode=") + options.sslMode;
            db.setConnectOptions(connect.join(';'));
            description_ = QStringLiteral("PostgreSQL %1%2:%3/%4")
                               .arg(options.user.isEmpty() ? QString() : options.user + "@",
                                    options.host.isEmpty() ? QStringLiteral("localhost") : options.host)
                               .arg(options.port)
                               .arg(options.name);
        } else {
            dialect_ = Dialect(Dialect::Sqlite);
            db.setDatabaseName(options.path);
            description_ = QStringLiteral("SQLite %1").arg(options.path);
            // Only an existing file or a file we may create: never fall back to a memory database.
            // A second program on the same file waits for the first one's write instead of failing.
            // Writes are short, but a counter working without pause can keep taking the lock back
            // before a waiter's next try, so the wait allows for many of them.
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=30000");
        }
        if (!db.open()) {
            if (error) *error = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
            return false;
        }
    }
    try {
        if (dialect_.kind() == Dialect::Sqlite) {
            // A rollback journal with full syncs: a confirmed payment survives a power cut, and the
            // database stays one file that a plain copy backs up.
            // Changing the journal mode needs the write lock, so it is set only when it differs.
            if (scalar("PRAGMA journal_mode").toString().compare("delete", Qt::CaseInsensitive) != 0)
                exec("PRAGMA journal_mode = DELETE");
            exec("PRAGMA synchronous = FULL");
        } else {
            // Statements stay prepared for the connection's life, and after five runs the server
            // may settle on one plan for any value: such a plan cannot find a look-up's prefix in
            // an index and scans. Servers before 12 lack the setting: the failure is let go.
            QSqlQuery setting(handle());
            setting.exec(QStringLiteral("set plan_cache_mode = force_custom_plan"));
        }
    } catch (const DbError& e) {
        if (error) *error = e.message();
        close();
        return false;
    }
    ++generation_;
    lost_ = false;
    scratchWritten_ = false;
    return true;
}

bool Database::reconnect(QString* error) {
    if (dialect_.kind() != Dialect::Postgres || options_.driver != QLatin1String("QPSQL")) return isOpen();
    const bool hadScratch = scratchWritten_ || scratchLost_;
    const Options options = options_;
    if (!open(options, error)) {
        options_ = options;
        lost_ = true;
        return false;
    }
    try {
        if (reconnectHook_) reconnectHook_(*this);
    } catch (const DbError& e) {
        if (error) *error = e.message();
        close();
        lost_ = true;
        return false;
    }
    scratchLost_ = hadScratch;
    if (connectionListener_) connectionListener_(true);
    return true;
}

QString Database::serverName() const {
    if (dialect_.kind() != Dialect::Postgres) return {};
    return options_.host.isEmpty() ? QStringLiteral("localhost") : options_.host;
}

Database::Landed Database::landed(qint64 xid) {
    if (xid == 0) return Landed::Unknown;
    // A session the server ended may still be finishing its commit for a moment.
    for (int wait = 0; wait < 25; ++wait) {
        try {
            const QString status = scalar("select txid_status(:xid)", {{":xid", xid}}).toString();
            if (status == QLatin1String("committed")) return Landed::Yes;
            if (status == QLatin1String("aborted")) return Landed::No;
            if (status != QLatin1String("in progress")) return Landed::Unknown;
        } catch (const DbError&) {
            return Landed::Unknown;
        }
        QThread::msleep(200);
    }
    return Landed::Unknown;
}

void Database::connectionLost() {
    if (lost_) return;
    lost_ = true;
    if (connectionListener_) connectionListener_(false);
}

// libpq knows when the socket to the server is gone, whatever message the failed statement left.
bool Database::serverConnectionBad() const {
    if (dialect_.kind() != Dialect::Postgres) return false;
    const QSqlDatabase h = handle();
    if (!h.isValid() || !h.driver()) return true;
    const QVariant v = h.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "PGconn*") != 0) return false;
    PGconn* conn = *static_cast<PGconn* const*>(v.constData());
    return conn == nullptr || PQstatus(conn) == CONNECTION_BAD;
}

void Database::close() {
    // The prepared statements belong to the connection and go before it.
    forgetPreparedStatements();
    if (!QSqlDatabase::contains(connectionName_)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
    if (depth_ > 0 && observer_) observer_->transactionEnded(false);
    depth_ = 0;
    rollbackOnly_ = false;
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen();
}

QString Database::description() const {
    return description_;
}

QSqlDatabase Database::handle() const {
    return QSqlDatabase::database(connectionName_, false);
}

// PostgreSQL gave the transaction up for another's sake: serialization failure, deadlock, lock
// not available.
static bool isConflictError(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    return code == "40001" || code == "40P01" || code == "55P03";
}

// The server ended the session (administrator command, crash, shutdown) or the link to it broke.
static bool isLostConnectionError(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    return e.type() == QSqlError::ConnectionError || code.startsWith("08") || code == "57P01" ||
           code == "57P02" || code == "57P03";
}

static bool isConstraintError(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    // SQLite: 19 (constraint) and its extended codes; PostgreSQL: class 23 (integrity violation).
    if (code == "19" || code == "2067" || code == "1555" || code.startsWith("23")) return true;
    const QString text = e.databaseText().toLower();
    return text.contains("unique") || text.contains("constraint");
}

// A statement that changes the store: the data statements, the schema statements and COMMIT, where a
// transaction reaches the disk.
static bool isWritingStatement(const QString& sql) {
    static const QRegularExpression space("\\s");
    static const QStringList writing{"insert", "update", "delete", "replace",
                                     "create", "drop",   "alter",  "commit"};
    const QString s = sql.trimmed();
    return writing.contains(s.left(s.indexOf(space)).toLower());
}

// Outside a transaction a statement starts on a working connection when there can be one, and
// a read that met a lost one is simply asked again: it changed nothing either way.
template <class Run> static QSqlQuery retryingReads(Database& db, bool writing, Run run) {
    if (db.isLost() && !db.inTransaction()) db.reconnect();
    try {
        return run();
    } catch (const DbError& e) {
        if (!e.isLost() || db.inTransaction() || writing || !db.reconnect()) throw;
    }
    return run();
}

QSqlQuery Database::exec(const QString& statement, const Params& params) {
    // A write's result is only its count of rows or its returned values, read at once: it may run
    // as a kept statement. A read's result may be iterated while other statements run.
    const bool writing = isWritingStatement(statement);
    return retryingReads(*this, writing, [&] { return run(statement, params, writing); });
}

QSqlQuery Database::execKept(const QString& statement, const Params& params) {
    return retryingReads(*this, isWritingStatement(statement), [&] { return run(statement, params, true); });
}

// How many statements one connection keeps prepared: a counter's working set is a few dozen; the
// query windows' statements vary with their conditions and come and go.
static constexpr int kPreparedLimit = 200;

// Qt discourages copying a query; a copy shares the one prepared statement, which is what the
// connection's statements are kept for.
static QSqlQuery sharing(const QSqlQuery& q) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QSqlQuery(q);
    QT_WARNING_POP
}

QSqlQuery Database::preparedStatement(const QString& sql) {
    auto found = prepared_.constFind(sql);
    if (found == prepared_.constEnd()) {
        auto q = std::make_shared<QSqlQuery>(handle());
        q->setForwardOnly(true);
        if (!q->prepare(sql)) fail(sql, q->lastError());
        if (preparedOrder_.size() >= kPreparedLimit) prepared_.remove(preparedOrder_.takeFirst());
        found = prepared_.insert(sql, std::move(q));
        preparedOrder_.append(sql);
    }
    return sharing(**found);
}

void Database::forgetPreparedStatements() {
    prepared_.clear();
    preparedOrder_.clear();
}

QSqlQuery Database::run(const QString& statement, const Params& params, bool kept) {
    if (faultCountdown_ != 0) faultPoint(statement);
    const QString sql = dialect_.translate(statement);
    // PostgreSQL prepares statements on the server, and schema statements and transaction control
    // cannot be prepared there: a statement without parameters is sent as it stands.
    if (params.isEmpty()) {
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (!q.exec(sql)) fail(sql, q.lastError());
        if (observer_ && depth_ > 0) observer_->statementRun(sql, params);
        return q;
    }
    const bool reuse = kept && dialect_.kind() == Dialect::Postgres;
    QSqlQuery q = reuse ? preparedStatement(sql) : QSqlQuery(handle());
    if (reuse) {
        // A value the caller leaves out is bound as null, never as the previous call's.
        for (qsizetype i = 0; i < q.boundValues().size(); ++i)
            q.bindValue(int(i), QVariant());
    } else {
        q.setForwardOnly(true);
        if (!q.prepare(sql)) fail(sql, q.lastError());
    }
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        const QString name = it.key().startsWith(':') ? it.key() : ":" + it.key();
        q.bindValue(name, dialect_.toDb(it.value()));
    }
    if (!q.exec()) {
        // A statement the server no longer knows (its connection went, or the schema under it
        // changed) is prepared afresh next time.
        if (reuse) {
            prepared_.remove(sql);
            preparedOrder_.removeOne(sql);
        }
        fail(sql, q.lastError());
    }
    if (observer_ && depth_ > 0) observer_->statementRun(sql, params);
    return q;
}

void Database::fail(const QString& sql, const QSqlError& e) {
    const bool lost = dialect_.kind() == Dialect::Postgres &&
                      (isLostConnectionError(e) || !isOpen() || serverConnectionBad());
    QString message = e.text().trimmed();
    if (lost) {
        connectionLost();
        message = QStringLiteral("与数据库服务器 %1 的连接已断开").arg(serverName()) +
                  (message.isEmpty() ? QString() : QStringLiteral("（%1）").arg(message));
    } else if (message.isEmpty()) {
        message = QStringLiteral("数据库没有给出原因的错误");
    }
    if (observer_) observer_->statementFailed(sql, message);
    throw DbError(message, sql, !lost && isConstraintError(e), !lost && isConflictError(e), lost,
                  lost && commitSent_);
}

int Database::execAffected(const QString& sql, const Params& params) {
    return execKept(sql, params).numRowsAffected();
}

static Row toRow(const QSqlQuery& q) {
    Row r;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        r.insert(rec.fieldName(i), q.value(i));
    return r;
}

std::optional<Row> Database::row(const QString& sql, const Params& params) {
    QSqlQuery q = execKept(sql, params);
    if (!q.next()) return std::nullopt;
    return toRow(q);
}

QList<Row> Database::rows(const QString& sql, const Params& params) {
    QSqlQuery q = execKept(sql, params);
    QList<Row> out;
    while (q.next())
        out.append(toRow(q));
    return out;
}

QVariant Database::scalar(const QString& sql, const Params& params) {
    QSqlQuery q = execKept(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

bool Database::exists(const QString& sql, const Params& params) {
    QSqlQuery q = execKept(sql, params);
    return q.next();
}

void Database::begin(bool scratch) {
    if (depth_++ > 0) return;
    rollbackOnly_ = false;
    commitSent_ = false;
    scratchTransaction_ = scratch;
    xid_ = 0;
    try {
        writeTimer_.start();
        exec(scratch ? dialect_.beginScratch() : dialect_.beginWrite());
    } catch (...) {
        depth_ = 0;
        throw;
    }
}

void Database::finish(bool commit) {
    if (depth_ <= 0) return;
    if (!commit) rollbackOnly_ = true;
    if (--depth_ > 0) return;
    const bool doCommit = !rollbackOnly_;
    rollbackOnly_ = false;
    if (doCommit) {
        try {
            // The transaction's id, to look up afterwards whether a commit cut off by a lost
            // connection was stored (serial numbers usually asked for it already).
            if (dialect_.kind() == Dialect::Postgres && !scratchTransaction_ && xid_ == 0)
                xid_ = scalar("select txid_current()").toLongLong();
            commitSent_ = true;
            exec("COMMIT");
            commitSent_ = false;
            if (scratchTransaction_) scratchWritten_ = true;
            ++commits_;
            lastWriteNs_ = writeTimer_.nsecsElapsed();
        } catch (...) {
            commitSent_ = false;
            try {
                exec("ROLLBACK");
            } catch (...) {
            }
            if (observer_) observer_->transactionEnded(false);
            throw;
        }
    } else {
        try {
            exec("ROLLBACK");
        } catch (...) {
        }
    }
    if (observer_) observer_->transactionEnded(doCommit);
}

void Database::faultPoint(const QString& sql) {
    const bool writing = isWritingStatement(sql);
    ++faultStatements_;
    if (writing) ++faultWrites_;
    if (faultCountdown_ < 0 || (faultWritesOnly_ && !writing)) return;
    if (--faultCountdown_ > 0) return;
    faultFired_ = true;
    throw DbError(QStringLiteral("disk I/O error (failure point)"), sql, false);
}

Transaction::Transaction(Database& db, Kind kind) : db_(db) {
    db_.begin(kind == Kind::Scratch);
}

Transaction::~Transaction() {
    if (!done_) db_.finish(false);
}

void Transaction::commit() {
    if (done_) return;
    done_ = true;
    db_.finish(true);
}

QDate dbDate(const QVariant& value) {
    if (value.isNull()) return {};
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
    const QString s = value.toString().trimmed();
    if (s.isEmpty()) return {};
    return QDate::fromString(s.left(10), "yyyy-MM-dd");
}

QDateTime dbDateTime(const QVariant& value) {
    if (value.isNull()) return {};
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
    if (value.typeId() == QMetaType::QDate) return value.toDate().startOfDay();
    const QString s = value.toString().trimmed();
    if (s.isEmpty()) return {};
    QDateTime dt = QDateTime::fromString(s.left(19), "yyyy-MM-dd HH:mm:ss");
    if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), "yyyy-MM-dd");
        if (d.isValid()) dt = d.startOfDay();
    }
    return dt;
}
