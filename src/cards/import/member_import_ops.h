#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/services.h"
#include "platform/outcome.h"

class Database;

// Members brought over from a spreadsheet: a shop that switches to this program reads its old
// member list (.xlsx, or .csv in UTF-8 or GBK), maps the columns to the card fields, previews
// which rows would be refused and why, and imports the accepted rows as one operation.

// What a file holds: the first row's headings and every further non-blank row, as text.
struct ImportTable {
    QStringList headings;
    QList<QStringList> rows;
    QList<int> lines; // the sheet row (file record) number of each row, the heading row being 1
    QString encoding; // how the text was read: "UTF-8", "GBK" or "xlsx"
};

enum class ImportEncoding { Detect, Utf8, Gbk };

// Reads a .xlsx workbook (its first sheet) or a .csv file. `encoding` applies to CSV only;
// Detect takes UTF-8 when the bytes are valid UTF-8 (with or without BOM), GBK otherwise.
Outcome<ImportTable> readImportFile(const QString& path, ImportEncoding encoding = ImportEncoding::Detect);
Outcome<ImportTable> readCsv(const QByteArray& data, ImportEncoding encoding = ImportEncoding::Detect);
Outcome<ImportTable> readXlsx(const QString& path);
// The encoding Detect chooses for these bytes.
ImportEncoding detectEncoding(const QByteArray& data);

// A card field the import fills, the caption it is shown under and the headings that name it
// (the card list's captions first, then those of the card issue window and common variants).
struct ImportField {
    QString column; // the `fy_khkhb` column
    QString caption;
    QStringList headings;
};
const QList<ImportField>& importFields();

// Card field (column name) → index of the file's column; a field that is absent is not imported.
using ImportMapping = QHash<QString, int>;
// Matches the headings to the fields by their captions; each file column serves one field.
ImportMapping guessMapping(const QStringList& headings);

struct ImportOptions {
    // The level given to rows whose level is empty or unknown; empty: such rows are refused.
    QString defaultLevel;
    // The file's name, written into the remark of the opening deposit records.
    QString fileName;
};

// One member as it will be written, every value converted and checked.
struct ImportedMember {
    QString fykh, fyxm, pyzjh, fydj, yhfs, yhfssm, cphm, csrq, dwzy, lxdh, email, ppxh, lxdz, qtxx, bzsm;
    double fyzk = 1;
    double ckje = 0;
    double kxhje = 0;
    double fyjf = 0;
    double ljxhje = 0;
    QDate yxrq; // invalid: the card does not expire
    QDate drq;
};

// One row of the file with its verdict: the member to write, or the reason it is refused.
struct ImportRow {
    int line = 0;
    QStringList cells;
    std::optional<ImportedMember> member;
    QString refusal;
    QString takenNumber;   // the card number of a row refused because a card already holds it
    bool imported = false; // set by importMembers for the rows it wrote
    bool accepted() const { return member.has_value(); }
};

struct ImportReport {
    QList<ImportRow> rows;
    int accepted = 0;
    int refused = 0;
    int imported = 0;
    QString serial; // the first "BK" number of the opening deposit records; empty when none
};

// The preview: every row checked as card issue checks a typed card, against the levels, schemes
// and card numbers in the database now. Writes nothing.
Outcome<ImportReport> checkImport(Services& services, const ImportTable& table, const ImportMapping& mapping,
                                  const ImportOptions& options);

// Called while the rows are written, with how many of `total` are done; a long import shows it.
using ImportProgress = std::function<void(int done, int total)>;

// Checks every row again and writes the accepted ones in one transaction: the card row (pinyin
// initials, the level's discount, no password), its loss record "否", and for a non-zero balance
// an opening deposit record of kind "导入" whose remark names the file. No money is taken, so no
// payment record is written. On any failure nothing is imported. Refused when no row is accepted.
// The rows are checked and staged in temporary tables before the store's write lock is taken; the
// locked part copies them in a few statements (and checks them again only when the store changed
// meanwhile), so a long import never makes another counter wait. `progress` follows the staging.
Outcome<ImportReport> importMembers(Services& services, const ImportTable& table,
                                    const ImportMapping& mapping, const ImportOptions& options,
                                    const ImportProgress& progress = {});

// The remark of the opening deposit records: "导入：" and the file's name, within the column.
QString importRemark(const QString& fileName);
