/*
 * Shows one card's statement as a read-only grid for a typed period. The constructor builds the
 * heading, the from/to date fields with a query button, the grid over model_, a wrapped note
 * label, and the print, export and close buttons, then calls refresh once. refresh parses the
 * dates, asks accountStatement for this card and period, and on success keeps the result in
 * statement_ and fills the heading, rows and closing note from it. printStatement reads back the
 * heading, the model and closingNote, and exportStatement reads the model, so both show whatever
 * the last successful refresh loaded.
 */
#include "accounts/statement_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/date_text.h"
#include "core/grid.h"
#include "core/money.h"
#include "core/rows_model.h"
#include "core/services.h"
#include "core/session.h"
#include "platform/prompt.h"
#include "platform/receipt_printer.h"
#include "platform/report.h"
#include "platform/workbook_writer.h"

namespace {

// The keys here are the ones rowOf fills, and the list order is the grid's column order;
// consumedMove has no column, so only the running total appears under 累计消费.
QList<GridColumn> statementColumns() {
    return {{"sj", QObject::tr("时间")},    {"ywlx", QObject::tr("业务类型")},
            {"lsh", QObject::tr("流水号")}, {"yebd", QObject::tr("余额变动")},
            {"ye", QObject::tr("余额")},    {"jfbd", QObject::tr("积分变动")},
            {"jf", QObject::tr("积分")},    {"ljxhje", QObject::tr("累计消费")},
            {"czy", QObject::tr("操作员")}};
}

// Turns one statement line into a grid row keyed by the column keys, with the time as text to the
// second.
Row rowOf(const StatementLine& l) {
    Row r;
    r.insert("sj", l.when.toString("yyyy-MM-dd HH:mm:ss"));
    r.insert("ywlx", l.kind);
    r.insert("lsh", l.serial);
    r.insert("yebd", l.balanceMove);
    r.insert("ye", l.balance);
    r.insert("jfbd", l.pointsMove);
    r.insert("jf", l.points);
    r.insert("ljxhje", l.consumed);
    r.insert("czy", l.czy);
    return r;
}

} // namespace

AccountStatementWindow::AccountStatementWindow(Services& services, const QString& fykh, QWidget* parent)
    : ChildWindow(services, "AccountStatementWindow", tr("会员账户明细"), parent), fykh_(fykh) {
    auto* layout = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    heading_->setObjectName("heading");
    layout->addWidget(heading_);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(tr("从"), this));
    from_ = new QLineEdit(this);
    from_->setObjectName("from");
    filter->addWidget(from_);
    filter->addWidget(new QLabel(tr("到"), this));
    to_ = new QLineEdit(this);
    to_->setObjectName("to");
    filter->addWidget(to_);
    auto* query = new QPushButton(tr("查询"), this);
    query->setObjectName("query");
    filter->addWidget(query);
    filter->addStretch(1);
    layout->addLayout(filter);
    model_ = new RowsModel(statementColumns(), true, this);
    grid_ = new QTableView(this);
    grid_->setObjectName("grid");
    grid_->setModel(model_);
    // The statement is read-only; rows only ever come from refresh.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    layout->addWidget(grid_, 1);
    note_ = new QLabel(this);
    note_->setObjectName("note");
    note_->setWordWrap(true);
    layout->addWidget(note_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Each button is wired by its object name; any name other than print or export is wired to
    // close the window.
    for (const auto& [name, caption] : {std::pair{"print", tr("打印")}, std::pair{"export", tr("导出Excel")},
                                        std::pair{"close", tr("关闭")}}) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        if (QLatin1String(name) == QLatin1String("print"))
            connect(b, &QPushButton::clicked, this, &AccountStatementWindow::printStatement);
        else if (QLatin1String(name) == QLatin1String("export"))
            connect(b, &QPushButton::clicked, this, &AccountStatementWindow::exportStatement);
        else
            connect(b, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    }
    layout->addLayout(buttons);
    // Rereads with whatever dates are typed at the moment of the click.
    connect(query, &QPushButton::clicked, this, [this] { refresh(); });
    resize(900, 560);
    // Both date fields are still empty here, so the first load leaves both sides of the period
    // open.
    refresh();
}

AccountStatementWindow::~AccountStatementWindow() = default;

bool AccountStatementWindow::refresh() {
    StatementPeriod period;
    // Each pair couples a field with the period date it fills; an empty field leaves that date
    // invalid, which leaves that side open, so a blank from and a typed to give only an upper
    // bound.
    for (auto [field, date] : {std::pair{from_, &period.from}, std::pair{to_, &period.to}}) {
        if (field->text().trimmed().isEmpty()) continue;
        *date = parseTypedDate(field->text());
        // The first unreadable date stops the refresh with the warning and focus on that field;
        // statement_, the grid and the note keep what they showed before.
        if (!date->isValid()) {
            services_.prompt.warn(tr("日期格式不正确：%1").arg(field->text()), tr("提示"));
            field->setFocus();
            return false;
        }
    }
    const auto s = accountStatement(services_.db, fykh_, period);
    // A refused read also leaves the previous statement on screen; an empty refusal caption falls
    // back to 提示.
    if (!s) {
        services_.prompt.warn(s.message(), s.refusal().caption.isEmpty() ? tr("提示") : s.refusal().caption);
        return false;
    }
    statement_ = s.value();
    heading_->setText(tr("会员卡号：%1    姓名：%2").arg(statement_.fykh, statement_.fyxm));
    QList<Row> rows;
    rows.reserve(statement_.lines.size());
    for (const StatementLine& l : statement_.lines)
        rows << rowOf(l);
    model_->setRows(rows);
    note_->setText(closingNote());
    // The empty style sheet puts the note back to its normal colour once the card agrees again.
    note_->setStyleSheet(statement_.agrees() ? QString() : QStringLiteral("color: red;"));
    return true;
}

// Joins the agree-or-mismatch sentence and, when some opening values were unrecorded, a second
// sentence with a full-width semicolon; for example, unrecorded {余额, 积分} gives "开户时的余额、积分没有记录…".
QString AccountStatementWindow::closingNote() const {
    QStringList parts;
    if (!statement_.agrees())
        parts << statement_.mismatch();
    else
        parts << tr("余额%1，积分%2，累计消费%3，与卡上数值相符")
                     .arg(shortestText(statement_.storedBalance), shortestText(statement_.storedPoints),
                          shortestText(statement_.storedConsumed));
    if (!statement_.unrecorded.isEmpty())
        parts << tr("开户时的%1没有记录（导入或旧数据），以期初行列出")
                     .arg(statement_.unrecorded.join(tr("、")));
    return parts.join(tr("；"));
}

// Builds a landscape report from what the window currently shows: heading text, column captions,
// the grid's cell texts and the closing note.
void AccountStatementWindow::printStatement() {
    ReportDocument doc;
    doc.name = tr("会员账户明细");
    doc.orientation = QPageLayout::Landscape;
    doc.title << ReportLine::text(tr("会员账户明细"), ReportAlign::Center, ReportStyle{16, true});
    doc.title << ReportLine::text(heading_->text());
    for (const GridColumn& c : model_->columns())
        doc.columns << ReportColumn{c.caption};
    for (int row = 0; row < model_->rowCount(); ++row) {
        QStringList cells;
        // Cells start at the model's first data column, so any columns before it are left out of
        // the printed rows.
        for (int column = model_->firstDataColumn(); column < model_->columnCount(); ++column)
            cells << model_->data(model_->index(row, column)).toString();
        doc.addRow(cells);
    }
    doc.summary << ReportLine::text(closingNote());
    // On the receipt printer when the counter prints receipts there, else through the report engine.
    services_.receipts.preview(doc);
}

void AccountStatementWindow::exportStatement() {
    // An empty grid exports nothing, without a prompt.
    if (model_->rowCount() == 0) return;
    exportModel(*model_, model_->firstDataColumn(), services_, writer);
}
