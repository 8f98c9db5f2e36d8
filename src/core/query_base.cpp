/*
 * Turns filter fields into SQL text with named parameters, and runs the list and totals statements
 * built from them. Conditions collects condition texts and their bound values, naming parameters
 * from its prefix. ListStatement and TotalsStatement each hold one Conditions as their where
 * clause. A list gives whole SQL for one-pass reads, a count, or a PagedQuery shaped for a
 * snapshot, a plain table or anything else. readTotals and streamRows run the statements and turn
 * a DbError into a refusal.
 */
#include "core/query_base.h"

#include "core/date_text.h"
#include "core/operation.h"

#include <QObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QString Conditions::bind(const QVariant& value) {
    // Names follow the count of parameters already held: with prefix "c", the first value is :c0
    // and the next :c1. raw and carry add to params_ too, so they shift this numbering.
    const QString name = QString(":%1%2").arg(prefix_).arg(params_.size());
    params_.insert(name, value);
    return name;
}

void Conditions::refuse(const QString& message, const QString& field) {
    // Only the first refusal is kept, so the message names the first bad field.
    if (!refusal_) refusal_ = Refusal{message, field, {}};
}

Conditions& Conditions::prefix(const QString& column, const QString& typed) {
    if (typed.trimmed().isEmpty()) return *this;
    parts_ << column + " like " + bind(likePrefix(typed.trimmed())) + " escape '\\'";
    return *this;
}

// Trace: "801" keeps "801", raised to "802", giving col >= '801' and col < '802'. "1299" chops to
// "12", raised to "13", giving ['1299', '13'). "999" chops to nothing and adds no range.
bool Conditions::digitsRange(const QString& column, const QString& typed) {
    const QString digits = typed.trimmed();
    if (digits.isEmpty()) return false;
    for (const QChar ch : digits)
        if (ch < '0' || ch > '9') return false;
    // The first text past every one beginning with the digits: the last digit that is not 9 raised,
    // what follows it dropped. Past "99…" come letters too: no range.
    QString next = digits;
    while (!next.isEmpty() && next.back() == '9')
        next.chop(1);
    if (next.isEmpty()) return false;
    // The last character is a digit below 9, so raising its code by one gives the next digit.
    next.back() = QChar(next.back().unicode() + 1);
    parts_ << column + ">= " + bind(digits) << column + "< " + bind(next);
    return true;
}

Conditions& Conditions::prefixAny(const QStringList& columns, const QString& typed) {
    if (typed.trimmed().isEmpty() || columns.isEmpty()) return *this;
    const QString pattern = likePrefix(typed.trimmed());
    QStringList any;
    for (const QString& column : columns)
        any << column + " like " + bind(pattern) + " escape '\\'";
    parts_ << "(" + any.join(" or ") + ")";
    return *this;
}

Conditions& Conditions::exact(const QString& column, const QString& value) {
    if (value.trimmed().isEmpty()) return *this;
    parts_ << column + "= " + bind(value.trimmed());
    return *this;
}

Conditions& Conditions::fixed(const QString& column, const QVariant& value) {
    parts_ << column + "= " + bind(value);
    return *this;
}

Conditions& Conditions::notEqual(const QString& column, const QVariant& value) {
    parts_ << column + " <> " + bind(value);
    return *this;
}

Conditions& Conditions::dates(const QString& column, const QDate& from, const QDate& to) {
    if (from.isValid()) parts_ << column + ">= " + bind(from);
    if (to.isValid()) parts_ << column + "<= " + bind(to);
    return *this;
}

Conditions& Conditions::typedDates(const QString& column, const QString& fromText, const QString& toText,
                                   const QString& fromField, const QString& toField) {
    // Default QDates are invalid, so a blank text leaves its bound out of dates().
    QDate bounds[2];
    const QString* texts[2] = {&fromText, &toText};
    const QString* fields[2] = {&fromField, &toField};
    for (int i = 0; i < 2; ++i) {
        if (texts[i]->trimmed().isEmpty()) continue;
        bounds[i] = parseTypedDate(*texts[i]);
        // Refusing does not stop the loop. The invalid bound is skipped by dates(), and ok() turns
        // false.
        if (!bounds[i].isValid())
            refuse(QObject::tr("%1不是有效的日期！").arg(texts[i]->trimmed()), *fields[i]);
    }
    return dates(column, bounds[0], bounds[1]);
}

Conditions& Conditions::period(const QString& column, const QDateTime& from, const QDateTime& to) {
    if (from.isValid()) parts_ << column + ">= " + bind(from);
    // Before the next second: a time stored with a fraction of the last second still counts.
    if (to.isValid()) parts_ << column + "< " + bind(to.addSecs(1));
    return *this;
}

Conditions& Conditions::carry(const Conditions& inner) {
    // Only parameters are copied; the inner conditions' texts stay where they were written.
    for (auto it = inner.params().constBegin(); it != inner.params().constEnd(); ++it)
        params_.insert(it.key(), it.value());
    return *this;
}

Conditions& Conditions::raw(const QString& condition, const Params& params) {
    parts_ << condition;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        params_.insert(it.key().startsWith(':') ? it.key() : ":" + it.key(), it.value());
    return *this;
}

namespace {

// A list read straight from its table: not grouped, from one table, ordered by its columns.
bool readsOneTable(const ListStatement& s) {
    // Example: from "fy_zdzjeb" with no grouping and no " as " in its columns qualifies; a join, a
    // subquery or an aliased column does not.
    static const QRegularExpression bare("^\\w+$");
    return s.groupBy.isEmpty() && bare.match(s.from.trimmed()).hasMatch() && !s.columns.contains(" as ");
}

QString baseSql(const ListStatement& s, bool indexed = true) {
    // countSql passes indexed = false, so the count of a grouped list is never given the index
    // hint.
    const QString from = indexed && !s.index.isEmpty() ? s.from + " indexed by " + s.index : s.from;
    QString sql = "select " + s.columns + " from " + from + s.where.whereClause();
    if (!s.groupBy.isEmpty()) sql += " group by " + s.groupBy;
    return sql;
}

} // namespace

QString ListStatement::sql() const {
    Q_ASSERT_X(!order.isEmpty(), "ListStatement", "every list ends its order with a tie-breaker");
    return baseSql(*this) + " order by " + order.join(", ");
}

PagedQuery ListStatement::paged() const {
    Q_ASSERT_X(!order.isEmpty(), "ListStatement", "every list ends its order with a tie-breaker");
    PagedQuery q;
    q.order = order;
    q.count = countSql();
    // A snapshot pages over its precomputed rows. A plain table lets the paged query see the
    // columns, table, where text and index separately. Anything else is wrapped whole as a
    // subquery.
    if (snapshot) {
        q.snapshot = snapshot;
        q.table = "(" + snapshotRows + ") stat_list";
        q.count = "select count(*) as expr1000 from " + PagedQuery::kSnapshot;
    } else if (readsOneTable(*this)) {
        q.columns = columns;
        q.table = from;
        q.where = where.text();
        q.index = index;
    } else {
        // A grouped list, a join or aliased columns: pages continue on the columns of its rows.
        q.table = "(" + baseSql(*this) + ") stat_list";
    }
    q.params = where.params();
    return q;
}

QString ListStatement::countSql() const {
    // An ungrouped list counts its rows directly. A grouped one counts its groups by wrapping the
    // grouped statement.
    if (groupBy.isEmpty()) return "select count(*) as expr1000 from " + from + where.whereClause();
    return "select count(*) as expr1000 from (" + baseSql(*this, false) + ") stat_base";
}

ListStatement ListStatement::forStore(const Dialect& dialect) const {
    ListStatement out = *this;
    // "indexed by" is SQLite syntax, so every other dialect drops the hint.
    if (dialect.kind() != Dialect::Sqlite) out.index.clear();
    return out;
}

QString TotalsStatement::sql() const {
    QStringList select{"count(*) as stat_count"};
    for (const TotalTerm& t : terms)
        select << "coalesce(" + t.expression + ", 0) as " + t.alias;
    return "select " + select.join(", ") + " from " + from + where.whereClause();
}

QString rowKey(const Database& db) {
    return db.dialect().kind() == Dialect::Postgres ? "ctid" : "rowid";
}

Outcome<Totals> readTotals(Database& db, const TotalsStatement& statement) {
    Totals out;
    try {
        const auto row = db.row(statement.sql(), statement.where.params());
        // No row leaves the count at 0.
        if (row) {
            out.count = row->value("stat_count").toInt();
            for (const TotalTerm& t : statement.terms)
                out.values.insert(t.alias, row->value(t.alias).toDouble());
        }
    } catch (const DbError& e) {
        return Outcome<Totals>::refuse(e.message(), {}, QObject::tr("错误"));
    }
    // Every alias gets an entry, 0 when it was not read, including after an empty result.
    for (const TotalTerm& t : statement.terms)
        if (!out.values.contains(t.alias)) out.values.insert(t.alias, 0.0);
    return out;
}

Outcome<int> streamRows(Database& db, const ListStatement& statement, int limit,
                        const std::function<bool(const Row&)>& row) {
    int n = 0;
    try {
        QSqlQuery q = db.exec(statement.forStore(db.dialect()).sql(), statement.where.params());
        // The limit is tested before next(), so the row past the limit is never fetched. A
        // negative limit reads to the end.
        while ((limit < 0 || n < limit) && q.next()) {
            Row r;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                r.insert(rec.fieldName(i), q.value(i));
            // A row counts as handed over even when the callback then returns false.
            ++n;
            if (!row(r)) break;
        }
        // A read failing part-way ends next() like the end of the rows: it must not pass for it.
        if (q.lastError().isValid()) throw DbError(q.lastError().text(), statement.sql(), false);
    } catch (const DbError& e) {
        return Outcome<int>::refuse(e.message(), {}, QObject::tr("错误"));
    }
    return n;
}

QString cellText(const QVariant& value) {
    return RowsModel::displayText(value);
}
