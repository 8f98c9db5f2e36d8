#pragma once

// The shape shared by every statistics list: filters → "查询" → grid with "序号" → totals line →
// empty-result message → report or print → export → "返回". A window (or each tab of a window)
// declares it with a QueryPageShape and adds its own filter fields to filterArea():
//
//   QueryPageShape shape;
//   shape.columns = {{"fykh", tr("会员卡号")}, ...};            // grid and export columns
//   shape.totals = {{tr("转换金额合计："), "zhje"}};              // aliases of the totals statement
//   shape.emptyMessage = tr("没有您需要查询的数据！");
//   shape.buttons = {"查询", "导出Excel", "返回"};               // in the window's order
//   shape.statements = [this] { return myQuery(db, fields...); };  // Outcome<QueryStatements>
//   auto* page = new QueryPage(services, shape, this);
//   page->filterArea()->addWidget(...);
//
// "查询" builds the statements from the fields; a refusal (a bad typed date) is shown and moves
// the focus to the named field (focusField). The grid is a QueryModel that reads the list page by
// page; the totals come from one aggregate; an empty result shows the message and zeros; a
// database error is shown as an error and the figures read 0. "报表" (or "打印报表") previews the
// declared ListReport over the list read once from the statement, asking first when it would run
// to tens of thousands of lines. "导出Excel" streams the list from the statement into a workbook,
// asking before more rows than a sheet holds (the count is the SQL count). "返回" emits
// closeRequested.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/child_window.h"
#include "core/query_base.h"
#include "core/services.h"
#include "platform/report.h"

class QBoxLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QueryModel;
class WorkbookWriter;
class DateField;

// One figure of the totals line: the caption shown before it and the alias it is read from.
struct TotalShown {
    QString caption;
    QString alias;
};

// A banded list report: the title in the page header, a rule, the column heads, a rule; one
// detail line per row (its fields under the heads) with a rule below; the summary "合计栏：" with
// the declared sums under their columns, and "当前页数：" with the page number.
struct ListReport {
    QString title;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<ReportColumn> columns;
    QStringList fields;           // one per column: the row field printed under it
    QHash<QString, QString> sums; // field → alias of the totals statement printed under it
    // Lines printed after the sums, before the page number (a chart of the period, say); read
    // when the report is made, so they follow the last query.
    std::function<QList<ReportLine>()> closing = {};
};

struct QueryPageShape {
    QString name; // object name of the page
    QList<GridColumn> columns;
    bool rowNumbers = true;
    std::function<Outcome<QueryStatements>()> statements;
    QList<TotalShown> totals;
    QString emptyMessage; // empty: an empty result shows no message
    // Captions in the order shown: "查询", "报表" or "打印报表", "导出Excel", "返回", and any
    // button of the window's own (reach it with button() and connect it).
    QStringList buttons{"查询", "导出Excel", "返回"};
    std::optional<ListReport> report;
};

// Reports of more rows than this ask before they are rendered.
inline constexpr int kLongReportRows = 10000;

class QueryPage : public QWidget {
    Q_OBJECT
  public:
    QueryPage(Services& services, QueryPageShape shape, QWidget* parent = nullptr);
    ~QueryPage() override;

    // The group "查询条件" where the window lays out its fields (left to right).
    QHBoxLayout* filterArea() const { return filters_; }
    // Two date fields "from … to" set to today, added to the filter area with their captions;
    // choosing a date in the first moves the focus to the second, and a query refused for a bad
    // date ("from", "to") puts the focus in that field.
    std::pair<DateField*, DateField*> addDateRange(const QString& fromCaption, const QString& toCaption);
    // The filter block of the member lists: "会员卡号", "会员姓名" (unless left out), then the
    // date range "<fromCaption> … 到".
    struct MemberFilters {
        QLineEdit* card = nullptr;
        QLineEdit* name = nullptr; // null when left out
        DateField* from = nullptr;
        DateField* to = nullptr;
    };
    enum class NameField { Shown, LeftOut };
    MemberFilters addMemberFilters(const QString& fromCaption, NameField name = NameField::Shown);
    // Adds a caption and a field to the filter area.
    void addFilter(const QString& caption, QWidget* field);
    // The row holding the grid: widgets added here stand to its right (a panel of failures).
    QHBoxLayout* gridRow() const { return gridRow_; }
    // Adds a widget between the grid and the totals line (a second grid, a chart).
    void addBelowGrid(QWidget* widget, int stretch = 0);

    QPushButton* button(const QString& caption) const;
    QTableView* grid() const { return grid_; }
    QueryModel* model() const { return model_; }
    QLabel* totalLabel(const QString& alias) const { return totalLabels_.value(alias); }
    const Totals& totals() const { return totals_; }
    // The statements of the last query, when it ran.
    const std::optional<QueryStatements>& lastQuery() const { return last_; }

    // The field to focus after a refusal naming it; the window sets it.
    std::function<void(const QString& field)> focusField;
    // Where exports are written; tests replace it.
    WorkbookWriter* writer = nullptr;

    // "查询": true when the list is shown (even empty); false on a refusal or an error.
    bool query();
    // "报表"/"打印报表": previews the report when the list is not empty.
    void report();
    // "导出Excel": writes the list when it is not empty.
    void exportList();
    // Empties the list and its figures (a tab left, a filter changed).
    void clear();
    // The report document of the last query (empty when the list is empty or was refused).
    std::optional<ReportDocument> reportDocument();

  signals:
    void closeRequested();
    // Whenever the list and its figures are emptied: before every query, and by clear().
    void cleared();
    // After every successful query; tabs with charts or a second grid follow it.
    void queried();

  private:
    void showTotals();

    Services& services_;
    QueryPageShape shape_;
    QHBoxLayout* filters_;
    QHBoxLayout* gridRow_;
    QVBoxLayout* layout_;
    int belowGrid_ = 0;
    QTableView* grid_;
    QueryModel* model_;
    QHash<QString, QPushButton*> buttons_;
    QHash<QString, QLabel*> totalLabels_;
    Totals totals_;
    std::optional<QueryStatements> last_;
    std::unique_ptr<WorkbookWriter> ownWriter_;
};

// A window that is one query page over member records, filtered by the member block. The
// window declares its shape, calls startPage, adds its own further fields and calls finishPage;
// "返回" closes it.
class MemberListWindow : public ChildWindow {
    Q_OBJECT
  public:
    QueryPage* page() const { return page_; }
    QLineEdit* card() const { return filters_.card; }
    QLineEdit* name() const { return filters_.name; } // null when the window has no name field
    DateField* from() const { return filters_.from; }
    DateField* to() const { return filters_.to; }

  protected:
    using ChildWindow::ChildWindow;
    void startPage(QueryPageShape shape, const QString& fromCaption,
                   QueryPage::NameField name = QueryPage::NameField::Shown);
    void finishPage();

    QueryPage* page_ = nullptr;
    QueryPage::MemberFilters filters_;
};

// A list of no rows: what an emptied grid shows.
PagedQuery noRows();

// Writes a list statement to a workbook: the captions of `columns`, then at most 65,535 rows
// read one by one from the statement, every cell as text. `count` is the list's SQL count: above
// what a sheet holds the operator is asked first. Asks for the file name and before overwriting.
// Returns the written file, or empty when nothing was written.
QString exportStatement(Database& db, Prompt& prompt, WorkbookWriter& writer, const ListStatement& list,
                        const QList<GridColumn>& columns, int count);

// The report document of a list: its rows read once from the statement.
Outcome<ReportDocument> listReportDocument(Database& db, const ListReport& report, const ListStatement& list,
                                           const Totals& totals);
