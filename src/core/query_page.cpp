/*
 * Builds a list page: a condition group holding the window's filter fields and the declared
 * buttons, a grid over a QueryModel, and an optional totals line. query() asks the shape for its
 * statements, empties the earlier figures, points the model at the paged list and reads the totals
 * aggregate. Only after all of that succeeds does it keep the statements in last_. report() and
 * exportList() work only from last_ and the model's row count, so they do nothing until a query
 * has succeeded with rows. exportStatement and listReportDocument stream the list statement row by
 * row, into a workbook or a banded report. MemberListWindow wraps one page: startPage adds the
 * member filters, the window adds its own fields, and finishPage lays the page out.
 */
#include "core/query_page.h"

#include "core/date_picker.h"
#include "core/grid.h"
#include "core/list_export.h"
#include "core/money.h"
#include "core/rows_model.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "platform/workbook_writer.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

QueryPage::QueryPage(Services& services, QueryPageShape shape, QWidget* parent)
    : QWidget(parent), services_(services), shape_(std::move(shape)) {
    setObjectName(shape_.name);
    // The page owns the default writer, while writer stays a plain pointer, so tests can point it
    // at another writer while the owned one lives as long as the page.
    ownWriter_ = std::make_unique<WorkbookWriter>();
    writer = ownWriter_.get();

    auto* group = new QGroupBox(tr("查询条件"), this);
    filters_ = new QHBoxLayout;
    auto* buttonRow = new QHBoxLayout;
    // One button is created per caption, in the shape's order. buttons_ is keyed by the
    // untranslated caption, so the connections below and button() look up the caption as declared,
    // not the translated text. For a duplicate caption both buttons are laid out, but the hash
    // keeps only the last one, so only that one is found and connected.
    for (const QString& caption : shape_.buttons) {
        auto* b = new QPushButton(tr(caption.toUtf8().constData()), group);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        buttons_.insert(caption, b);
        buttonRow->addWidget(b);
    }
    buttonRow->addStretch();
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(filters_);
    groupLayout->addLayout(buttonRow);

    model_ = new QueryModel(services_.db, shape_.columns, shape_.rowNumbers, this);
    // Failures while reading pages or looking up rows after the query itself arrive here and are
    // shown as an error prompt.
    connect(model_, &QueryModel::readFailed, this,
            [this](const QString& m) { services_.prompt.error(m, tr("错误")); });
    grid_ = new QTableView(this);
    grid_->setObjectName("grid");
    configureGrid(grid_, model_);
    // Every column from the model's firstDataColumn() onward is at least 90 pixels wide, or as
    // wide as its header hint when that is wider.
    for (int c = model_->firstDataColumn(); c < model_->columnCount(); ++c)
        grid_->setColumnWidth(c, std::max(90, grid_->horizontalHeader()->sectionSizeHint(c)));

    auto* totalsRow = new QHBoxLayout;
    for (const TotalShown& t : shape_.totals) {
        // A label reads caption + "0" before any query; it is keyed by alias so that showTotals()
        // and totalLabel() find it.
        auto* label = new QLabel(t.caption + "0", this);
        label->setObjectName(t.alias);
        totalLabels_.insert(t.alias, label);
        totalsRow->addWidget(label);
        totalsRow->addSpacing(24);
    }
    totalsRow->addStretch();

    gridRow_ = new QHBoxLayout;
    gridRow_->addWidget(grid_, 1);
    layout_ = new QVBoxLayout(this);
    layout_->addWidget(group);
    layout_->addLayout(gridRow_, 1);
    // The order of layout_ is the group at 0, the grid row at 1, then the totals last.
    // addBelowGrid() depends on it by inserting from position 2. The totals row joins the page
    // only when totals are declared.
    if (!shape_.totals.isEmpty()) layout_->addLayout(totalsRow);

    // Only captions present in the shape are wired. Both report captions lead to report(), and any
    // other caption is left for the window to connect through button().
    if (auto* b = buttons_.value("查询")) connect(b, &QPushButton::clicked, this, &QueryPage::query);
    for (const char* caption : {"报表", "打印报表"})
        if (auto* b = buttons_.value(QString::fromUtf8(caption)))
            connect(b, &QPushButton::clicked, this, &QueryPage::report);
    if (auto* b = buttons_.value("导出Excel"))
        connect(b, &QPushButton::clicked, this, &QueryPage::exportList);
    if (auto* b = buttons_.value("返回")) connect(b, &QPushButton::clicked, this, &QueryPage::closeRequested);
}

QueryPage::~QueryPage() = default;

std::pair<DateField*, DateField*> QueryPage::addDateRange(const QString& fromCaption,
                                                          const QString& toCaption) {
    auto* from = new DateField(services_.clock, this);
    auto* to = new DateField(services_.clock, this);
    from->setDate(services_.clock.today());
    to->setDate(services_.clock.today());
    from->setMaximumWidth(150);
    to->setMaximumWidth(150);
    from->setObjectName(shape_.name + "_from");
    to->setObjectName(shape_.name + "_to");
    // Picking a date in the first field sends the focus on to the second field.
    connect(from, &DateField::picked, to, [to] { to->edit()->setFocus(); });
    addFilter(fromCaption, from);
    addFilter(toCaption, to);
    // Each call replaces focusField, so after two date ranges only the last pair can take the
    // focus after a refusal.
    focusField = [from, to](const QString& field) {
        if (field == "from") from->edit()->setFocus();
        if (field == "to") to->edit()->setFocus();
    };
    return {from, to};
}

QueryPage::MemberFilters QueryPage::addMemberFilters(const QString& fromCaption, NameField name) {
    MemberFilters out;
    out.card = new QLineEdit(this);
    out.card->setObjectName("fykh");
    out.card->setMaximumWidth(140);
    addFilter(tr("会员卡号"), out.card);
    // With NameField::LeftOut no name field is made, and out.name stays null.
    if (name == NameField::Shown) {
        out.name = new QLineEdit(this);
        out.name->setObjectName("fyxm");
        out.name->setMaximumWidth(120);
        addFilter(tr("会员姓名"), out.name);
    }
    // The caption of the second date field is always the fixed "到", whatever the window passes.
    std::tie(out.from, out.to) = addDateRange(fromCaption, tr("到"));
    return out;
}

void MemberListWindow::startPage(QueryPageShape shape, const QString& fromCaption,
                                 QueryPage::NameField name) {
    page_ = new QueryPage(services_, std::move(shape), this);
    // Must run before finishPage(). Fields the window adds in between land after the member
    // filters and before the stretch.
    filters_ = page_->addMemberFilters(fromCaption, name);
}

void MemberListWindow::finishPage() {
    page_->filterArea()->addStretch();
    // "返回" on the page closes the whole child window.
    connect(page_, &QueryPage::closeRequested, this, &ChildWindow::closeWindow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page_);
}

void QueryPage::addFilter(const QString& caption, QWidget* field) {
    // An empty caption adds the field alone, with no label before it.
    if (!caption.isEmpty()) filters_->addWidget(new QLabel(caption, this));
    filters_->addWidget(field);
}

void QueryPage::addBelowGrid(QWidget* widget, int stretch) {
    // After the filters, the grid and what was added below it before.
    layout_->insertWidget(2 + belowGrid_++, widget, stretch);
}

QPushButton* QueryPage::button(const QString& caption) const {
    return buttons_.value(caption);
}

void QueryPage::showTotals() {
    for (const TotalShown& t : shape_.totals)
        totalLabels_[t.alias]->setText(t.caption + shortestText(totals_.value(t.alias)));
}

bool QueryPage::query() {
    // A falsy outcome is a refusal carrying a message, a caption and possibly the name of the
    // field at fault.
    const auto built = shape_.statements();
    if (!built) {
        services_.prompt.warn(built.message(), built.refusal().caption);
        // The focus moves only when the window has set focusField and the refusal names a field.
        if (focusField && !built.field().isEmpty()) focusField(built.field());
        return false;
    }
    // Whatever happens next, the figures of an earlier query are not left standing.
    last_.reset();
    totals_ = Totals();
    showTotals();
    // cleared is emitted before the model is replaced, so charts and second grids empty even when
    // the query then fails.
    emit cleared();
    // setQuery answers with the list's SQL count. On failure the model has already been reset to
    // no rows, and last_ stays unset, so report and export stay off.
    const auto shown = model_->setQuery(built->list.paged());
    if (!shown) {
        services_.prompt.error(shown.message(), tr("错误"));
        return false;
    }
    if (built->totals) {
        // A failed totals read leaves the grid showing rows but the figures at zero and last_
        // unset.
        const auto read = readTotals(services_.db, *built->totals);
        if (!read) {
            services_.prompt.error(read.message(), tr("错误"));
            return false;
        }
        totals_ = read.value();
    }
    // The count figure always comes from the list's own count, overriding any count the aggregate
    // may have filled.
    totals_.count = shown.value();
    showTotals();
    // last_ is set only here, once the list and totals have both been read.
    last_ = built.value();
    emit queried();
    // The empty message comes after showTotals(), so the zeros are already shown behind it.
    if (totals_.count == 0 && !shape_.emptyMessage.isEmpty()) services_.prompt.info(shape_.emptyMessage);
    return true;
}

void QueryPage::clear() {
    last_.reset();
    totals_ = Totals();
    showTotals();
    emit cleared();
    // The outcome is ignored: noRows() counts 0 without touching any real table.
    model_->setQuery(noRows());
}

PagedQuery noRows() {
    // The source is a one-row derived table filtered by the condition 0 = 1, so the count is 0 and
    // no page is ever read.
    return ListStatement{"*", "(select 1 as stat_one) stat_none", Conditions().raw("0 = 1"), {}, {"stat_one"}}
        .paged();
}

std::optional<ReportDocument> QueryPage::reportDocument() {
    // The guards are the same as report(); nullopt is also the answer when reading the rows fails,
    // after the error has been shown.
    if (!shape_.report || !last_ || model_->rowCount() == 0) return std::nullopt;
    const auto doc = listReportDocument(services_.db, *shape_.report, last_->list, totals_);
    if (!doc) {
        services_.prompt.error(doc.message(), tr("错误"));
        return std::nullopt;
    }
    return doc.value();
}

void QueryPage::report() {
    if (!shape_.report || !last_ || model_->rowCount() == 0) return;
    // The question comes only above kLongReportRows: 10001 rows ask first, while 10000 go straight
    // to the preview.
    if (model_->rowCount() > kLongReportRows &&
        !services_.prompt.ask(tr("报表共有%1行，生成和预览需要较长时间，是否继续？").arg(model_->rowCount()),
                              tr("询问")))
        return;
    // The wait cursor covers reading the whole list and is restored before the preview opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto doc = reportDocument();
    QApplication::restoreOverrideCursor();
    if (doc) services_.reports.preview(*doc);
}

void QueryPage::exportList() {
    if (!last_ || model_->rowCount() == 0) return;
    // The count passed on is the model's row count, which is the SQL count from the last query.
    const QString written = exportStatement(services_.db, services_.prompt, *writer, last_->list,
                                            shape_.columns, model_->rowCount());
    if (!written.isEmpty()) services_.prompt.openFile(written);
}

QString exportStatement(Database& db, Prompt& prompt, WorkbookWriter& writer, const ListStatement& list,
                        const QList<GridColumn>& columns, int count) {
    // Above kSheetRowLimit the operator must agree to go on. The read below then takes at most
    // kSheetRowLimit - 1 rows, leaving one sheet row for the titles.
    if (count > kSheetRowLimit &&
        !prompt.ask(QObject::tr("需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？"),
                    QObject::tr("询问")))
        return {};
    QString path = prompt.saveFileName(QObject::tr("导出"), QObject::tr("Excel文件(*.xlsx)"));
    if (path.isEmpty()) return {};
    // The extension is added before the existence check, so an existing file is never
    // overwritten without the question.
    if (!path.endsWith(".xlsx")) path += ".xlsx";
    if (QFile::exists(path)) {
        if (!prompt.ask(QObject::tr("该文件已经存在，要覆盖吗？"), QObject::tr("询问"))) return {};
        // The existing file is removed once overwriting is agreed, before any row is read.
        QFile::remove(path);
    }
    QStringList titles;
    for (const GridColumn& c : columns)
        titles << c.caption;
    QList<QVariantList> rows;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto read = streamRows(db, list, kSheetRowLimit - 1, [&](const Row& row) {
        QVariantList cells;
        cells.reserve(columns.size());
        for (const GridColumn& c : columns) {
            const QVariant v = row.value(c.field);
            // A null value becomes an empty cell; anything else is written as its cellText() text,
            // never as a number.
            cells << (v.isNull() ? QVariant() : QVariant(cellText(v)));
        }
        rows << cells;
        return true;
    });
    QApplication::restoreOverrideCursor();
    if (!read) {
        prompt.error(read.message(), QObject::tr("错误"));
        return {};
    }
    QString error;
    // The writer's own error text is appended to the failure message.
    if (!writer.write(path, titles, rows, &error)) {
        prompt.error(QObject::tr("保存文件失败：") + error);
        return {};
    }
    return path;
}

Outcome<ReportDocument> listReportDocument(Database& db, const ListReport& report, const ListStatement& list,
                                           const Totals& totals) {
    ReportDocument doc;
    doc.name = report.title;
    doc.pageSize = report.pageSize;
    doc.orientation = report.orientation;
    doc.pageHeader << ReportLine::text(report.title, ReportAlign::Center, {16, true});
    doc.columns = report.columns;
    doc.rulesAroundHeads = true;
    doc.ruleBelowEachDetail = true;
    // The limit passed is -1, where the export passes kSheetRowLimit - 1; every detail line is
    // added as it is read.
    const auto read = streamRows(db, list, -1, [&](const Row& row) {
        QStringList cells;
        for (const QString& field : report.fields)
            cells << cellText(row.value(field));
        doc.addRow(cells);
        return true;
    });
    // A failed read passes the refusal on, and no partial document is returned.
    if (!read) return read.refusal();
    if (!report.sums.isEmpty()) {
        QStringList cells;
        // A field with a declared sum prints that alias's total in two decimals; other fields stay
        // blank. With fields {fykh, zhje} and sums {zhje→zhje}, the cells are ["合计栏：", "123.40"].
        // The first cell is always replaced by the caption, even when it held a sum.
        for (const QString& field : report.fields)
            cells << (report.sums.contains(field) ? twoDecimals(totals.value(report.sums.value(field)))
                                                  : QString());
        if (!cells.isEmpty()) cells[0] = QObject::tr("合计栏：");
        doc.summary << ReportLine::cells(cells, {10, true});
    }
    // closing is called only now, so its lines follow the query the report was made from.
    if (report.closing) doc.summary << report.closing();
    doc.summary << ReportLine::pageNumber(QObject::tr("当前页数："));
    return doc;
}
