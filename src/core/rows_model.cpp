/*
 * RowsModel shows an in-memory list of rows, with an optional leading row-number column.
 * QueryModel keeps that interface but reads rows from the database page by page. PagedQuery turns
 * one list into SQL statements: a count, a page by offset, pages after or before known key values,
 * and pages counted from the end. setQuery stores the query, optionally copying it into a
 * per-model temporary snapshot table, and refresh() reads the count and drops every cached page.
 * page() serves rowAt(), caching recently used pages and remembering each page's edge keys so that
 * neighbouring pages can be read by key.
 */
#include "core/rows_model.h"

#include "core/money.h"

#include <QBrush>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

RowsModel::RowsModel(QList<GridColumn> columns, bool rowNumbers, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), rowNumbers_(rowNumbers) {}

// The model is reset so that views re-read every row and the row count.
void RowsModel::setRows(QList<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int RowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.size();
}

int RowsModel::columnCount(const QModelIndex& parent) const {
    // With row numbers on, column 0 is the number column and the data columns shift right by one.
    return parent.isValid() ? 0 : columns_.size() + (rowNumbers_ ? 1 : 0);
}

// Null shows as empty, doubles go through shortestText(), and dates and date-times use fixed
// "yyyy-MM-dd" forms. Every other type uses QVariant::toString().
QString RowsModel::displayText(const QVariant& v) {
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return shortestText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString("yyyy-MM-dd");
    case QMetaType::QDateTime:
        return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
    default:
        return v.toString();
    }
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // c indexes columns_, and it is -1 for the row-number column.
    const int c = index.column() - (rowNumbers_ ? 1 : 0);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Row numbers are 1-based, so the row at index 0 shows 1.
        if (c < 0) return index.row() + 1;
        return displayText(rowAt(index.row()).value(columns_[c].field));
    }
    if (role == Qt::ForegroundRole && colour_) {
        // The colour callback sees the whole row; an invalid colour leaves the view's default.
        const QColor colour = colour_(rowAt(index.row()));
        if (colour.isValid()) return QBrush(colour);
    }
    if (role == Qt::TextAlignmentRole && c < 0) return int(Qt::AlignCenter);
    return {};
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // The vertical header is 1-based too, whatever the row-number column shows.
    if (orientation == Qt::Vertical) return section + 1;
    const int c = section - (rowNumbers_ ? 1 : 0);
    if (c < 0) return tr("序号");
    return c < columns_.size() ? columns_[c].caption : QVariant();
}

QueryModel::QueryModel(Database& db, QList<GridColumn> columns, bool rowNumbers, QObject* parent)
    : RowsModel(std::move(columns), rowNumbers, parent), db_(db) {}

QueryModel::~QueryModel() {
    dropSnapshot();
}

namespace {

// The parentheses keep an "or" inside the list's conditions from binding with the key condition.
// For example, where "a = 1 or b = 2" with extra "k > :page_after" gives " where (a = 1 or b = 2)
// and k > :page_after". A blank where is skipped.
QString whereOf(const PagedQuery& q, const QString& extra = {}) {
    QStringList parts;
    if (!q.where.trimmed().isEmpty()) parts << "(" + q.where + ")";
    if (!extra.isEmpty()) parts << extra;
    return parts.isEmpty() ? QString() : " where " + parts.join(" and ");
}

// An offset of 0 leaves out the offset clause.
QString limitOf(int limit, int offset = 0) {
    return offset > 0 ? QString(" limit %1 offset %2").arg(limit).arg(offset)
                      : QString(" limit %1").arg(limit);
}

// The word counts only after a space and in any case, so "rq DESC" matches, while a bare "desc"
// does not.
bool endsWithWord(const QString& term, const char* word) {
    return term.trimmed().endsWith(QLatin1String(" ") + QLatin1String(word), Qt::CaseInsensitive);
}

} // namespace

// Without an order the single key is the page key. Otherwise each order term is stripped of a
// trailing asc or desc, so {"rq desc", "id"} gives {"rq", "id"}.
QStringList PagedQuery::keyColumns() const {
    if (order.isEmpty()) return {key};
    QStringList out;
    for (QString term : order) {
        term = term.trimmed();
        if (endsWithWord(term, "desc") || endsWithWord(term, "asc"))
            term = term.left(term.lastIndexOf(' ')).trimmed();
        out << term;
    }
    return out;
}

// This parallels keyColumns(): {"rq desc", "id"} gives {true, false}. Without an order the single
// descending flag is used.
QList<bool> PagedQuery::keyDescending() const {
    if (order.isEmpty()) return {descending};
    QList<bool> out;
    for (const QString& term : order)
        out << endsWithWord(term, "desc");
    return out;
}

QString PagedQuery::Snapshot::select(const Dialect& dialect) const {
    // The index hint is written only for SQLite and only when the snapshot names an index.
    const bool along = !index.isEmpty() && dialect.kind() == Dialect::Sqlite;
    return "select " + expressions + " from " + table + (along ? " indexed by " + index : QString()) + rest;
}

QString PagedQuery::Snapshot::select() const {
    return "select " + expressions + " from " + table + rest;
}

// Orders of several terms bind one parameter per key column (":page_after0", ":page_after1" and so
// on). An order of one term, or none, uses ":page_after".
QString PagedQuery::afterParam(int n) const {
    return order.size() > 1 ? QString(":page_after%1").arg(n) : QStringLiteral(":page_after");
}

QString PagedQuery::from() const {
    return index.isEmpty() ? table : table + " indexed by " + index;
}

// reversed flips every term, so "rq desc, id" becomes "rq, id desc". Reads before a page and reads
// from the end use it and reverse their rows afterwards.
QString PagedQuery::orderClause(bool reversed) const {
    const QStringList columns = keyColumns();
    const QList<bool> desc = keyDescending();
    QStringList terms;
    for (int i = 0; i < columns.size(); ++i)
        terms << columns[i] + (desc[i] != reversed ? " desc" : "");
    return " order by " + terms.join(", ");
}

QString PagedQuery::keyCondition(bool after) const {
    const QStringList columns = keyColumns();
    const QList<bool> desc = keyDescending();
    if (columns.size() == 1) {
        // Without conditions the key's own index walks the rows in order. With conditions the key
        // must not take the index away from them ("+"), unless the list names its index.
        const QString key = where.trimmed().isEmpty() || !index.isEmpty() ? columns[0] : "+" + columns[0];
        // Ascending after a page compares with ">" and before it with "<"; a descending key swaps
        // the two. SQLite's unary "+" stops the key column from being chosen as the index.
        return key + (desc[0] != !after ? " < " : " > ") + afterParam(0);
    }
    QStringList params;
    for (int i = 0; i < columns.size(); ++i)
        params << afterParam(i);
    // One direction: a row value, which an index on the order's columns reads as a range.
    if (!desc.contains(!desc[0]))
        return "(" + columns.join(", ") + ")" + (desc[0] != !after ? " < " : " > ") + "(" +
               params.join(", ") + ")";
    // Mixed directions: the first differing column decides.
    QStringList any;
    // For "rq desc, id" after a page the condition is "((rq < :page_after0) or (rq = :page_after0
    // and id > :page_after1))".
    for (int i = 0; i < columns.size(); ++i) {
        QStringList all;
        for (int j = 0; j < i; ++j)
            all << columns[j] + " = " + params[j];
        all << columns[i] + (desc[i] != !after ? " < " : " > ") + params[i];
        any << "(" + all.join(" and ") + ")";
    }
    return "(" + any.join(" or ") + ")";
}

QString PagedQuery::countStatement() const {
    // A count statement declared with the list takes precedence. The derived count ignores the
    // index hint and the order.
    if (!count.isEmpty()) return count;
    return "select count(*) as expr1000 from " + table + whereOf(*this);
}

// This reads by offset from the list's start, in its own order.
QString PagedQuery::pageStatement(int offset) const {
    return "select " + columns + " from " + from() + whereOf(*this) + orderClause(false) +
           limitOf(QueryModel::kPageSize, offset);
}

// This reads the rows following the previous page's last keys, forward.
QString PagedQuery::pageAfterStatement() const {
    return "select " + columns + " from " + from() + whereOf(*this, keyCondition(true)) + orderClause(false) +
           limitOf(QueryModel::kPageSize);
}

// This reads the rows preceding the next page's first keys, in reversed order; page() turns them
// back.
QString PagedQuery::pageBeforeStatement() const {
    return "select " + columns + " from " + from() + whereOf(*this, keyCondition(false)) + orderClause(true) +
           limitOf(QueryModel::kPageSize);
}

// This reads in reversed order, skipping offsetFromEnd rows from the end. The limit can be shorter
// than a page for the list's first page.
QString PagedQuery::pageFromEndStatement(int offsetFromEnd, int limit) const {
    return "select " + columns + " from " + from() + whereOf(*this) + orderClause(true) +
           limitOf(limit, offsetFromEnd);
}

QString QueryModel::whereClause(const QString& extra) const {
    return whereOf(query_, extra);
}

Outcome<int> QueryModel::setQuery(const PagedQuery& query) {
    // The query is kept as a copy, so the placeholder and parameter changes below never reach the
    // caller's PagedQuery.
    query_ = query;
    // Naming an index is SQLite's way; other stores plan on their own statistics.
    if (db_.dialect().kind() != Dialect::Sqlite) query_.index.clear();
    if (query_.snapshot) {
        // The static counter gives each model its own table name the first time it uses a
        // snapshot, and the model keeps that name for its lifetime: the first model gets kSnapshot
        // + "_1".
        static int snapshots = 0;
        if (snapshotTable_.isEmpty())
            snapshotTable_ = PagedQuery::kSnapshot + QString("_%1").arg(++snapshots);
        // Word boundaries keep a longer name that merely contains the placeholder from being
        // rewritten.
        const QRegularExpression name("\\b" + PagedQuery::kSnapshot + "\\b");
        query_.table.replace(name, snapshotTable_);
        query_.count.replace(name, snapshotTable_);
        // The conditions are the snapshot's; the kept rows are read without any.
        snapshotParams_ = query_.params;
        query_.params.clear();
    } else {
        // A query without a snapshot drops any table left by an earlier one.
        dropSnapshot();
    }
    return refresh();
}

void QueryModel::writeSnapshot() const {
    const PagedQuery::Snapshot& s = *query_.snapshot;
    const Dialect& d = db_.dialect();
    QStringList names, definitions;
    for (const PagedQuery::Snapshot::Column& c : s.columns) {
        names << c.name;
        // Column types come from the dialect; any type other than Text or Integer becomes a real
        // column.
        definitions << c.name + " " +
                           (c.type == PagedQuery::Snapshot::Text      ? d.textType(0)
                            : c.type == PagedQuery::Snapshot::Integer ? d.integerType()
                                                                      : d.realType());
    }
    const auto write = [&] {
        // The generation is -1 while the table is being rebuilt. It is set right after the table
        // is created, so a failed insert still leaves dropSnapshot() able to drop it.
        snapshotGeneration_ = -1;
        db_.exec("drop table if exists " + snapshotTable_);
        db_.exec(d.createTemporaryTable() + " " + snapshotTable_ + " (" + definitions.join(", ") + ")");
        snapshotGeneration_ = db_.generation();
        db_.exec("insert into " + snapshotTable_ + " (" + names.join(", ") + ") " + s.select(d),
                 snapshotParams_);
        // The pages walk this index in the list's order and stop after a page.
        db_.exec("create index " + snapshotTable_ + "_order on " + snapshotTable_ + " (" +
                 query_.order.join(", ") + ")");
    };
    try {
        write();
    } catch (const DbError& e) {
        // Only temporary tables were written: on a lost connection all is written again on a new one.
        if (!e.isLost() || db_.inTransaction()) throw;
        // The rebuild is retried once, and only for a lost connection outside a transaction; a
        // second failure propagates to the caller.
        write();
    }
}

void QueryModel::dropSnapshot() {
    // The table counts as held only if it was written on the connection generation that is current
    // now.
    const bool held = snapshotGeneration_ >= 0 && snapshotGeneration_ == db_.generation();
    snapshotGeneration_ = -1;
    // A table of a connection that is gone went with it; a lost one is not reopened just for this.
    if (!held || !db_.isOpen() || db_.isLost()) return;
    try {
        db_.exec("drop table if exists " + snapshotTable_);
    } catch (const DbError&) {
        // A temporary table ends with its connection at the latest.
    }
}

// Errors from writing the snapshot or counting are caught, yet the model is still reset with count
// 0, so the grid empties before the refusal is returned.
Outcome<int> QueryModel::refresh() {
    int count = 0;
    QString error;
    try {
        if (query_.snapshot) writeSnapshot();
        count = db_.scalar(query_.countStatement(), query_.params).toInt();
    } catch (const DbError& e) {
        error = e.message();
    }
    beginResetModel();
    pages_.clear();
    recent_.clear();
    firstKeys_.clear();
    lastKeys_.clear();
    count_ = count;
    endResetModel();
    if (!error.isEmpty()) return Outcome<int>::refuse(error, {}, tr("错误"));
    return count;
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

const QList<Row>* QueryModel::page(int index) const {
    // A cache hit moves the page to the most recent end of recent_.
    if (auto it = pages_.constFind(index); it != pages_.constEnd()) {
        recent_.removeOne(index);
        recent_.append(index);
        return &it.value();
    }
    // Beside a page already read, continue from its edge; elsewhere count from the nearer end, so
    // the end of a long list is read backwards rather than past every row before it.
    Params params = query_.params;
    QString sql;
    bool backwards = false;
    const auto bind = [&](const QVariantList& keys) {
        for (int i = 0; i < keys.size(); ++i)
            params.insert(query_.afterParam(i), keys[i]);
    };
    // The choices, in order: after the previous page's last keys, before the next page's first
    // keys, by offset when the page starts in the first half, and otherwise from the end. Were
    // pages 100 rows long, with 250 rows page 1 would read offset 100 and page 2 would read 50
    // rows from the end, then reverse them.
    if (lastKeys_.contains(index - 1)) {
        bind(lastKeys_.value(index - 1));
        sql = query_.pageAfterStatement();
    } else if (firstKeys_.contains(index + 1)) {
        bind(firstKeys_.value(index + 1));
        sql = query_.pageBeforeStatement();
        backwards = true;
    } else if (index * kPageSize <= count_ / 2) {
        sql = query_.pageStatement(index * kPageSize);
    } else {
        const int fromEnd = std::max(0, count_ - (index + 1) * kPageSize);
        sql = query_.pageFromEndStatement(fromEnd, std::min(kPageSize, count_ - index * kPageSize));
        backwards = true;
    }
    // A snapshot's rows went with a lost connection: the new one writes them again first. The
    // loss may show only as the page's read fails and the read is answered on a new connection.
    const auto stale = [this] { return query_.snapshot && snapshotGeneration_ != db_.generation(); };
    const auto read = [&] {
        if (stale()) writeSnapshot();
        return db_.rows(sql, params);
    };
    QList<Row> rows;
    try {
        rows = read();
    } catch (const DbError&) {
        try {
            // The read is retried only when the failure left the snapshot stale. Otherwise, or on
            // a second failure, readFailed is emitted and null is returned.
            if (!stale()) throw;
            rows = read();
        } catch (const DbError& again) {
            emit readFailed(again.message());
            return nullptr;
        }
    }
    // Backward reads are turned back into list order before their keys are taken.
    if (backwards) std::reverse(rows.begin(), rows.end());
    if (!rows.isEmpty()) {
        // A key without a value compares as unknown: the pages beside it are read by offset.
        const QVariantList first = keysOf(rows.first());
        const QVariantList last = keysOf(rows.last());
        if (!first.isEmpty()) firstKeys_.insert(index, first);
        if (!last.isEmpty()) lastKeys_.insert(index, last);
    }
    // The least recently used pages are evicted until there is room for this one. Their edge keys
    // stay in firstKeys_ and lastKeys_ until the next refresh().
    while (recent_.size() >= kPagesKept)
        pages_.remove(recent_.takeFirst());
    recent_.append(index);
    return &pages_.insert(index, std::move(rows)).value();
}

QVariantList QueryModel::keysOf(const Row& row) const {
    QVariantList keys;
    for (const QString& column : query_.keyColumns()) {
        const QVariant v = row.value(column);
        // A single null key column makes the whole key list empty, so no edge is recorded for that
        // row.
        if (v.isNull()) return {};
        keys << v;
    }
    return keys;
}

Row QueryModel::rowAt(int row) const {
    // The row maps to page row / kPageSize at position row % kPageSize. A failed or short read
    // gives an empty Row.
    if (row < 0 || row >= count_) return {};
    const QList<Row>* rows = page(row / kPageSize);
    const int at = row % kPageSize;
    return rows && at < rows->size() ? rows->at(at) : Row();
}

int QueryModel::rowOfKey(const QVariant& key) const {
    try {
        Params params = query_.params;
        params.insert(":row_key", key);
        // The answer is -1 when the key is not in the list or on an error; otherwise it is the
        // number of rows ordered before the key. This uses the single key and its direction, not
        // the order's terms.
        if (!db_.exists("select 1 from " + query_.table + whereClause(query_.key + " = :row_key"), params))
            return -1;
        // As for pages: with conditions, the key must leave the index to them.
        const QString key = query_.where.trimmed().isEmpty() ? query_.key : "+" + query_.key;
        return db_
            .scalar("select count(*) as expr1000 from " + query_.table +
                        whereClause(key + (query_.descending ? " > " : " < ") + ":row_key"),
                    params)
            .toInt();
    } catch (const DbError& e) {
        emit readFailed(e.message());
        return -1;
    }
}

int QueryModel::rowWhere(const QString& column, const QVariant& value) const {
    try {
        Params params = query_.params;
        params.insert(":row_value", value);
        const QStringList keys = query_.keyColumns();
        // The key values come from one row matching the value. Counting with keyCondition(false)
        // then gives the rows ahead of it, the same rows a read before that row would select.
        const auto row = db_.row("select " + keys.join(", ") + " from " + query_.table +
                                     whereClause(column + "= :row_value"),
                                 params);
        if (!row) return -1;
        // The rows before it in the order, counted as the page before it would read them.
        Params before = query_.params;
        for (int i = 0; i < keys.size(); ++i)
            before.insert(query_.afterParam(i), row->value(keys[i]));
        return db_
            .scalar("select count(*) as expr1000 from " + query_.table +
                        whereClause(query_.keyCondition(false)),
                    before)
            .toInt();
    } catch (const DbError& e) {
        emit readFailed(e.message());
        return -1;
    }
}
