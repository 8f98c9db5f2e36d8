/*
 * Builds the member import window and the table model behind its preview grid. The window reads a
 * file with readImportFile, fills one drop-down per import field with the file's headings, and
 * reruns checkImport whenever the mapping or the default level changes. The resulting ImportReport
 * goes to ImportRowsModel through showReport, which also sets the summary and the button states.
 * importRows runs importMembers with a progress callback, keeps the report it returns, and marks
 * the window imported, which locks the mapping and the level. The flags loaded_, imported_ and
 * filling_ decide which of these steps may run.
 */
#include "cards/import/member_import_window.h"

#include "cards/issue/card_issue_ops.h"
#include "core/grid.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The model's columns after these three read fields_ at the view column minus this count, so view
// column 3 is fields_[0].
constexpr int kFixedColumns = 3; // line, result, reason

} // namespace

// Copies the report and rebuilds both the row filter and the column list between beginResetModel
// and endResetModel, so attached views discard their old indexes and sizes.
void ImportRowsModel::setReport(const ImportReport& report, const ImportMapping& mapping, bool refusedOnly) {
    beginResetModel();
    report_ = report;
    rows_.clear();
    // rows_ holds indexes into report_.rows. For example, if rows 1 and 3 of a five-row report are
    // refused, refusedOnly gives rows_ = {1, 3}.
    for (int i = 0; i < report_.rows.size(); ++i)
        if (!refusedOnly || !report_.rows[i].accepted()) rows_ << i;
    fields_.clear();
    captions_ = {tr("行号"), tr("结果"), tr("原因")};
    // Field columns follow the order of importFields(), but only for fields the mapping gives a
    // file column. A mapping of just {fykh: 2} adds one caption after the three fixed ones.
    for (const ImportField& f : importFields()) {
        const int column = mapping.value(f.column, -1);
        if (column < 0) continue;
        fields_ << qMakePair(f.column, column);
        captions_ << f.caption;
    }
    endResetModel();
}

int ImportRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ImportRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant ImportRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const ImportRow& row = report_.rows[rows_[index.row()]];
    // Refused rows are drawn in red; accepted rows keep the view's default colour.
    if (role == Qt::ForegroundRole) return row.accepted() ? QVariant() : QVariant(QColor(Qt::red));
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case 0:
        return QString::number(row.line);
    case 1:
        if (!row.accepted()) return tr("拒绝");
        // Only importMembers sets imported, so after a preview every accepted row reads "可导入".
        return row.imported ? tr("已导入") : tr("可导入");
    case 2:
        return row.refusal;
    default:
        break;
    }
    // Reached only for columns from kFixedColumns on, and each of those has a fields_ entry by
    // construction.
    const auto& [field, column] = fields_[index.column() - kFixedColumns];
    // A row with fewer cells than the mapped file column shows empty. The level branch below
    // compares this trimmed text with the level the member got, e.g. cell "VIP" given default "普通"
    // shows "普通（原：VIP）".
    const QString text = column < row.cells.size() ? row.cells[column].trimmed() : QString();
    // A row given the default level shows the level it gets.
    if (field == QLatin1String("fydj") && row.member && row.member->fydj != text)
        return text.isEmpty() ? row.member->fydj : tr("%1（原：%2）").arg(row.member->fydj, text);
    return text;
}

QVariant ImportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal captions are given; the grid hides its vertical header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= captions_.size()) return {};
    return captions_[section];
}

TFormdrfy::TFormdrfy(Services& services, QWidget* parent)
    : ChildWindow(services, "TFormdrfy", tr("导入会员"), parent) {
    // The default chooser opens a file dialog; choose() calls whatever is stored here.
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, tr("选择要导入的会员文件"), {},
                                            tr("会员资料(*.xlsx *.csv);;Excel文件(*.xlsx);;CSV文件(*.csv)"));
    };

    path_ = new QLineEdit(this);
    path_->setObjectName("path");
    encoding_ = new QComboBox(this);
    encoding_->setObjectName("encoding");
    encoding_->addItem(tr("自动检测"), int(ImportEncoding::Detect));
    encoding_->addItem(QStringLiteral("UTF-8"), int(ImportEncoding::Utf8));
    encoding_->addItem(QStringLiteral("GBK"), int(ImportEncoding::Gbk));
    detected_ = new QLabel(this);
    detected_->setObjectName("detected");
    defaultLevel_ = new QComboBox(this);
    defaultLevel_->setObjectName("defaultLevel");
    // Its data is an empty string, which ImportOptions takes as "no default level", so rows with
    // an empty or unknown level are refused.
    defaultLevel_->addItem(tr("（不指定，拒绝导入）"), QString());
    // If the levels cannot be read, the error is shown and the box keeps only the empty choice;
    // the window still opens.
    try {
        for (const QString& level : levelNames(services_.db))
            defaultLevel_->addItem(level, level);
    } catch (const DbError& e) {
        services_.prompt.error(e.message(), tr("错误"));
    }
    defaultLevel_->setMinimumContentsLength(12);

    // Buttons are registered under their translated caption, and button() and setBusy look them up
    // by the same tr() text, so a caption change must be made in both places.
    auto addButton = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons_.insert(caption, b);
        return b;
    };
    QPushButton* choose = addButton(tr("选择文件"), "choose");

    auto* fileGroup = new QGroupBox(tr("导入文件"), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(tr("文件："), fileGroup));
    fileRow->addWidget(path_, 1);
    fileRow->addWidget(choose);
    fileRow->addSpacing(12);
    fileRow->addWidget(new QLabel(tr("编码："), fileGroup));
    fileRow->addWidget(encoding_);
    fileRow->addWidget(detected_);
    fileRow->addSpacing(12);
    fileRow->addWidget(new QLabel(tr("默认会员等级："), fileGroup));
    fileRow->addWidget(defaultLevel_);
    auto* hint = new QLabel(tr("提示：第一行为标题行；会员等级为空或不存在的行使用默认会员等级，"
                               "没有默认会员等级时该行不导入。导入的会员没有密码。"),
                            fileGroup);
    hint->setStyleSheet("color: red");
    auto* fileLayout = new QVBoxLayout(fileGroup);
    fileLayout->addLayout(fileRow);
    fileLayout->addWidget(hint);

    // One mapping row per import field, in importFields() order, each holding a drop-down of file
    // columns.
    mappingTable_ = new QTableWidget(static_cast<int>(importFields().size()), 2, this);
    mappingTable_->setObjectName("mapping");
    mappingTable_->setHorizontalHeaderLabels({tr("会员资料"), tr("文件中的列")});
    mappingTable_->verticalHeader()->hide();
    mappingTable_->setSelectionMode(QAbstractItemView::NoSelection);
    mappingTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mappingTable_->horizontalHeader()->setStretchLastSection(true);
    mappingTable_->verticalHeader()->setDefaultSectionSize(26);
    for (int r = 0; r < importFields().size(); ++r) {
        const ImportField& f = importFields()[r];
        mappingTable_->setItem(r, 0, new QTableWidgetItem(f.caption));
        auto* box = new QComboBox(mappingTable_);
        box->setObjectName("map_" + f.column);
        mappingTable_->setCellWidget(r, 1, box);
        mappingBoxes_.insert(f.column, box);
        // filling_ is set while fillMapping clears and refills the boxes; without this check each
        // of those changes would rerun checkImport.
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_) preview();
        });
    }
    mappingTable_->setColumnWidth(0, 130);
    auto* mappingGroup = new QGroupBox(tr("列对应（可修改）"), this);
    auto* mappingLayout = new QVBoxLayout(mappingGroup);
    mappingLayout->addWidget(mappingTable_);

    model_ = new ImportRowsModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName("grid");
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setAlternatingRowColors(true);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(24);
    grid_->horizontalHeader()->setStretchLastSection(true);
    refusedOnly_ = new QCheckBox(tr("只显示拒绝的行"), this);
    refusedOnly_->setObjectName("refusedOnly");
    summary_ = new QLabel(this);
    summary_->setObjectName("summary");
    auto* previewGroup = new QGroupBox(tr("预览与检查结果"), this);
    auto* previewTop = new QHBoxLayout;
    previewTop->addWidget(summary_, 1);
    previewTop->addWidget(refusedOnly_);
    auto* previewLayout = new QVBoxLayout(previewGroup);
    previewLayout->addLayout(previewTop);
    previewLayout->addWidget(grid_, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(mappingGroup);
    splitter->addWidget(previewGroup);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 900});

    progress_ = new QProgressBar(this);
    progress_->setObjectName("progress");
    progress_->setVisible(false);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(progress_, 1);
    buttonRow->addStretch();
    QPushButton* import = addButton(tr("导入"), "import");
    QPushButton* exportButton = addButton(tr("导出报告"), "export");
    QPushButton* back = addButton(tr("返回"), "back");
    buttonRow->addWidget(import);
    buttonRow->addWidget(exportButton);
    buttonRow->addWidget(back);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileGroup);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttonRow);

    connect(choose, &QPushButton::clicked, this, &TFormdrfy::choose);
    connect(path_, &QLineEdit::returnPressed, this, &TFormdrfy::loadFile);
    // A new encoding rereads the file only once one is loaded, and rereading replaces the mapping
    // with a fresh guess.
    connect(encoding_, &QComboBox::currentIndexChanged, this, [this] {
        if (loaded_) loadFile();
    });
    connect(defaultLevel_, &QComboBox::currentIndexChanged, this, [this] {
        if (loaded_) preview();
    });
    // Toggling the filter only rebuilds the model from the current report; the rows are not
    // checked again.
    connect(refusedOnly_, &QCheckBox::toggled, this, &TFormdrfy::showReport);
    connect(import, &QPushButton::clicked, this, &TFormdrfy::importRows);
    connect(exportButton, &QPushButton::clicked, this, &TFormdrfy::exportReport);
    connect(back, &QPushButton::clicked, this, &ChildWindow::closeWindow);

    // With no table read yet, every box holds only "（不导入）".
    fillMapping({});
    showReport();
    resize(1200, 700);
}

QPushButton* TFormdrfy::button(const QString& caption) const {
    return buttons_.value(caption);
}

QComboBox* TFormdrfy::mappingBox(const QString& column) const {
    return mappingBoxes_.value(column);
}

ImportMapping TFormdrfy::mapping() const {
    ImportMapping out;
    for (auto it = mappingBoxes_.constBegin(); it != mappingBoxes_.constEnd(); ++it) {
        // Each item's data is a file column index, or -1 for "不导入"; -1 is left out, so that field
        // is absent from the mapping and not imported.
        const int column = it.value()->currentData().toInt();
        if (column >= 0) out.insert(it.key(), column);
    }
    return out;
}

ImportOptions TFormdrfy::options() const {
    // fileName is the trimmed text of the path field as typed or chosen.
    return {defaultLevel_->currentData().toString(), path_->text().trimmed()};
}

// Each box gets "（不导入）" with data -1, then one item per heading carrying its column index; an
// empty heading shows as "第N列" with N = c + 1.
void TFormdrfy::fillMapping(const ImportMapping& guessed) {
    filling_ = true;
    for (auto it = mappingBoxes_.constBegin(); it != mappingBoxes_.constEnd(); ++it) {
        QComboBox* box = it.value();
        box->clear();
        box->addItem(tr("（不导入）"), -1);
        for (int c = 0; c < table_.headings.size(); ++c) {
            const QString heading = table_.headings[c];
            box->addItem(heading.isEmpty() ? tr("第%1列").arg(c + 1) : heading, c);
        }
        // findData returns -1 when the guess names no column, and max clamps that to index 0,
        // "（不导入）".
        box->setCurrentIndex(std::max(0, box->findData(guessed.value(it.key(), -1))));
    }
    filling_ = false;
}

void TFormdrfy::choose() {
    const QString path = chooseFile();
    if (path.isEmpty()) return;
    path_->setText(path);
    loadFile();
}

void TFormdrfy::loadFile() {
    const QString path = path_->text().trimmed();
    // Any path not ending in .xlsx is read as CSV, so only then is the encoding choice enabled.
    const bool csv = !path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
    encoding_->setEnabled(csv);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto read = readImportFile(path, ImportEncoding(encoding_->currentData().toInt()));
    QApplication::restoreOverrideCursor();
    // The state is cleared before the result is examined, so a failed read leaves an empty window
    // with no stale report.
    loaded_ = false;
    imported_ = false;
    table_ = {};
    report_ = {};
    detected_->clear();
    if (!read) {
        fillMapping({});
        showReport();
        services_.prompt.warn(read.message(), read.refusal().caption);
        return;
    }
    table_ = read.value();
    loaded_ = true;
    detected_->setText(csv ? tr("（读取为：%1）").arg(table_.encoding) : tr("（xlsx工作簿）"));
    // The guessed mapping is filled with filling_ set, so preview runs once here instead of once
    // per box.
    fillMapping(guessMapping(table_.headings));
    preview();
}

void TFormdrfy::preview() {
    if (!loaded_) return;
    // Checking again discards any imported state, which re-enables the import button when rows are
    // accepted.
    imported_ = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto checked = checkImport(services_, table_, mapping(), options());
    QApplication::restoreOverrideCursor();
    // On failure the report is cleared and the message replaces the counts that showReport has
    // just written.
    if (!checked) {
        report_ = {};
        showReport();
        summary_->setText(checked.message());
        return;
    }
    report_ = checked.value();
    showReport();
}

void TFormdrfy::showReport() {
    // The grid's field columns follow the current drop-downs, not the mapping the report was
    // checked with.
    model_->setReport(report_, mapping(), refusedOnly_->isChecked());
    for (int c = 0; c < model_->columnCount(); ++c)
        grid_->resizeColumnToContents(c);
    const int total = static_cast<int>(report_.rows.size());
    if (!loaded_) {
        summary_->setText(tr("请选择要导入的xlsx或csv文件"));
    } else if (imported_) {
        summary_->setText(
            tr("共%1行：已导入%2个会员，拒绝%3行").arg(total).arg(report_.imported).arg(report_.refused));
    } else {
        summary_->setText(
            tr("共%1行：可导入%2行，拒绝%3行").arg(total).arg(report_.accepted).arg(report_.refused));
    }
    // Recomputes which buttons and inputs are enabled for the new report.
    setBusy(false);
}

void TFormdrfy::setBusy(bool busy) {
    // Import is allowed only for a loaded file, not yet imported, with at least one accepted row.
    const bool canImport = loaded_ && !imported_ && report_.accepted > 0;
    // When busy, every button is disabled; otherwise all are enabled and then import and export
    // are narrowed below.
    for (QPushButton* b : buttons_)
        b->setEnabled(!busy);
    if (!busy) {
        buttons_.value(tr("导入"))->setEnabled(canImport);
        buttons_.value(tr("导出报告"))->setEnabled(!report_.rows.isEmpty());
    }
    path_->setEnabled(!busy);
    // After an import the mapping and the default level stay locked until the file is loaded or
    // checked again.
    mappingTable_->setEnabled(!busy && !imported_);
    defaultLevel_->setEnabled(!busy && !imported_);
}

void TFormdrfy::importRows() {
    // Repeats the enable rule, so a direct call with nothing to import does nothing.
    if (!loaded_ || imported_ || report_.accepted == 0) return;
    if (!services_.prompt.ask(
            tr("确定要导入%1个会员吗？（拒绝的%2行不导入）").arg(report_.accepted).arg(report_.refused)))
        return;
    setBusy(true);
    // The range starts at the previewed accepted count; the callback then resets the maximum to
    // the total importMembers reports.
    progress_->setRange(0, report_.accepted);
    progress_->setValue(0);
    progress_->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto done = importMembers(services_, table_, mapping(), options(), [this](int n, int total) {
        progress_->setMaximum(total);
        progress_->setValue(n);
        // Only painting: the window's buttons are disabled while the rows are written.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QApplication::restoreOverrideCursor();
    progress_->setVisible(false);
    // importMembers writes nothing when it fails, so the rows are checked again to show verdicts
    // against the database as it is now.
    if (!done) {
        services_.prompt.error(done.message(), done.refusal().caption);
        preview();
        return;
    }
    // The report from importMembers replaces the preview and carries the imported flags and counts
    // that the summary shows.
    report_ = done.value();
    imported_ = true;
    showReport();
    services_.prompt.info(
        tr("导入完成：已导入%1个会员，拒绝%2行。").arg(report_.imported).arg(report_.refused));
}

void TFormdrfy::exportReport() {
    // exportGrid receives the grid, so a report exported with the refused-only filter on holds
    // just the refused rows.
    if (report_.rows.isEmpty()) return;
    exportGrid(grid_, services_);
}
