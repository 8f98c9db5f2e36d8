#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;
class Prompt;
class WorkbookWriter;

// Writes a grid's rows to a workbook: the titles of the columns from `firstColumn` on, then one
// row per record (at most 65,535), every cell as text. Asks before a list too large for a sheet,
// for the file name and before overwriting. Returns false only when the export was refused or
// cancelled before the file name was asked; `writtenPath` gets the saved file.
bool exportList(const QAbstractItemModel& model, int firstColumn, Prompt& prompt, WorkbookWriter& writer,
                QString* writtenPath = nullptr, const QList<int>& skipColumns = {});

constexpr int kSheetRowLimit = 65536;
