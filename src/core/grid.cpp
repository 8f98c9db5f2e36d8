#include "core/grid.h"

#include "core/list_export.h"
#include "platform/prompt.h"
#include "platform/workbook_writer.h"

#include <QApplication>
#include <QHeaderView>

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
    if (model->hasRowNumbers()) view->setColumnWidth(0, 48);
}

bool exportGrid(QTableView* view, Services& services, bool skipMarker) {
    auto* model = view->model();
    if (!model) return false;
    int first = 0;
    if (auto* rows = qobject_cast<RowsModel*>(model)) first = rows->firstDataColumn();
    if (skipMarker) ++first;
    QList<int> hidden;
    for (int c = 0; c < model->columnCount(); ++c)
        if (view->isColumnHidden(c)) hidden << c;
    WorkbookWriter writer;
    QString written;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool result = exportList(*model, first, services.prompt, writer, &written, hidden);
    QApplication::restoreOverrideCursor();
    if (!written.isEmpty()) services.prompt.openFile(written);
    return result;
}
