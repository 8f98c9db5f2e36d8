#include "core/rows_model.h"

#include "core/money.h"

#include <QBrush>
#include <QDate>
#include <QDateTime>

RowsModel::RowsModel(QList<GridColumn> columns, bool rowNumbers, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), rowNumbers_(rowNumbers) {}

void RowsModel::setRows(QList<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int RowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.size();
}

int RowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_.size() + (rowNumbers_ ? 1 : 0);
}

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
    const int c = index.column() - (rowNumbers_ ? 1 : 0);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (c < 0) return index.row() + 1;
        return displayText(rowAt(index.row()).value(columns_[c].field));
    }
    if (role == Qt::ForegroundRole && colour_) {
        const QColor colour = colour_(rowAt(index.row()));
        if (colour.isValid()) return QBrush(colour);
    }
    if (role == Qt::TextAlignmentRole && c < 0) return int(Qt::AlignCenter);
    return {};
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    const int c = section - (rowNumbers_ ? 1 : 0);
    if (c < 0) return tr("序号");
    return c < columns_.size() ? columns_[c].caption : QVariant();
}

QueryModel::QueryModel(Database& db, QList<GridColumn> columns, bool rowNumbers, QObject* parent)
    : RowsModel(std::move(columns), rowNumbers, parent), db_(db) {}

namespace {

QString whereOf(const PagedQuery& q, const QString& extra = {}) {
    QStringList parts;
    if (!q.where.trimmed().isEmpty()) parts << "(" + q.where + ")";
    if (!extra.isEmpty()) parts << extra;
    return parts.isEmpty() ? QString() : " where " + parts.join(" and ");
}

QString orderOf(const PagedQuery& q) {
    return " order by " + q.key + (q.descending ? " desc" : "");
}

} // namespace

QString PagedQuery::countStatement() const {
    return "select count(*) as expr1000 from " + table + whereOf(*this);
}

QString PagedQuery::pageStatement(int offset) const {
    return "select " + columns + " from " + table + whereOf(*this) + orderOf(*this) +
           QString(" limit %1 offset %2").arg(QueryModel::kPageSize).arg(offset);
}

QString PagedQuery::pageAfterStatement() const {
    // Without conditions the key's own index walks the rows in order. With conditions the key
    // must not take the index away from them ("+"), or a selective look-up would walk the table.
    const QString key = where.trimmed().isEmpty() ? this->key : "+" + this->key;
    return "select " + columns + " from " + table +
           whereOf(*this, key + (descending ? " < " : " > ") + ":page_after") + orderOf(*this) +
           QString(" limit %1").arg(QueryModel::kPageSize);
}

QString QueryModel::whereClause(const QString& extra) const {
    return whereOf(query_, extra);
}

Outcome<int> QueryModel::setQuery(const PagedQuery& query) {
    query_ = query;
    return refresh();
}

Outcome<int> QueryModel::refresh() {
    int count = 0;
    QString error;
    try {
        count = db_.scalar(query_.countStatement(), query_.params).toInt();
    } catch (const DbError& e) {
        error = e.message();
    }
    beginResetModel();
    pages_.clear();
    recent_.clear();
    lastKey_.clear();
    count_ = count;
    endResetModel();
    if (!error.isEmpty()) return Outcome<int>::refuse(error, {}, tr("错误"));
    return count;
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

const QList<Row>* QueryModel::page(int index) const {
    if (auto it = pages_.constFind(index); it != pages_.constEnd()) {
        recent_.removeOne(index);
        recent_.append(index);
        return &it.value();
    }
    // After a page already read, continue from its last key; elsewhere count from the start.
    Params params = query_.params;
    QString sql;
    if (lastKey_.contains(index - 1)) {
        params.insert(":page_after", lastKey_.value(index - 1));
        sql = query_.pageAfterStatement();
    } else {
        sql = query_.pageStatement(index * kPageSize);
    }
    QList<Row> rows;
    try {
        rows = db_.rows(sql, params);
    } catch (const DbError& e) {
        emit readFailed(e.message());
        return nullptr;
    }
    if (!rows.isEmpty()) lastKey_.insert(index, rows.last().value(query_.key));
    while (recent_.size() >= kPagesKept)
        pages_.remove(recent_.takeFirst());
    recent_.append(index);
    return &pages_.insert(index, std::move(rows)).value();
}

Row QueryModel::rowAt(int row) const {
    if (row < 0 || row >= count_) return {};
    const QList<Row>* rows = page(row / kPageSize);
    const int at = row % kPageSize;
    return rows && at < rows->size() ? rows->at(at) : Row();
}

int QueryModel::rowOfKey(const QVariant& key) const {
    try {
        Params params = query_.params;
        params.insert(":row_key", key);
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
        const QVariant key =
            db_.scalar("select " + query_.key + " from " + query_.table + " where " + column + "= :row_value",
                       {{":row_value", value}});
        return key.isNull() ? -1 : rowOfKey(key);
    } catch (const DbError& e) {
        emit readFailed(e.message());
        return -1;
    }
}
