#pragma once

#include <QRegularExpression>

#include <functional>

#include "core/query_base.h"
#include "platform/database.h"

// Plan checks shared by the suites whose windows list growing tables: the statements a list
// window sends, and what SQLite plans for them that grows with a big table: reading it whole, or
// sorting its rows.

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

// Every statement a list window runs for its statements: the grid's count, its first page, the
// pages after and before a page read, the last page read backwards, the whole list (report and
// export) and the totals.
inline QList<Sent> statementsOf(const QueryStatements& q) {
    const PagedQuery paged = q.list.paged();
    Params beside = paged.params;
    for (int i = 0; i < paged.keyColumns().size(); ++i)
        beside.insert(paged.afterParam(i), 1);
    QList<Sent> out{{paged.countStatement(), paged.params},
                    {paged.pageStatement(0), paged.params, paged.index},
                    {paged.pageAfterStatement(), beside, paged.index},
                    {paged.pageBeforeStatement(), beside, paged.index},
                    {paged.pageFromEndStatement(0, 10), paged.params, paged.index},
                    {q.list.sql(), q.list.where.params(), q.list.index}};
    if (q.totals) out << Sent{q.totals->sql(), q.totals->where.params()};
    return out;
}

// The tables that grow with every member, deposit and checkout.
inline const QRegularExpression kBigTable("\\b(fy_xhmxb|fy_xhhzb|fy_sffsb|fy_czb|fy_khkhb|sum_card_day)\\b");
inline const QRegularExpression
    kFullScanOfBigTable("^SCAN (fy_xhmxb|fy_xhhzb|fy_sffsb|fy_czb|fy_khkhb|sum_card_day)\\b");

// The steps of the plan that grow with a big table: a scan of it (other than along the index the
// statement reads its rows in order by), and a sort of its rows for ORDER BY (a grouped list sorts
// its groups, which is allowed).
inline QStringList planFaultsIn(Database& db, const Sent& s) {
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
