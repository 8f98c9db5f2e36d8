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

int RowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.size(); }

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
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const int c = index.column() - (rowNumbers_ ? 1 : 0);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (c < 0) return index.row() + 1;
        return displayText(rows_[index.row()].value(columns_[c].field));
    }
    if (role == Qt::ForegroundRole && colour_) {
        const QColor colour = colour_(rows_[index.row()]);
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
