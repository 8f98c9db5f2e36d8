/*
 * Test helpers that produce the files a member import is tested on: raw bytes written to disk, a
 * UTF-8 byte order mark, GBK-encoded text, and xlsx packages assembled entry by entry through the
 * minizip API. writeHandWorkbook places fixed package, workbook and relationship parts around a
 * caller's sheet, shared strings and styles, then hands them all to writeZip, which reports false
 * when opening, writing or closing any entry or the archive fails.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringEncoder>

#include <zip.h>

// Files a shop would bring to the member import.

inline QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    // Any existing file of that name is overwritten; the returned path is what tests pass on to
    // the reader.
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

inline QByteArray utf8Bom() {
    // The three bytes UTF-8 uses as a byte order mark, prepended so tests can check the reader
    // handles a leading mark.
    return QByteArray("\xEF\xBB\xBF");
}

inline QByteArray gbk(const QString& text) {
    // Converts text to GBK bytes so the reader and encoding detection can be exercised on input
    // that is not UTF-8.
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// A workbook put together part by part, as another spreadsheet program writes it.
inline bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts) {
    // APPEND_STATUS_CREATE starts a new archive; encodeName turns the path into the local 8-bit
    // file name the C API expects.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    // Once ok turns false, the && chain skips opening, writing and closing every later entry, but
    // the archive itself is still closed below.
    bool ok = true;
    for (const auto& [name, data] : parts) {
        // Zero-initialised, so entries carry no timestamps or file attributes.
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                         nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, data.constData(), static_cast<unsigned>(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose runs even after an entry failed so the handle is released; the result is true only
    // if the close and every entry succeeded.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The minimal package around one sheet, with shared strings and styles.
inline bool writeHandWorkbook(const QString& path, const QByteArray& sheet, const QByteArray& strings,
                              const QByteArray& styles) {
    // Only the workbook part gets its own content type; the sheet, strings and styles fall under
    // the generic xml default, so the reader has to find them without specific content types.
    const QByteArray types =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>)";
    const QByteArray rootRels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    // The sheet is named through r:id rId7, so reaching it means resolving
    // xl/_rels/workbook.xml.rels rather than assuming a fixed part name.
    const QByteArray workbook =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="会员" sheetId="1" r:id="rId7"/></sheets></workbook>)";
    // The sheet is not where a default guess would look: only the relationship finds it.
    const QByteArray bookRels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/members.xml"/><Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/><Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
    // Shared strings and styles are likewise reached only through the rId8 and rId9 targets, which
    // are relative to xl/.
    return writeZip(path, {{"[Content_Types].xml", types},
                           {"_rels/.rels", rootRels},
                           {"xl/workbook.xml", workbook},
                           {"xl/_rels/workbook.xml.rels", bookRels},
                           {"xl/worksheets/members.xml", sheet},
                           {"xl/strings.xml", strings},
                           {"xl/styles.xml", styles}});
}
