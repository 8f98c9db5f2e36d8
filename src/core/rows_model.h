#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <functional>
#include <optional>

#include "platform/outcome.h"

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
    // The rows held in memory; a model reading its rows in pages holds none here.
    const QList<Row>& rows() const { return rows_; }
    virtual Row rowAt(int row) const { return row >= 0 && row < rows_.size() ? rows_[row] : Row(); }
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

  protected:
    QList<GridColumn> columns_;
    bool rowNumbers_;
    QList<Row> rows_;
    std::function<QColor(const Row&)> colour_;
};

// One statement behind a grid that may hold more rows than memory should: the table, its
// conditions and parameters, and the order the rows are read in, which ends with a unique column
// so that a row keeps its place between page reads. Pages are read by key ("the rows after the last
// row read"), never by numbering the whole list, so a page costs the same at the start and at the
// end of a long list.
struct PagedQuery {
    QString columns = "*";
    QString table;
    QString where; // conditions without "where"; empty for every row
    Params params;
    // A list ordered by one unique column.
    QString key = "iid";
    bool descending = false;
    // A list ordered by several columns instead: each "column" or "column desc", the last one unique
    // among the rows. Columns of the rows read, so that a page can continue after its last row.
    QStringList order;
    // The statement counting the rows, when it is not the count of `table` under `where` (a list
    // read along one index is counted along whichever serves the conditions best).
    QString count;
    // The index SQLite reads `table` along so that pages come in order without sorting the list;
    // other stores choose on their own statistics (QueryModel leaves it out there).
    QString index;

    // A list worked out once per query, such as a period's totals grouped per card: counting it
    // and reading each page would otherwise group the period again. When `snapshot` is set the
    // model writes its rows (with `params`) to a temporary table of its own at every count, and
    // `table` and `count` read that table, named kSnapshot in them, along an index on the order;
    // `where` must then be empty, every condition being the snapshot's.
    struct Snapshot {
        enum Type { Text, Integer, Real };
        struct Column {
            QString name;
            Type type;
        };
        QList<Column> columns; // what `select` returns, in its order
        QString expressions;   // the select list
        QString table;
        QString index; // the index SQLite reads `table` along; others choose their own
        QString rest;  // conditions and grouping after the table
        // The statement as the grid writes it, along `index` on SQLite; without a dialect, as the
        // whole list's one statement reads it, leaving the plan to the store.
        QString select(const Dialect& dialect) const;
        QString select() const;
    };
    std::optional<Snapshot> snapshot;
    static inline const QString kSnapshot = QStringLiteral("stat_snapshot");

    // The columns of the order, and whether each is read descending.
    QStringList keyColumns() const;
    QList<bool> keyDescending() const;
    // The parameter the n-th key of the row a page continues from is bound to (":page_after" for
    // a single key, ":page_after0", ":page_after1", ... for several).
    QString afterParam(int n) const;

    // The statements a QueryModel runs: the count, a page from an offset, the page after a row
    // whose keys are bound to afterParam(n), and, read backwards for the end of a list, the page
    // before such a row and a page counted from the end.
    QString countStatement() const;
    QString pageStatement(int offset) const;
    QString pageAfterStatement() const;
    QString pageBeforeStatement() const;
    QString pageFromEndStatement(int offsetFromEnd, int limit) const;
    // The condition on the rows after (or before) the row whose keys are bound to afterParam(n).
    QString keyCondition(bool after) const;

  private:
    QString from() const;
    QString orderClause(bool reversed) const;
};

// A grid model over a PagedQuery: the row count comes from one SQL count, rows are read in pages
// as the view shows them, and only the most recently used pages are kept, so a list of 200,000
// members opens at once in bounded memory. A read that fails is reported through readFailed and
// the rows show empty.
class QueryModel : public RowsModel {
    Q_OBJECT
  public:
    QueryModel(Database& db, QList<GridColumn> columns, bool rowNumbers = true, QObject* parent = nullptr);
    ~QueryModel() override;

    // Counts the rows and shows the first page; a refusal carries the database's message.
    Outcome<int> setQuery(const PagedQuery& query);
    // Counts again and drops every page read so far, keeping the same statement.
    Outcome<int> refresh();
    const PagedQuery& query() const { return query_; }
    // The position of the row with this key among the rows, or -1 when the statement has none
    // (lists ordered by one key).
    int rowOfKey(const QVariant& key) const;
    // The position of the row whose unique `column` holds `value` (a card number, an appointment's
    // number), or -1 when the statement has none; any order.
    int rowWhere(const QString& column, const QVariant& value) const;

    Row rowAt(int row) const override;
    int rowCount(const QModelIndex& parent = {}) const override;

    // How many pages are held in memory now (never more than kPagesKept).
    int pagesHeld() const { return pages_.size(); }

    static constexpr int kPageSize = 256;
    static constexpr int kPagesKept = 8;

  signals:
    void readFailed(const QString& message) const;

  private:
    QString whereClause(const QString& extra = {}) const;
    const QList<Row>* page(int index) const;
    QVariantList keysOf(const Row& row) const;
    // The temporary table of a snapshot list: written afresh, or dropped when no longer needed.
    // A new connection (after a lost one) starts without it, so pages write it again first.
    void writeSnapshot() const;
    void dropSnapshot();

    Database& db_;
    PagedQuery query_;
    int count_ = 0;
    mutable QHash<int, QList<Row>> pages_;
    mutable QList<int> recent_; // page indexes, most recent last
    // The keys of each read page's first and last rows, which the pages beside it continue from.
    mutable QHash<int, QVariantList> firstKeys_;
    mutable QHash<int, QVariantList> lastKeys_;
    // This model's snapshot table (unique per model: two grids on one connection never share it)
    // and the connection it was written on.
    QString snapshotTable_;
    Params snapshotParams_;
    mutable int snapshotGeneration_ = -1;
};
