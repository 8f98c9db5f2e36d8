#pragma once

// The query base of the statistics windows: what every list-and-totals window shares.
//
// A query window reads its filter fields into a Conditions value, then builds from that ONE value
// both its list statement (ListStatement) and its totals statement (TotalsStatement), so the rows
// listed and the figures under them can never disagree. The shape of a window is declared with a
// QueryPageShape (query_page.h); this header holds the parts without widgets:
//
//   Conditions c;
//   c.prefix("fykh", card);                       // "fykh like :c0 escape '\'"; empty: nothing
//   c.typedDates("drq", fromText, toText, "from", "to");  // date column, typed texts
//   if (!c.ok()) refuse with c.refusal();
//   ListStatement list{"*", "fy_zdzjeb", c, {}, {"fykh", "iid"}};   // last term: a tie-breaker
//   TotalsStatement totals{"fy_zdzjeb", c, {{"zhje", "sum(zhje)"}}};
//   auto figures = readTotals(db, totals);        // one aggregate: the count and every sum
//
// Rules every window gets from here:
//  - an empty (or blank) field adds no condition;
//  - typed prefixes are escaped (likePrefix), so "%" and "_" match themselves;
//  - date columns are compared with a bound QDate: ">= from", "<= to";
//  - date-time columns with a bound QDateTime: ">= from" and "< to + 1 second", so the last
//    second of the period counts whatever fraction the stored time carries;
//  - every ORDER BY ends with a unique tie-breaker (ListStatement refuses to run without one),
//    so a row keeps its place between page reads and between the grid, the report and the export;
//  - sums over no rows are 0, never null, and an empty result never shows the previous figures;
//  - a database error comes back as a refusal carrying the platform's message, shown as an
//    error, never as "no data".

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/rows_model.h"
#include "platform/database.h"
#include "platform/outcome.h"

// The conditions of one query, joined with " and ", with their bound parameters. Parameters are
// named :c0, :c1, ... in the order the conditions were added, so a statement may add its own
// named parameters beside them.
class Conditions {
  public:
    // `prefix` names the parameters (:c0, :c1, ...); two Conditions in one statement take two.
    explicit Conditions(const QString& prefix = "c") : prefix_(prefix) {}

    // "column like <typed>%": what begins with the typed text. Blank text adds nothing.
    Conditions& prefix(const QString& column, const QString& typed);
    // A typed prefix of digits alone (a card number's beginning) also as a range of the column
    // ("column >= '801' and column < '802'"), which an index in the column's own order serves, so a
    // list ordered by the column is read along that index; other texts (and "9", "99", …, which
    // letters follow) add nothing. Returns whether the range was added.
    bool digitsRange(const QString& column, const QString& typed);
    // "(a like <typed>% or b like <typed>% ...)": the goods field matching the name, its pinyin
    // initials or its code. Blank text adds nothing.
    Conditions& prefixAny(const QStringList& columns, const QString& typed);
    // "column= value" for a non-blank text (a chosen level, an exact card number, an operator).
    Conditions& exact(const QString& column, const QString& value);
    // "column= value" always: a fixed kind such as bz = "充值".
    Conditions& fixed(const QString& column, const QVariant& value);
    // "column <> value" always.
    Conditions& notEqual(const QString& column, const QVariant& value);
    // A date column: ">= from" and "<= to" for the valid dates given (an invalid or null date adds
    // nothing).
    Conditions& dates(const QString& column, const QDate& from, const QDate& to);
    // Typed date texts read through parseTypedDate: a blank text adds nothing; a text that is not
    // a date makes the conditions refuse with "<text>不是有效的日期！" naming `field`.
    Conditions& typedDates(const QString& column, const QString& fromText, const QString& toText,
                           const QString& fromField = "from", const QString& toField = "to");
    // A date-time column over a period: ">= from" and "< to + 1 second".
    Conditions& period(const QString& column, const QDateTime& from, const QDateTime& to);
    // Takes over the parameters of conditions written inside a subquery of the statement's `from`
    // (a grouped list joined back to its latest rows); their prefix must differ from this one's.
    Conditions& carry(const Conditions& inner);
    // Any other condition with its own parameters (names must not start with ":c").
    Conditions& raw(const QString& condition, const Params& params = {});

    bool ok() const { return !refusal_.has_value(); }
    const Refusal& refusal() const { return *refusal_; }
    bool isEmpty() const { return parts_.isEmpty(); }
    // The conditions joined with " and ", without "where"; empty when there are none.
    QString text() const { return parts_.join(" and "); }
    // " where ..." or nothing.
    QString whereClause() const { return parts_.isEmpty() ? QString() : " where " + text(); }
    const Params& params() const { return params_; }
    const QStringList& parts() const { return parts_; }

  private:
    QString bind(const QVariant& value);
    void refuse(const QString& message, const QString& field);

    QString prefix_;
    QStringList parts_;
    Params params_;
    std::optional<Refusal> refusal_;
};

// The list of a query window: "select <columns> from <from> [where] [group by] order by <order>".
// `from` may be a table, a join, or a subquery with its alias. `order` must end with a term that
// makes the order unique (iid, or the group key of a grouped list); its terms name columns of the
// rows listed, so that a page can continue after the last row of the page before.
struct ListStatement {
    ListStatement() = default;
    ListStatement(QString columns_, QString from_, Conditions where_, QString groupBy_, QStringList order_,
                  QString index_ = {})
        : columns(std::move(columns_)), from(std::move(from_)), where(std::move(where_)),
          groupBy(std::move(groupBy_)), order(std::move(order_)), index(std::move(index_)) {}

    QString columns = "*";
    QString from;
    Conditions where;
    QString groupBy;
    QStringList order; // e.g. {"fykh", "iid"} or {"zhjje desc", "fykh"}
    // The index of the table `from` that holds the rows in `order`: SQLite reads the list along it
    // instead of sorting the whole period (without statistics of the data it cannot tell a day
    // from a year and would pick a date index and sort). Empty: SQLite chooses. Only SQLite uses
    // it (streamRows and QueryModel leave it out on other stores).
    QString index;
    // A grouped list that the grid counts and pages from its groups worked out once per query
    // (PagedQuery::snapshot): the groups' statement and columns, and `snapshotRows`, the list's
    // rows read from them under the name PagedQuery::kSnapshot. sql() still reads it in one go.
    std::optional<PagedQuery::Snapshot> snapshot;
    QString snapshotRows;

    // The whole statement in its order: for the report and the export, which read it once.
    QString sql() const;
    // The statement for the grid's QueryModel: counted with the plain count and read page by page
    // after the last row read, by the order's columns.
    PagedQuery paged() const;
    // "select count(*)" over the same rows.
    QString countSql() const;
    // The same list for a store: the index is SQLite's alone.
    ListStatement forStore(const Dialect& dialect) const;
};

// One figure of a totals line: its alias and its SQL aggregate ("sum(zhje)").
struct TotalTerm {
    QString alias;
    QString expression;
};

// The figures under a list, read by one aggregate statement over the same conditions.
struct TotalsStatement {
    QString from;
    Conditions where;
    QList<TotalTerm> terms;

    // "select count(*) as stat_count, coalesce(sum(...),0) as alias ... from ... where ...".
    QString sql() const;
};

// The figures of one query: the row count and each alias's value (0 for sums over no rows).
struct Totals {
    int count = 0;
    QHash<QString, double> values;
    double value(const QString& alias) const { return values.value(alias, 0.0); }
};

// What a query window's "查询" runs: the list and, when it has a totals line, its totals, both
// built from the same Conditions.
struct QueryStatements {
    ListStatement list;
    std::optional<TotalsStatement> totals;
};

// The column that tells apart rows of a table without a key of its own (fy_zdzjeb, fy_tkb,
// fy_jhb): SQLite's rowid, PostgreSQL's ctid. Select it under an alias to order by it.
QString rowKey(const Database& db);

// Runs the totals statement; a database error is a refusal with the platform's message.
Outcome<Totals> readTotals(Database& db, const TotalsStatement& statement);

// Runs a list statement and hands its rows, in order, one at a time to `row` until it returns
// false or `limit` rows were read (no limit when negative). Nothing is held beyond the current
// row. Returns the number of rows handed over, or the database's message.
Outcome<int> streamRows(Database& db, const ListStatement& statement, int limit,
                        const std::function<bool(const Row&)>& row);

// The text a value shows in a grid, a report or an export cell (RowsModel's).
QString cellText(const QVariant& value);
