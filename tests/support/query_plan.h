#pragma once

#include <QRegularExpression>

#include <functional>

#include "core/query_base.h"
#include "platform/database.h"

// Plan checks shared by the suites whose windows list growing tables: the statements a list
// window sends, and the full scans of a big table SQLite plans for them.

// A statement as the program sends it, with its parameters.
struct Sent {
    QString sql;
    Params params;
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

// Every statement a list window runs for its statements: the grid's count, its first page and
// the page after a page read, the whole list (report and export) and the totals.
inline QList<Sent> statementsOf(const QueryStatements& q) {
    const PagedQuery paged = q.list.paged();
    Params after = paged.params;
    after.insert(":page_after", 1);
    QList<Sent> out{{paged.countStatement(), paged.params},
                    {paged.pageStatement(0), paged.params},
                    {paged.pageAfterStatement(), after},
                    {q.list.sql(), q.list.where.params()}};
    if (q.totals) out << Sent{q.totals->sql(), q.totals->where.params()};
    return out;
}

// The tables that grow with every member, deposit and checkout.
inline const QRegularExpression kFullScanOfBigTable("^SCAN (fy_xhmxb|fy_xhhzb|fy_sffsb|fy_czb|fy_khkhb)\\b");

inline QStringList fullScansIn(Database& db, const Sent& s) {
    QStringList scans;
    for (const Row& r : db.rows("explain query plan " + s.sql, s.params)) {
        const QString step = r.value("detail").toString();
        if (kFullScanOfBigTable.match(step).hasMatch()) scans << step;
    }
    return scans;
}
