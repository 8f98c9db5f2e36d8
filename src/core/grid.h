#pragma once

#include <QTableView>
#include <functional>

#include "core/rows_model.h"
#include "core/services.h"

// The shared look of every grid: whole-row selection, one row at a time, read-only, "序号" narrow.
void configureGrid(QTableView* view, RowsModel* model);

// Enter or Return in the grid runs `choose` (the pickers' "确定"); other keys move as usual.
void chooseOnEnter(QTableView* view, std::function<void()> choose);

// Who may read an exported workbook: the user's umask decides, or only the owner (lists of members'
// phone numbers).
enum class ExportFile { UsersUmask, OwnerOnly };

// Exports what the grid shows (hidden columns and the row numbers left out) with the hourglass
// cursor, then opens the written workbook. `skipMarker` leaves out the first data column too.
bool exportGrid(QTableView* view, Services& services, bool skipMarker = false,
                ExportFile file = ExportFile::UsersUmask);

class WorkbookWriter;
// Exports a model's columns from `firstColumn` on (less `hidden`) through `writer`, or a fresh
// workbook writer when none is given, then opens the written workbook.
bool exportModel(QAbstractItemModel& model, int firstColumn, Services& services,
                 WorkbookWriter* writer = nullptr, const QList<int>& hidden = {},
                 ExportFile file = ExportFile::UsersUmask);
