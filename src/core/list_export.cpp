/*
 * Exports a model's rows to a workbook file. The prompt asks the operator about size, file name
 * and overwriting, and the writer then receives the titles and cell values.
 */
#include "core/list_export.h"

#include "platform/prompt.h"
#include "platform/workbook_writer.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QObject>

bool exportList(const QAbstractItemModel& model, int firstColumn, Prompt& prompt, WorkbookWriter& writer,
                QString* writtenPath, const QList<int>& skipColumns) {
    const int rowCount = model.rowCount();
    if (rowCount > kSheetRowLimit &&
        !prompt.ask(QObject::tr("需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？"),
                    QObject::tr("询问"))) {
        return false;
    }
    QString path = prompt.saveFileName(QObject::tr("导出"), QObject::tr("Excel文件(*.xlsx)"));
    // A cancelled file dialog counts as handled: true is returned and writtenPath stays untouched.
    if (path.isEmpty()) return true;
    // The extension is added before the existence check, so an existing file is never
    // overwritten without the question.
    if (!path.endsWith(".xlsx")) path += ".xlsx";
    if (QFile::exists(path)) {
        if (!prompt.ask(QObject::tr("该文件已经存在，要覆盖吗？"), QObject::tr("询问"))) return true;
        QFile::remove(path);
    }

    // Columns before firstColumn and any listed in skipColumns are left out; titles and cells use
    // the same list, so they stay aligned.
    QList<int> cols;
    for (int c = firstColumn; c < model.columnCount(); ++c)
        if (!skipColumns.contains(c)) cols << c;
    QStringList titles;
    for (int c : cols)
        titles << model.headerData(c, Qt::Horizontal).toString();
    QList<QVariantList> rows;
    // One sheet row goes to the titles, so 70,000 records give 65,535 data rows plus the title
    // row, which fills 65,536.
    const int limit = std::min(rowCount, kSheetRowLimit - 1);
    rows.reserve(limit);
    for (int r = 0; r < limit; ++r) {
        QVariantList row;
        row.reserve(cols.size());
        for (int c : cols)
            row << model.data(model.index(r, c));
        rows << row;
    }
    QString error;
    if (!writer.write(path, titles, rows, &error)) {
        prompt.error(QObject::tr("保存文件失败：") + error);
        // A failed write is reported here and still returns true, leaving writtenPath unset.
        return true;
    }
    if (writtenPath) *writtenPath = path;
    return true;
}
