/*
 * Gives grid views a common setup, Enter-to-choose handling and export. exportGrid works out which
 * model columns to write and passes them to exportModel, which runs the list export under a wait
 * cursor and then opens the written file.
 */
#include "core/grid.h"

#include "core/list_export.h"
#include "platform/prompt.h"
#include "platform/workbook_writer.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

void configureGrid(QTableView* view, RowsModel* model) {
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(24);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setHighlightSections(false);
    // Column 0 holds the row numbers when the model has them.
    if (model->hasRowNumbers()) view->setColumnWidth(0, 48);
}

namespace {

class EnterFilter : public QObject {
  public:
    EnterFilter(std::function<void()> choose, QObject* parent)
        : QObject(parent), choose_(std::move(choose)) {}

  protected:
    // Return and Enter are consumed, so the view never acts on them itself; every other event
    // passes through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                choose_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> choose_;
};

} // namespace

void chooseOnEnter(QTableView* view, std::function<void()> choose) {
    // The filter is parented to the view and is deleted with it.
    view->installEventFilter(new EnterFilter(std::move(choose), view));
}

bool exportGrid(QTableView* view, Services& services, bool skipMarker, ExportFile file) {
    auto* model = view->model();
    if (!model) return false;
    int first = 0;
    // Columns before firstDataColumn, such as the row numbers, are left out; skipMarker leaves out
    // one more.
    if (auto* rows = qobject_cast<RowsModel*>(model)) first = rows->firstDataColumn();
    if (skipMarker) ++first;
    QList<int> hidden;
    for (int c = 0; c < model->columnCount(); ++c)
        if (view->isColumnHidden(c)) hidden << c;
    return exportModel(*model, first, services, nullptr, hidden, file);
}

bool exportModel(QAbstractItemModel& model, int firstColumn, Services& services, WorkbookWriter* writer,
                 const QList<int>& hidden, ExportFile file) {
    WorkbookWriter own;
    WorkbookWriter& out = writer ? *writer : own;
    // OwnerOnly is only ever switched on here, so a writer passed in with ownerOnly already set
    // keeps it.
    if (file == ExportFile::OwnerOnly) out.ownerOnly = true;
    QString written;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The cursor is restored before any file is opened, whatever exportList returns.
    const bool result = exportList(model, firstColumn, services.prompt, out, &written, hidden);
    QApplication::restoreOverrideCursor();
    // The file opens only when the export produced a path, independent of the result returned.
    if (!written.isEmpty()) services.prompt.openFile(written);
    return result;
}
