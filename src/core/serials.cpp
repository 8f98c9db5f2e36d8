/*
 * Builds transaction serial numbers as a prefix, the day as yyMMdd, the operator number and a
 * zero-padded counter. source() maps each kind to its prefix, the table and column that hold its
 * serials and the counter width. nextSerial finds the highest counter already stored under the
 * same stem and adds one.
 */
#include "core/serials.h"

#include "platform/database.h"

namespace {

struct SerialSource {
    const char* prefix;
    const char* table;
    const char* column;
    int width;
};

// Three kinds share `fy_czb`.`jylsh` and are told apart only by their prefix, so each prefix keeps
// its own counter.
SerialSource source(SerialKind kind) {
    switch (kind) {
    case SerialKind::Appointment:
        return {"YY", "x_yyb", "djh", 5};
    case SerialKind::CardIssue:
        return {"BK", "fy_czb", "jylsh", 4};
    case SerialKind::CountPurchase:
        return {"CS", "fy_czb", "jylsh", 4};
    case SerialKind::Recharge:
        return {"CZ", "fy_czb", "jylsh", 4};
    case SerialKind::Consumption:
        return {"XH", "fy_xhhzb", "pzhm", 4};
    }
    return {"", "", "", 4};
}

} // namespace

QString serialPrefix(SerialKind kind) {
    return QString::fromLatin1(source(kind).prefix);
}

QString nextSerial(Database& db, SerialKind kind, const QString& operatorNumber, const QDate& today) {
    const SerialSource s = source(kind);
    const QString stem = QString::fromLatin1(s.prefix) + today.toString("yyMMdd") + operatorNumber;
    // The counter is compared as a number, not as text, so that "10000" follows "9999". The prefix
    // is matched as a range so the unique index on the column does the search.
    QString upper = stem;
    // The exclusive upper bound is the stem with its last character raised by one. For example, a
    // stem ending in operator number 001 gives an upper bound ending in 002, so the range covers
    // every serial that starts with the stem.
    upper.back() = QChar(upper.back().unicode() + 1);
    // Only dialects that return a lock statement run it, keyed by the stem; the returned `xid` is
    // passed to noteTransactionId.
    if (const QString lock = db.dialect().serialLock(); !lock.isEmpty()) {
        if (const auto r = db.row(lock, {{":key", stem}})) db.noteTransactionId(r->value("xid"));
    }
    // SQL substr counts from 1, so position stem.size() + 1 starts just after the stem. Casting
    // what follows to integer makes 10000 compare above 9999.
    const QString sql = QString("select max(cast(substr(%1, %2) as integer)) as expr1000 from %3 "
                                "where %1 >= :stem and %1 < :upper")
                            .arg(QLatin1String(s.column))
                            .arg(stem.size() + 1)
                            .arg(QLatin1String(s.table));
    const QVariant top = db.scalar(sql, {{":stem", stem}, {":upper", upper}});
    // With no row under the stem, max() is null and the counter starts at 1. A stored maximum of 7
    // gives 8, padded to 0008 at width 4; 9999 gives 10000, which is longer than the width.
    const qlonglong next = top.isNull() ? 1 : top.toLongLong() + 1;
    return stem + QString::number(next).rightJustified(s.width, '0');
}
