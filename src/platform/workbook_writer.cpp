/*
 * Builds the workbook with libxlsxwriter. An owner-only file is made first when asked for; then
 * one worksheet gets the titles in row 0 and each record in the rows below, and workbook_close
 * writes it all out.
 */
#include "platform/workbook_writer.h"

#include "platform/private_files.h"

#include <QFile>
#include <xlsxwriter.h>

bool WorkbookWriter::write(const QString& path, const QStringList& titles, const QList<QVariantList>& rows,
                           QString* error) {
    // The library writes into the file it finds, keeping its mode.
    if (ownerOnly) {
        // Any earlier file at the path is removed first, so the file the library finds is the one
        // createPrivateFile makes.
        QFile::remove(path);
        if (!createPrivateFile(path, error)) return false;
    }
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) {
        if (error) *error = QStringLiteral("无法创建文件：") + path;
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* text = workbook_add_format(wb);
    // "@" is the spreadsheet text format; it keeps digit strings such as those with leading zeros
    // from being read as numbers.
    format_set_num_format(text, "@");

    for (int c = 0; c < titles.size(); ++c) {
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), titles[c].toUtf8().constData(), nullptr);
    }
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantList& row = rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const auto sheetRow = static_cast<lxw_row_t>(r + 1);
            const auto col = static_cast<lxw_col_t>(c);
            if (row[c].isNull()) {
                worksheet_write_blank(ws, sheetRow, col, text);
            } else {
                worksheet_write_string(ws, sheetRow, col, row[c].toString().toUtf8().constData(), text);
            }
        }
    }
    // Nothing reaches the disk before workbook_close, which also frees wb; its error code becomes
    // the message.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error) *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return true;
}
