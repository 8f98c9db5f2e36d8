#include "cards/import/member_import_ops.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include "cards/issue/card_issue_ops.h"
#include "core/date_text.h"
#include "core/grants.h"
#include "core/member_card.h"
#include "core/money.h"
#include "core/operation.h"
#include "core/schema.h"
#include "core/serials.h"
#include "core/session.h"
#include "members/card_list_ops.h"
#include "payment/payment.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/pinyin.h"
#include "platform/texts.h"

namespace {

// The text of a mapped field in one row, trimmed; empty when the field is not mapped.
class RowCells {
  public:
    RowCells(const QStringList& cells, const ImportMapping& mapping) : cells_(cells), mapping_(mapping) {}
    QString operator[](const char* column) const {
        const int index = mapping_.value(QLatin1String(column), -1);
        return index >= 0 && index < cells_.size() ? cells_[index].trimmed() : QString();
    }

  private:
    const QStringList& cells_;
    const ImportMapping& mapping_;
};

QString captionOf(const char* column) {
    for (const ImportField& f : importFields())
        if (f.column == QLatin1String(column)) return f.caption;
    return QString::fromLatin1(column);
}

// Spreadsheets write dates as "2024/3/5", "2024.3.5", "2024年3月5日" or with a time after them;
// all of them name the day that "2024-3-5" names.
QDate importDate(const QString& text) {
    QString t = text.trimmed();
    const int space = t.indexOf(' ');
    if (space > 0) t = t.left(space);
    t.replace(QChar(u'年'), '-').replace(QChar(u'月'), '-').remove(QChar(u'日'));
    t.replace('/', '-').replace('.', '-');
    return parseTypedDate(t);
}

// A birthday as "MM-DD"; a full date of birth gives its month and day.
QString importBirthday(const QString& text) {
    const QString birthday = normalizedBirthday(text);
    if (!birthday.isEmpty()) return birthday;
    const QDate born = importDate(text);
    return born.isValid() ? born.toString("MM-dd") : QString();
}

// An amount of the row: empty is 0, anything else must be a valid amount of money.
std::optional<double> amount(const QString& text) {
    if (text.isEmpty()) return 0.0;
    return parseMoney(text);
}

// What a row needs from the database: the levels with their discounts, the schemes with their
// descriptions, the card numbers in use and the loss records already there. Read once, so that
// checking thousands of rows takes no statement per row.
struct KnownData {
    QHash<QString, double> levels;
    QHash<QString, QString> schemes;
    QSet<QString> cards;
    QSet<QString> lossRecords;
};

KnownData readLevelsAndSchemes(Database& db) {
    KnownData k;
    for (const Row& r : db.rows("select jbmc,fwzk from fy_zzszb order by iid "))
        k.levels.insert(r.value("jbmc").toString(), r.value("fwzk").toDouble());
    for (const Row& r : db.rows("select yhmc,yhsm from fy_yhfsszb order by iid "))
        k.schemes.insert(r.value("yhmc").toString(), r.value("yhsm").toString());
    return k;
}

KnownData readKnownData(Database& db) {
    KnownData k = readLevelsAndSchemes(db);
    QSqlQuery cards = db.exec("select fykh from fy_khkhb ");
    while (cards.next())
        k.cards.insert(cards.value(0).toString());
    QSqlQuery losses = db.exec("select fykh from fy_gsb ");
    while (losses.next())
        k.lossRecords.insert(losses.value(0).toString());
    return k;
}

// The checks that need nothing but the row itself: card number, field widths, amounts, dates,
// birthday. A refused row gets its reason; an accepted one its member, level and scheme still to
// be resolved against the database.
void convertRow(ImportRow& row, const ImportMapping& mapping, const QDate& today) {
    const RowCells cell(row.cells, mapping);
    MemberFields typed;
    typed.fykh = cell["fykh"];
    typed.fyxm = cell["fyxm"];
    typed.fydj = cell["fydj"];
    typed.yhfs = cell["yhfs"];
    typed.cphm = cell["cphm"];
    typed.lxdh = cell["lxdh"];
    typed.csrq = importBirthday(cell["csrq"]);
    const MemberFields f = normalizedMemberFields(typed);

    auto refuse = [&row](const QString& reason) { row.refusal = reason; };
    if (f.fykh.isEmpty()) return refuse(tr("会员卡号不能为空！"));
    if (f.fykh == QLatin1String(kWalkInCard)) return refuse(tr("0000是无卡客户的卡号，不能导入"));
    if (const auto tooLong = fieldLengthRefusal(f)) return refuse(tooLong->message);

    ImportedMember m;
    m.fykh = f.fykh;
    m.fyxm = f.fyxm;
    m.pyzjh = pinyinInitials(f.fyxm);
    m.fydj = f.fydj;
    m.yhfs = f.yhfs;
    m.cphm = f.cphm;
    m.lxdh = f.lxdh;
    m.dwzy = cell["dwzy"];
    m.email = cell["email"];
    m.ppxh = cell["ppxh"];
    m.lxdz = cell["lxdz"];
    m.qtxx = cell["qtxx"];
    m.bzsm = cell["bzsm"];

    struct Amount {
        const char* column;
        double* target;
    };
    for (const Amount& a : {Amount{"kxhje", &m.kxhje}, Amount{"ckje", &m.ckje}, Amount{"fyjf", &m.fyjf},
                            Amount{"ljxhje", &m.ljxhje}}) {
        const QString text = cell[a.column];
        const auto value = amount(text);
        if (!value) {
            // Points are a number, not money, though they follow the same rules of writing.
            if (a.target == &m.fyjf) return refuse(tr("%1不是有效的数字：%2").arg(captionOf(a.column), text));
            return refuse(moneyRefusal(captionOf(a.column), text));
        }
        *a.target = *value;
    }
    // Without a deposit column the money on the card is what was deposited.
    if (cell["ckje"].isEmpty()) m.ckje = m.kxhje;

    const QString birthday = cell["csrq"];
    if (!birthday.isEmpty() && f.csrq.isEmpty()) return refuse(birthdayFormatMessage());
    if (!birthdayFormatOk(f.csrq)) return refuse(birthdayFormatMessage());
    m.csrq = f.csrq;

    const QString joined = cell["drq"];
    m.drq = joined.isEmpty() ? today : importDate(joined);
    if (!m.drq.isValid()) return refuse(tr("%1不是有效的日期：%2").arg(captionOf("drq"), joined));
    const QString validity = cell["yxrq"];
    if (!validity.isEmpty()) {
        m.yxrq = importDate(validity);
        if (!m.yxrq.isValid()) return refuse(tr("%1不是有效的日期：%2").arg(captionOf("yxrq"), validity));
    }
    row.member = m;
}

// Rows whose card numbers occur more than once in the file: which is the member is not known,
// so every one of them is refused, naming the rows that share the number.
QHash<QString, QList<int>> repeatedNumbers(const QList<ImportRow>& rows, const ImportMapping& mapping) {
    QHash<QString, QList<int>> lines;
    for (const ImportRow& row : rows) {
        const QString fykh = RowCells(row.cells, mapping)["fykh"];
        if (!fykh.isEmpty()) lines[fykh] << row.line;
    }
    for (auto it = lines.begin(); it != lines.end();)
        it = it->size() > 1 ? std::next(it) : lines.erase(it);
    return lines;
}

QString linesText(const QList<int>& lines) {
    QStringList out;
    for (int line : lines)
        out << QString::number(line);
    return out.join(QStringLiteral("、"));
}

// The checks against the file as a whole and the database: numbers repeated in the file or
// already issued, and the level (or the default level) that must exist.
void resolveRows(ImportReport& report, const ImportMapping& mapping, const KnownData& known,
                 const ImportOptions& options) {
    const QHash<QString, QList<int>> repeated = repeatedNumbers(report.rows, mapping);
    const QString defaultLevel = options.defaultLevel.trimmed();
    const bool hasDefault = !defaultLevel.isEmpty() && known.levels.contains(defaultLevel);
    report.accepted = report.refused = 0;
    for (ImportRow& row : report.rows) {
        const QString fykh = RowCells(row.cells, mapping)["fykh"];
        if (const auto it = repeated.constFind(fykh); it != repeated.constEnd()) {
            row.member.reset();
            row.refusal = tr("会员卡号在文件中重复（第%1行）").arg(linesText(*it));
        } else if (row.member && known.cards.contains(row.member->fykh)) {
            row.takenNumber = row.member->fykh;
            row.member.reset();
            row.refusal = tr("存在相同会员卡号不能保存！");
        } else if (row.member) {
            ImportedMember& m = *row.member;
            if (!known.levels.contains(m.fydj)) {
                if (hasDefault) {
                    m.fydj = defaultLevel;
                } else {
                    row.refusal =
                        m.fydj.isEmpty() ? tr("会员等级不能为空！") : tr("会员等级“%1”不存在").arg(m.fydj);
                    row.member.reset();
                }
            }
            if (row.member) {
                m.fyzk = known.levels.value(m.fydj);
                m.yhfssm = known.schemes.value(m.yhfs);
            }
        }
        if (row.member) {
            row.refusal.clear();
            ++report.accepted;
        } else {
            ++report.refused;
        }
    }
}

ImportReport convertRows(const ImportTable& table, const ImportMapping& mapping, const QDate& today) {
    ImportReport report;
    report.rows.reserve(table.rows.size());
    for (int i = 0; i < table.rows.size(); ++i) {
        ImportRow row;
        row.line = i < table.lines.size() ? table.lines[i] : i + 2;
        row.cells = table.rows[i];
        convertRow(row, mapping, today);
        report.rows << row;
    }
    return report;
}

std::optional<Refusal> mappingRefusal(const ImportMapping& mapping) {
    if (mapping.value("fykh", -1) < 0) return Refusal{tr("请指定会员卡号所在的列！"), {}, {}};
    return std::nullopt;
}

void insertCard(Database& db, const ImportedMember& m, const QDateTime& now, const QString& table) {
    MemberCard card;
    card.fykh = m.fykh;
    card.fyxm = m.fyxm;
    card.pyzjh = m.pyzjh;
    // Imported members start without a password.
    card.fymm = QString("");
    card.fydj = m.fydj;
    card.fyzk = m.fyzk;
    card.yhfs = m.yhfs;
    card.yhfssm = m.yhfssm;
    card.ckje = m.ckje;
    card.kxhje = m.kxhje;
    card.fyjf = m.fyjf;
    card.ljxhje = m.ljxhje;
    card.yxrq = m.yxrq;
    card.bzsm = m.bzsm;
    card.cphm = m.cphm;
    card.csrq = m.csrq;
    card.dwzy = m.dwzy;
    card.lxdh = m.lxdh;
    card.email = m.email;
    card.ppxh = m.ppxh;
    card.lxdz = m.lxdz;
    card.qtxx = m.qtxx;
    card.drq = m.drq;
    card.sj = now;
    insertMemberCard(db, card, table);
}

} // namespace

const QList<ImportField>& importFields() {
    static const QList<ImportField> fields = {
        {"fykh", tr("会员卡号"), {tr("会员卡号"), tr("卡号"), tr("会员卡")}},
        {"fyxm", tr("会员姓名"), {tr("会员姓名"), tr("姓名"), tr("会员名称")}},
        {"fydj",
         tr("会员等级"),
         {tr("会员等级"), tr("会员卡等级"), tr("会员卡级别"), tr("等级"), tr("级别")}},
        {"cphm", tr("手机号码"), {tr("手机号码"), tr("手机号"), tr("手机")}},
        {"csrq", tr("生日"), {tr("生日"), tr("出生日期")}},
        {"kxhje",
         tr("卡余额/可消费金额"),
         {tr("卡余额/可消费金额"), tr("可消费金额"), tr("卡内余额"), tr("卡余额"), tr("余额")}},
        {"fyjf", tr("会员积分"), {tr("会员积分"), tr("积分")}},
        {"drq", tr("加入日期"), {tr("加入日期"), tr("登记日期"), tr("入会日期")}},
        {"bzsm", tr("备注说明"), {tr("备注说明"), tr("备注")}},
        {"yhfs", tr("优惠方式"), {tr("优惠方式")}},
        {"ckje", tr("储值金额"), {tr("储值金额")}},
        {"ljxhje", tr("累计消费金额"), {tr("累计消费金额"), tr("累计消费")}},
        {"yxrq", tr("有效日期到"), {tr("有效日期到"), tr("有效日期")}},
        {"lxdh", tr("联系电话"), {tr("联系电话"), tr("电话")}},
        {"dwzy", tr("单位职业"), {tr("单位职业")}},
        {"email", tr("邮箱"), {tr("邮箱"), tr("邮箱地址"), tr("电子邮件")}},
        {"ppxh", tr("个人爱好"), {tr("个人爱好"), tr("爱好")}},
        {"lxdz", tr("联系地址"), {tr("联系地址"), tr("地址")}},
        {"qtxx", tr("其它信息"), {tr("其它信息"), tr("其他信息")}},
    };
    return fields;
}

ImportMapping guessMapping(const QStringList& headings) {
    // Headings are compared without spaces and a trailing colon, as a form label may carry one.
    auto plain = [](QString text) {
        text.remove(QChar(' ')).remove(QChar(u'\u3000'));
        while (text.endsWith(':') || text.endsWith(QChar(u'：')))
            text.chop(1);
        return text;
    };
    QStringList seen;
    for (const QString& h : headings)
        seen << plain(h);
    ImportMapping mapping;
    QSet<int> used;
    for (const ImportField& field : importFields()) {
        for (const QString& name : field.headings) {
            const int index = seen.indexOf(name);
            if (index >= 0 && !used.contains(index)) {
                mapping.insert(field.column, index);
                used.insert(index);
                break;
            }
        }
    }
    return mapping;
}

QString importRemark(const QString& fileName) {
    const QString remark = QStringLiteral("导入：") + QFileInfo(fileName).fileName();
    const int width = schema::columnWidth("fy_czb", "bzsm");
    return width > 0 ? remark.left(width) : remark;
}

Outcome<ImportReport> checkImport(Services& services, const ImportTable& table, const ImportMapping& mapping,
                                  const ImportOptions& options) {
    if (const auto refusal = mappingRefusal(mapping)) return *refusal;
    ImportReport report = convertRows(table, mapping, services.clock.today());
    try {
        resolveRows(report, mapping, readKnownData(services.db), options);
    } catch (const DbError& e) {
        return Outcome<ImportReport>::refuse(e.message(), {}, tr("错误"));
    }
    return report;
}

namespace {

// An import is staged first: its rows go into temporary copies of the card and deposit tables
// before the store's write lock is taken, so the locked part copies them in a few statements and
// another counter never waits behind a long import.
const QString kStagedCards = QStringLiteral("import_cards");
const QString kStagedDeposits = QStringLiteral("import_deposits");
const QString kTakenNumbers = QStringLiteral("import_taken");

void clearStaging(Database& db) {
    for (const QString& t : {kStagedCards, kStagedDeposits, kTakenNumbers})
        db.exec("delete from " + t);
}

// Made empty, each statement on its own: reading the store's columns inside the staging
// transaction would hold a read lock on the store for the whole staging.
void createStaging(Database& db) {
    db.exec("create temp table if not exists " + kStagedCards + " as select " + memberCardColumns() +
            " from fy_khkhb where 1=0");
    db.exec("create temp table if not exists " + kStagedDeposits + " as select " + depositRecordColumns() +
            " from fy_czb where 1=0");
    db.exec("create temp table if not exists " + kTakenNumbers + " as select fykh from fy_khkhb where 1=0");
    clearStaging(db);
}

void dropStaging(Database& db) {
    for (const QString& t : {kStagedCards, kStagedDeposits, kTakenNumbers})
        db.exec("drop table if exists " + t);
}

void dropStagingQuietly(Database& db) {
    try {
        dropStaging(db);
    } catch (const DbError&) {
    }
}

// Writes the accepted rows into the staging tables. An opening deposit record carries its place
// among the records in `jylsh` until the serial numbers are known.
void stageRows(Database& db, const ImportReport& report, const QDateTime& now, const QString& czy,
               const QString& remark, const ImportProgress& progress) {
    int done = 0;
    int deposits = 0;
    for (const ImportRow& row : report.rows) {
        if (!row.member) {
            if (!row.takenNumber.isEmpty())
                db.exec("insert into " + kTakenNumbers + "(fykh) values(:fykh)",
                        {{":fykh", row.takenNumber}});
            continue;
        }
        const ImportedMember& m = *row.member;
        insertCard(db, m, now, kStagedCards);
        if (!moneyIsZero(m.kxhje)) {
            // The balance enters the deposit records as credited, not as money taken today:
            // nothing was paid, so `ckje` is 0 and no payment record is written.
            insertDepositRecord(db,
                                {QString::number(deposits++), m.fykh, m.fyxm, m.yhfs, m.yhfssm, m.fydj, czy,
                                 remark, QStringLiteral("导入"), QString(""), m.cphm, m.ppxh, now, 0.0,
                                 m.kxhje, 0.0, m.kxhje},
                                kStagedDeposits);
        }
        ++done;
        if (progress && (done % 500 == 0 || done == report.accepted)) progress(done, report.accepted);
    }
}

// True when the store still agrees with what the staged rows were checked against: the levels and
// schemes are the same, no staged number was issued meanwhile and no number refused as taken was
// freed.
bool stagingStillHolds(Database& db, const KnownData& checked) {
    const KnownData now = readLevelsAndSchemes(db);
    if (now.levels != checked.levels || now.schemes != checked.schemes) return false;
    if (db.scalar("select count(*) from " + kStagedCards +
                  " s where exists (select 1 from fy_khkhb k where "
                  "k.fykh=s.fykh)")
            .toInt() > 0)
        return false;
    return db.scalar("select count(*) from " + kTakenNumbers +
                     " t where not exists (select 1 from fy_khkhb k "
                     "where k.fykh=t.fykh)")
               .toInt() == 0;
}

} // namespace

Outcome<ImportReport> importMembers(Services& services, const ImportTable& table,
                                    const ImportMapping& mapping, const ImportOptions& options,
                                    const ImportProgress& progress) {
    if (auto refused = refusalWithoutGrant(services.session, "s_drfy")) return *refused;
    using R = Outcome<ImportReport>;
    if (const auto refusal = mappingRefusal(mapping)) return *refusal;
    const QDateTime now = services.clock.now();
    const QString remark = importRemark(options.fileName);
    const QString czy = services.session.operatorCode;
    const QString operatorNumber = services.session.operatorNumber;
    Database& db = services.db;
    const auto failed = [](const DbError& e) {
        return Refusal{tr("导入失败，没有导入任何会员：") + e.message(), {}, tr("错误")};
    };

    // Everything but the copy is done before the write lock is taken: the file's checks, pinyin
    // initials, the checks against the store, and the staged rows.
    ImportReport staged = convertRows(table, mapping, now.date());
    KnownData known;
    try {
        createStaging(db);
        known = readKnownData(db);
    } catch (const DbError& e) {
        dropStagingQuietly(db);
        return failed(e);
    }
    resolveRows(staged, mapping, known, options);
    if (staged.accepted == 0) {
        dropStagingQuietly(db);
        return R::refuse(tr("没有可以导入的会员！"));
    }
    const auto stagedOk = editScratch<Done>(
        db,
        [&]() -> Outcome<Done> {
            stageRows(db, staged, now, czy, remark, progress);
            return Done{};
        },
        failed);
    if (!stagedOk) {
        dropStagingQuietly(db);
        return stagedOk.refusal();
    }

    const R written = writeAll<ImportReport>(
        db,
        [&]() -> R {
            ImportReport report = staged;
            // Rarely the store changed between the check and the lock (a card issued or returned
            // at another counter, a level renamed): then the rows are checked and staged again
            // under the lock, as the import would have been without staging.
            if (!stagingStillHolds(db, known)) {
                report = convertRows(table, mapping, now.date());
                resolveRows(report, mapping, readKnownData(db), options);
                if (report.accepted == 0) return R::refuse(tr("没有可以导入的会员！"));
                clearStaging(db);
                stageRows(db, report, now, czy, remark, {});
            }
            const int withBalance = db.scalar("select count(*) from " + kStagedDeposits).toInt();
            if (withBalance > 0) {
                report.serial = nextSerial(db, SerialKind::CardIssue, operatorNumber, now.date());
                const int stem = serialPrefix(SerialKind::CardIssue).size() + 6 + operatorNumber.size();
                const int width = report.serial.size() - stem;
                // The n-th record takes the first serial's counter plus n, zero-padded as it is.
                const QString counter = "cast(:first + cast(jylsh as integer) as text)";
                db.exec("update " + kStagedDeposits + " set jylsh= :stem || case when length(" + counter +
                            ") < :width then substr('" + QString(width, '0') + "', 1, :pad - length(" +
                            counter + ")) else '' end || " + counter,
                        {{":stem", report.serial.left(stem)},
                         {":first", report.serial.mid(stem).toLongLong()},
                         {":width", width},
                         {":pad", width}});
            }
            db.exec("insert into fy_khkhb(" + memberCardColumns() + ") select " + memberCardColumns() +
                    " from " + kStagedCards);
            // A number freed by an earlier card may have left its loss record behind.
            db.exec("delete from fy_gsb where fykh in (select fykh from " + kStagedCards + ")");
            db.exec("insert into fy_gsb(fykh,fyxm,gsbz,gsrq) select fykh,fyxm,'否',null from " +
                    kStagedCards);
            if (withBalance > 0)
                db.exec("insert into fy_czb(" + depositRecordColumns() + ") select " +
                        depositRecordColumns() + " from " + kStagedDeposits);
            dropStaging(db);
            report.imported = report.accepted;
            for (ImportRow& row : report.rows)
                row.imported = row.member.has_value();
            return report;
        },
        failed);
    if (!written) {
        dropStagingQuietly(db);
        return written;
    }
    // Hundreds of cards at once change what the planner should expect of these tables.
    schema::refreshStatistics(db, {"fy_khkhb", "fy_gsb", "fy_czb"});
    return written;
}
