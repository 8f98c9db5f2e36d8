#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <functional>

#include "platform/database.h"

// A grid's column: the field it shows and its heading.
struct GridColumn {
    QString field;
    QString caption;
};

// The model behind every grid: rows read by an operation, the "序号" row-number column first
// (when asked for), then the named columns. Numbers show as shortest decimal text, dates as
// yyyy-MM-dd. An optional colour function paints whole rows (the red rows of reversals).
class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(QList<GridColumn> columns, bool rowNumbers = true, QObject* parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return rows_; }
    Row rowAt(int row) const { return row >= 0 && row < rows_.size() ? rows_[row] : Row(); }
    QVariant value(int row, const QString& field) const { return rowAt(row).value(field); }
    bool hasRowNumbers() const { return rowNumbers_; }
    // Index of the first data column (1 when the row numbers are shown).
    int firstDataColumn() const { return rowNumbers_ ? 1 : 0; }
    const QList<GridColumn>& columns() const { return columns_; }
    void setRowColour(std::function<QColor(const Row&)> colour) { colour_ = std::move(colour); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a cell shows, for a field of a row.
    static QString displayText(const QVariant& value);

private:
    QList<GridColumn> columns_;
    bool rowNumbers_;
    QList<Row> rows_;
    std::function<QColor(const Row&)> colour_;
};
