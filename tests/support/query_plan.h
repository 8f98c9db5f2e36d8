#pragma once

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include <functional>

#include "core/query_base.h"
#include "platform/database.h"

// Plan checks shared by the suites whose windows list growing tables: the statements a list
// window sends, and what the store plans for them that grows with a big table: on SQLite reading
// it whole or sorting its rows, on PostgreSQL reading it whole.

// A statement as the program sends it, with its parameters, and the index it reads its table
// along in order (a list's pages and its export stop or stream as they go).
struct Sent {
    Sent(QString sql_, Params params_, QString along_ = {})
        : sql(std::move(sql_)), params(std::move(params_)), along(std::move(along_)) {}
    QString sql;
    Params params;
    QString along;
};

// Records the statements an operation runs. The connection reports statements only inside a
// transaction, so the operation is run inside one that is then rolled back.
struct Recorder : DatabaseObserver {
    QList<Sent> sent;
    void statementRun(const QString& sql, const Params& params) override { sent << Sent{sql, params}; }
    void transactionEnded(bool) override {}
    void statementFailed(const QString&, const QString&) override {}
};

inline QList<Sent> statementsRunBy(Database& db, const std::function<void()>& work) {
    Recorder recorder;
    db.setObserver(&recorder);
    {
        Transaction tx(db);
        work();
    }
    db.setObserver(nullptr);
    return recorder.sent;
}

// Every statement a grid runs for a paged list: its count, its first page, the pages after and
// before a page read, and the last page read backwards.
inline QList<Sent> statementsOf(const PagedQuery& paged) {
    Params beside = paged.params;
    for (int i = 0; i < paged.keyColumns().size(); ++i)
        beside.insert(paged.afterParam(i), 1);
    return {{paged.countStatement(), paged.params},
            {paged.pageStatement(0), paged.params, paged.index},
            {paged.pageAfterStatement(), beside, paged.index},
            {paged.pageBeforeStatement(), beside, paged.index},
            {paged.pageFromEndStatement(0, 10), paged.params, paged.index}};
}

// Every statement a list window runs for its statements: the grid's (above), the whole list
// (report and export) and the totals. A list the grid keeps as a snapshot reads the big tables
// once, to write it; its pages read the kept rows.
inline QList<Sent> statementsOf(const QueryStatements& q, const Dialect& dialect = Dialect()) {
    const ListStatement list = q.list.forStore(dialect);
    const PagedQuery paged = list.paged();
    QList<Sent> out;
    if (paged.snapshot)
        out << Sent{paged.snapshot->select(dialect), paged.params, paged.snapshot->index};
    else
        out = statementsOf(paged);
    out << Sent{list.sql(), list.where.params(), list.index};
    if (q.totals) out << Sent{q.totals->sql(), q.totals->where.params()};
    return out;
}

// The tables that grow with every member, member event, deposit and checkout.
inline const QRegularExpression
    kBigTable("\\b(fy_xhmxb|fy_xhhzb|fy_sffsb|fy_czb|fy_khkhb|fy_fydqtsxmb|sum_card_day)\\b");
inline const QRegularExpression
    kFullScanOfBigTable("^SCAN (fy_xhmxb|fy_xhhzb|fy_sffsb|fy_czb|fy_khkhb|fy_fydqtsxmb|sum_card_day)\\b");

// PostgreSQL's plan of a statement as the program runs it: prepared, with its parameters as "$n",
// then run with the values, so the plan is made for those values (a look-up's prefix among them).
// The tables of a test are small, where reading one whole is rightly cheaper than any index; with
// that ruled out but as the last resort, a table still read whole is one no index serves.
inline QStringList postgresPlan(Database& db, const Sent& s) {
    // Transaction control recorded with the reads has no plan.
    if (!s.sql.trimmed().startsWith("select", Qt::CaseInsensitive)) return {};
    static int statements = 0;
    const QString name = QStringLiteral("plan_check_%1").arg(++statements);
    const QString sql = db.dialect().translate(s.sql);
    static const QRegularExpression placeholder("'[^']*'|(?<!:):([A-Za-z_]\\w*)");
    QString numbered;
    QStringList values;
    qsizetype copied = 0;
    for (auto it = placeholder.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).isEmpty()) continue;
        const QVariant value =
            s.params.contains(m.captured(0)) ? s.params.value(m.captured(0)) : s.params.value(m.captured(1));
        QSqlField field(QString(), value.metaType());
        field.setValue(value);
        values << db.handle().driver()->formatValue(field);
        numbered += sql.mid(copied, m.capturedStart() - copied) + QStringLiteral("$%1").arg(values.size());
        copied = m.capturedEnd();
    }
    numbered += sql.mid(copied);
    QStringList steps;
    Transaction tx(db); // left without commit: the setting ends with it
    db.exec("set local enable_seqscan = off");
    // Sent as it stands: the statement is translated already, and its "$n" are no parameters of
    // the connection's.
    QSqlQuery prepare(db.handle());
    if (!prepare.exec("prepare " + name + " as " + numbered))
        throw DbError(prepare.lastError().text(), numbered, false);
    // A page's "after" values stand in as 1 whatever the key (statementsOf): a date or a text key
    // gets one of its type.
    const QStringList types = db.scalar("select array_to_string(parameter_types, ',') from "
                                        "pg_prepared_statements where name= :name",
                                        {{":name", name}})
                                  .toString()
                                  .split(',');
    for (qsizetype i = 0; i < values.size() && i < types.size(); ++i) {
        if (values[i] != "1") continue;
        if (types[i] == "date" || types[i].startsWith("timestamp"))
            values[i] = "'2024-03-05'";
        else if (types[i] == "text" || types[i] == "character varying")
            values[i] = "'1'";
        else if (types[i] == "tid")
            values[i] = "'(0,1)'";
    }
    const QString run = values.isEmpty() ? name : name + "(" + values.join(", ") + ")";
    for (const Row& r : db.rows("explain execute " + run))
        steps << r.first().toString();
    db.exec("deallocate " + name);
    return steps;
}

// PostgreSQL plans by the statistics of the tables, which a test's fresh tables do not have yet.
inline void analyzeOnPostgres(Database& db) {
    if (db.dialect().kind() == Dialect::Postgres) db.exec("analyze");
}

// A step of PostgreSQL's plan reading a big table whole. The totals per goods and per takings
// hold a few rows a day and are read whole for a goods field without a period, as on SQLite.
inline const QRegularExpression kPostgresScanOfBigTable(
    "Seq Scan on (fy_xhmxb|fy_xhhzb|fy_sffsb|fy_czb|fy_khkhb|fy_fydqtsxmb|sum_card_day)\\b");

// The steps of the plan that grow with a big table: a scan of it (on SQLite other than along the
// index the statement reads its rows in order by), and on SQLite a sort of its rows for ORDER BY
// (a grouped list sorts its groups, which is allowed).
inline QStringList planFaultsIn(Database& db, const Sent& s) {
    if (db.dialect().kind() == Dialect::Postgres) return postgresPlan(db, s).filter(kPostgresScanOfBigTable);
    QStringList steps;
    for (const Row& r : db.rows("explain query plan " + s.sql, s.params))
        steps << r.value("detail").toString();
    const bool readsBigTable = !steps.filter(kBigTable).isEmpty();
    const bool grouped = s.sql.contains(" group by ", Qt::CaseInsensitive);
    QStringList faults;
    for (const QString& step : steps) {
        const bool alongOrder = !s.along.isEmpty() && (step.endsWith(" USING INDEX " + s.along) ||
                                                       step.endsWith(" USING COVERING INDEX " + s.along));
        if (kFullScanOfBigTable.match(step).hasMatch() && !alongOrder) faults << step;
        if (readsBigTable && !grouped && step.startsWith("USE TEMP B-TREE FOR") && step.contains("ORDER BY"))
            faults << step;
    }
    return faults;
}

// The count and the totals of a list as the grid and its totals line send them.
inline QList<Sent> countAndTotalsOf(const QueryStatements& q, const Dialect& dialect = Dialect()) {
    const PagedQuery paged = q.list.forStore(dialect).paged();
    QList<Sent> out{{paged.countStatement(), paged.params}};
    if (q.totals) out << Sent{q.totals->sql(), q.totals->where.params()};
    return out;
}

// On SQLite, the steps of a plan that fetch rows of a big table rather than reading an index
// alone: a period's count or totals that fetch each row grow with the shop, not with the answer.
inline QStringList rowFetchesIn(Database& db, const Sent& s) {
    QStringList fetches;
    for (const Row& r : db.rows("explain query plan " + s.sql, s.params)) {
        const QString step = r.value("detail").toString();
        if (kBigTable.match(step).hasMatch() && !step.contains(" USING COVERING INDEX ")) fetches << step;
    }
    return fetches;
}
