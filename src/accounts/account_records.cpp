#include "accounts/account_records.h"

namespace account_records {

QString chainCte(bool oneCard) {
    // A card replaced again and again (each loss gets a new number) makes a long chain; the bound
    // only stops a number given back and forth from running forever.
    return QString(
               "with recursive chain(num, owner, until_day, depth) as ("
               "select fykh, fykh, cast(null as date), 0 from fy_khkhb %1 "
               "union all "
               "select h.fykh, c.owner, h.hkrq, c.depth + 1 from fy_hkb h join chain c on h.xfykh = c.num "
               "where c.depth < 1000) ")
        .arg(oneCard ? "where fykh= :owner_card" : "");
}

QString belongsCondition(const Dialect& dialect, const QString& timeColumn, const QString& dayColumn) {
    const QString issuedDay =
        dialect.kind() == Dialect::Sqlite ? QString("substr(k.sj, 1, 10)") : QString("cast(k.sj as date)");
    const QString since =
        timeColumn.isEmpty()
            ? QString("(k.sj is null or r.%1 is null or r.%1 >= %2)").arg(dayColumn, issuedDay)
            : QString("(k.sj is null or r.%1 is null or r.%1 >= k.sj)").arg(timeColumn);
    return since + QString(" and (c.until_day is null or r.%1 <= c.until_day)").arg(dayColumn);
}

ReadSnapshot::ReadSnapshot(Database& db) : db_(db) {
    db_.exec(db_.dialect().kind() == Dialect::Sqlite
                 ? QString("BEGIN DEFERRED")
                 : QString("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    open_ = true;
}

ReadSnapshot::~ReadSnapshot() {
    if (!open_) return;
    try {
        db_.exec("ROLLBACK");
    } catch (const DbError&) {
        // A lost connection has ended the transaction already.
    }
}

} // namespace account_records
