// Reading the member files of the import: CSV in UTF-8 or GBK, and .xlsx workbooks through
// minizip and Qt's XML reader. minizip is the zip library the workbook writer already loads;
// QuaZip cannot share a process with it, as it exports its own changed copy of the same functions.
#include "cards/import/member_import_ops.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <unzip.h>

#include "core/money.h"
#include "platform/texts.h"

namespace {

// An empty list counts as blank, as does a record of empty or whitespace-only cells.
bool blank(const QStringList& cells) {
    for (const QString& c : cells)
        if (!c.trimmed().isEmpty()) return false;
    return true;
}

// The first non-blank record is the heading row; blank records after it are left out.
ImportTable tableOf(const QList<QStringList>& records, const QList<int>& numbers, const QString& encoding) {
    // `numbers` runs parallel to `records`, and each kept row takes its line from it. When every
    // record is blank, the table is returned with no headings and no rows.
    ImportTable table;
    table.encoding = encoding;
    int i = 0;
    while (i < records.size() && blank(records[i]))
        ++i;
    if (i == records.size()) return table;
    table.headings = records[i];
    for (QString& h : table.headings)
        h = h.trimmed();
    for (++i; i < records.size(); ++i) {
        if (blank(records[i])) continue;
        table.rows << records[i];
        table.lines << numbers[i];
    }
    return table;
}

// ---- CSV ----

QString decodeCsv(const QByteArray& data, ImportEncoding encoding) {
    if (encoding == ImportEncoding::Gbk) {
        // GB18030 reads every GBK text and a little more.
        QStringDecoder gbk("GB18030");
        return gbk.decode(data);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    // A UTF-8 byte order mark decodes to U+FEFF and would otherwise stick to the first heading.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

// The separator of the heading line: a comma, or a tab when the line has tabs and no comma
// (what a spreadsheet writes as "text, tab separated").
QChar separatorOf(const QString& text) {
    // Only the first physical line is looked at, so the choice rests on the heading alone.
    const int end = text.indexOf('\n');
    const QString first = end < 0 ? text : text.left(end);
    return !first.contains(',') && first.contains('\t') ? QChar('\t') : QChar(',');
}

// Quoted fields may hold the separator, doubled quotes and line breaks.
Outcome<ImportTable> parseCsv(const QString& text, const QString& encoding) {
    // The parser works as a state machine: `quoted` means inside quotes, and `fieldStarted` means
    // the field already has content, so a quote in mid-field is kept as text. `line` counts
    // physical lines only for the error message. For example, the line a,"b""c",d gives the fields
    // a, b"c and d.
    const QChar separator = separatorOf(text);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    int quoteLine = 0;
    auto endField = [&] {
        record << field;
        field.clear();
        fieldStarted = false;
    };
    auto endRecord = [&] {
        endField();
        records << record;
        record.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside quotes stands for one quote; the second one is skipped.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    // Any text after the closing quote up to the separator is appended as it
                    // stands, and later quotes are literal because fieldStarted stays true.
                    quoted = false;
                }
            } else {
                // A line break inside quotes stays in the field and does not end the record.
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        // A quote opens quoting only as the first character of a field.
        if (c == '"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
            quoteLine = line;
        } else if (c == separator) {
            endField();
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one break; a lone CR or LF also ends the record.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++line;
            endRecord();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // The message names the line where the unclosed quote began.
    if (quoted)
        return Outcome<ImportTable>::refuse(tr("文件第%1行的引号没有结束，无法读取！").arg(quoteLine));
    // A last record without a final line break is closed here. After a trailing break, record is
    // empty and fieldStarted is false, so no empty record is added.
    if (fieldStarted || !record.isEmpty()) endRecord();
    // The numbers are record ordinals, not physical lines, so a record after a quoted line break
    // gets a number below its line. The heading record is 1.
    QList<int> numbers;
    for (int i = 0; i < records.size(); ++i)
        numbers << i + 1;
    return tableOf(records, numbers, encoding);
}

// ---- xlsx ----

constexpr qint64 kMaxPartSize = 512LL * 1024 * 1024;

// Owns one minizip handle, closed once by the destructor; copying is deleted for that reason. open
// must succeed before read returns anything.
class Package {
  public:
    explicit Package(const QString& path) : path_(QFile::encodeName(path)) {}
    ~Package() {
        if (zip_) unzClose(zip_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool open() {
        zip_ = unzOpen64(path_.constData());
        return zip_ != nullptr;
    }

    // One part of the package, whole; empty with `found` false when it is missing or damaged.
    QByteArray read(const QString& name, bool* found = nullptr) {
        if (found) *found = false;
        // Part names are looked up without regard to case.
        constexpr int kCaseInsensitive = 2;
        if (!zip_ || unzLocateFile(zip_, name.toUtf8().constData(), kCaseInsensitive) != UNZ_OK) return {};
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return {};
        // A part whose declared size is over the limit is refused before any of it is read.
        if (static_cast<qint64>(info.uncompressed_size) > kMaxPartSize) return {};
        if (unzOpenCurrentFile(zip_) != UNZ_OK) return {};
        QByteArray data;
        data.reserve(static_cast<qsizetype>(info.uncompressed_size));
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
            data.append(buffer, n);
            // The actual bytes are checked as well, so reading stops even if the declared size was
            // too small.
            if (data.size() > kMaxPartSize) break;
        }
        // Closing checks the part's checksum.
        const int closed = unzCloseCurrentFile(zip_);
        // n below zero is a read error. Every failure returns empty with found left false.
        if (n < 0 || closed != UNZ_OK || data.size() > kMaxPartSize) return {};
        if (found) *found = true;
        return data;
    }

  private:
    QByteArray path_;
    unzFile zip_ = nullptr;
};

// A part named by a relationship: relative to the workbook's folder, or absolute in the package.
QString partPath(const QString& target) {
    // Examples: "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "/xl/a.xml" gives
    // "xl/a.xml", and "../a.xml" gives "xl/../a.xml" and then "a.xml". The regex removes each
    // "segment/../" in a single pass.
    if (target.startsWith('/')) return target.mid(1);
    QString path = QStringLiteral("xl/") + target;
    path.replace(QRegularExpression(QStringLiteral("[^/]+/\\.\\./")), QString());
    return path;
}

// These defaults stand when the workbook or its relationships do not name the parts.
struct WorkbookParts {
    QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    QString sharedStrings = QStringLiteral("xl/sharedStrings.xml");
    QString styles = QStringLiteral("xl/styles.xml");
    bool date1904 = false;
};

// A missing or damaged workbook.xml or relationships part reads as empty data, the loop ends at
// once and the defaults are kept. Parse errors here are not reported.
WorkbookParts workbookParts(Package& package) {
    WorkbookParts parts;
    QString firstSheetId;
    QXmlStreamReader book(package.read(QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        // readNextStartElement returns false on end elements and at the end; both are skipped.
        if (!book.readNextStartElement()) continue;
        if (book.name() == QLatin1String("workbookPr")) {
            const QString v = book.attributes().value("date1904").toString();
            parts.date1904 = v == QLatin1String("1") || v.compare("true", Qt::CaseInsensitive) == 0;
        } else if (book.name() == QLatin1String("sheet") && firstSheetId.isEmpty()) {
            for (const auto& a : book.attributes())
                if (a.name() == QLatin1String("id")) firstSheetId = a.value().toString();
        }
    }
    QXmlStreamReader rels(package.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        if (!rels.readNextStartElement() || rels.name() != QLatin1String("Relationship")) continue;
        const auto a = rels.attributes();
        const QString type = a.value("Type").toString();
        const QString target = partPath(a.value("Target").toString());
        // The first sheet is matched by id; the other parts are matched by the end of their
        // relationship type.
        if (a.value("Id") == firstSheetId)
            parts.sheet = target;
        else if (type.endsWith(QLatin1String("/sharedStrings")))
            parts.sharedStrings = target;
        else if (type.endsWith(QLatin1String("/styles")))
            parts.styles = target;
    }
    return parts;
}

// The text of a string item: its <t> runs joined, the phonetic guides (<rPh>) left out.
QString itemText(QXmlStreamReader& xml) {
    // Expects the reader to be on the item's start element (si or is) and stops at its matching
    // end. The `phonetic` depth keeps text inside rPh out, and readElementText consumes each <t>
    // up to its end, so text from every <r> run is joined.
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// The list position of each item is the shared-string index that cellText uses.
QStringList sharedStrings(const QByteArray& data) {
    QStringList out;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNextStartElement() && xml.name() == QLatin1String("si")) out << itemText(xml);
    }
    return out;
}

// Whether a number format shows a date: the built-in date formats, and custom formats with a
// year or day part outside quoted text and brackets.
bool isDateFormat(int id, const QString& code) {
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return true;
    if (code.isEmpty()) return false;
    QString bare = code;
    // Quoted literals, bracketed sections and backslash-escaped characters are removed first. So
    // "yyyy-mm-dd" is a date, while "[h]:mm" and "\"Day \"0" are not; "m" alone is never taken as
    // a month.
    bare.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.")));
    return bare.contains(QRegularExpression(QStringLiteral("[yYdD]")));
}

// For each cell style index, whether its numbers are dates.
QList<bool> dateStyles(const QByteArray& data) {
    // A custom code is found only if its numFmt comes before cellXfs; an unknown id gives an empty
    // code, so only the built-in ranges apply to it.
    QHash<int, QString> codes;
    QList<bool> styles;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                codes.insert(a.value("numFmtId").toInt(), a.value("formatCode").toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = a.value("numFmtId").toInt();
                styles << isDateFormat(id, codes.value(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

// "AB12" → column 27 (0-based), or -1 without letters.
int columnOfReference(QStringView ref) {
    // Uses bijective base 26, with A as 1 and Z as 26. For "AB12", A gives 1 and B gives
    // 1*26+2=28, which is 27 zero-based. Reading stops at the first non-letter.
    int column = 0;
    int letters = 0;
    for (QChar c : ref) {
        if (c >= 'A' && c <= 'Z')
            column = column * 26 + (c.unicode() - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            column = column * 26 + (c.unicode() - 'a' + 1);
        else
            break;
        ++letters;
    }
    return letters == 0 ? -1 : column - 1;
}

QString numberText(const QString& value, bool isDate, bool date1904) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Text that is not a number is returned unchanged.
    if (!ok) return value;
    // The cast drops any time of day, and serials below 1 stay numbers.
    if (isDate && number >= 1 && number < 2958466) {
        const qint64 days = static_cast<qint64>(number);
        // Day 1 is 1900-01-01; the sheet counts a 29 February 1900 that never was.
        const QDate base =
            date1904 ? QDate(1904, 1, 1) : (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
        return base.addDays(days).toString("yyyy-MM-dd");
    }
    return shortestText(number);
}

struct SheetCell {
    QString type;
    int style = 0;
    QString value;
    QString inlineText;
    bool hasInline = false;
};

// The branch is chosen by the cell's t attribute. A shared-string index that is out of range or
// not a number gives empty text. A cell with no type takes the number path, and a style index
// beyond the style list is not a date.
QString cellText(const SheetCell& c, const QStringList& strings, const QList<bool>& dates, bool date1904) {
    if (c.type == QLatin1String("s")) {
        bool ok = false;
        const int index = c.value.trimmed().toInt(&ok);
        return ok && index >= 0 && index < strings.size() ? strings[index] : QString();
    }
    if (c.type == QLatin1String("inlineStr")) return c.hasInline ? c.inlineText : c.value;
    if (c.type == QLatin1String("b"))
        return c.value.trimmed() == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否");
    if (c.type == QLatin1String("str") || c.type == QLatin1String("e") || c.type == QLatin1String("d"))
        return c.value;
    return numberText(c.value.trimmed(), c.style >= 0 && c.style < dates.size() && dates[c.style], date1904);
}

// Expects the reader on a <c> start element and reads until its end. A missing s attribute gives
// style 0, and elements such as <f> are skipped, so the cached <v> value is used.
SheetCell readCell(QXmlStreamReader& xml) {
    SheetCell cell;
    const auto a = xml.attributes();
    cell.type = a.value("t").toString();
    cell.style = a.value("s").toInt();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("v")) {
                cell.value = xml.readElementText();
            } else if (xml.name() == QLatin1String("is")) {
                cell.inlineText = itemText(xml);
                cell.hasInline = true;
            } else {
                xml.skipCurrentElement();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
            break;
        }
    }
    return cell;
}

} // namespace

ImportEncoding detectEncoding(const QByteArray& data) {
    // A byte order mark settles it; otherwise the whole input is decoded and any invalid UTF-8
    // sequence means GBK. Plain ASCII therefore counts as UTF-8.
    if (data.startsWith("\xEF\xBB\xBF")) return ImportEncoding::Utf8;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    // The decoded text is not needed; the decode runs only for its error flag.
    Q_UNUSED(text);
    return utf8.hasError() ? ImportEncoding::Gbk : ImportEncoding::Utf8;
}

Outcome<ImportTable> readCsv(const QByteArray& data, ImportEncoding encoding) {
    // Detect is resolved before decoding, so the table records the encoding actually used.
    if (encoding == ImportEncoding::Detect) encoding = detectEncoding(data);
    return parseCsv(decodeCsv(data, encoding),
                    encoding == ImportEncoding::Gbk ? QStringLiteral("GBK") : QStringLiteral("UTF-8"));
}

Outcome<ImportTable> readXlsx(const QString& path) {
    using R = Outcome<ImportTable>;
    Package package(path);
    // A path that cannot be opened as a zip package is refused with its file name only.
    if (!package.open()) return R::refuse(tr("不是有效的xlsx文件：%1").arg(QFileInfo(path).fileName()));
    const WorkbookParts parts = workbookParts(package);
    bool found = false;
    const QByteArray sheet = package.read(parts.sheet, &found);
    // Only a missing sheet is refused. A missing shared-strings part leaves shared-string cells
    // empty, and a missing styles part means no number is read as a date.
    if (!found) return R::refuse(tr("文件中没有找到工作表：%1").arg(QFileInfo(path).fileName()));
    const QStringList strings = sharedStrings(package.read(parts.sharedStrings));
    const QList<bool> dates = dateStyles(package.read(parts.styles));

    // Cells are placed by their references; rows and cells left out of the sheet are empty.
    QMap<int, QStringList> rows;
    // A QMap keyed by row number keeps rows in sheet order, whatever order they appear in the XML.
    QXmlStreamReader xml(sheet);
    int rowNumber = 0;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            const int r = xml.attributes().value("r").toInt();
            // A row without its r attribute follows the previous row, and the column restarts for
            // each row.
            rowNumber = r > 0 ? r : rowNumber + 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const int ref = columnOfReference(xml.attributes().value("r"));
            // A cell without a reference takes the column after the previous cell.
            column = ref >= 0 ? ref : column + 1;
            const QString text = cellText(readCell(xml), strings, dates, parts.date1904);
            // Empty texts are not stored, so a row with only empty cells never appears. Columns
            // past the sheet's last one, zero-based 16383, are dropped.
            if (text.isEmpty() || column > 16383) continue;
            QStringList& cells = rows[rowNumber];
            // The row is padded with empty strings so each cell lands at its own column.
            while (cells.size() <= column)
                cells << QString();
            cells[column] = text;
        }
    }
    // An XML error anywhere in the sheet refuses the whole file.
    if (xml.hasError()) return R::refuse(tr("工作表内容有误，无法读取：%1").arg(xml.errorString()));
    // values and keys come in the same key order, so each row keeps its sheet row number as its
    // line.
    return tableOf(rows.values(), rows.keys(), QStringLiteral("xlsx"));
}

// The path is checked for blankness and existence first, then dispatched by suffix; .txt files are
// read as CSV.
Outcome<ImportTable> readImportFile(const QString& path, ImportEncoding encoding) {
    using R = Outcome<ImportTable>;
    if (path.trimmed().isEmpty()) return R::refuse(tr("请选择要导入的文件！"));
    if (!QFileInfo::exists(path)) return R::refuse(tr("文件不存在：%1").arg(path));
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx")) return readXlsx(path);
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("txt"))
        return R::refuse(tr("只能导入xlsx或csv文件！"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return R::refuse(tr("无法打开文件：%1").arg(file.errorString()));
    return readCsv(file.readAll(), encoding);
}
