/*
 * Checks and writes a new member card. checkCardIssue normalizes the typed fields, runs the text
 * checks, then the database look-ups, then every number and date conversion. issueCard runs it
 * again after the grant check, then checks the payment and does every write inside one writeAll
 * call: serial, payment record, count-item copy, deposit record, card row, loss record and the
 * emptied pending list. cardVoucherData reuses the first text checks for printing, and the
 * remaining functions feed the window's drop-downs and computed fields.
 */
#include "cards/issue/card_issue_ops.h"

#include <QCoreApplication>

#include "core/date_text.h"
#include "core/grants.h"
#include "core/member_card.h"
#include "core/money.h"
#include "core/operation.h"
#include "core/schema.h"
#include "core/serials.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/password_hash.h"
#include "platform/pinyin.h"
#include "platform/texts.h"

namespace {

// A sum over no rows comes back null and counts as 0 here, so an empty pending list gives 0 rather
// than an error.
double sumOf(Database& db, const QString& sql) {
    const QVariant v = db.scalar(sql);
    return v.isNull() ? 0 : v.toDouble();
}

// Exact match on the level name; true when at least one row has it.
bool levelExists(Database& db, const QString& level) {
    return db.scalar("select count(*) as expr1001 from fy_zzszb where jbmc= :jbmc ", {{":jbmc", level}})
               .toInt() > 0;
}

QString notANumber(const QString& caption, const QString& text) {
    return tr("%1不是有效的数字：%2").arg(caption, text);
}

QString notADate(const QString& caption, const QString& text) {
    return tr("%1不是有效的日期：%2").arg(caption, text);
}

QString notAnAmount(const QString& caption, const QString& text) {
    return moneyRefusal(caption, text);
}

// Only the checks that need no database, in a fixed order; the first failure is returned with its
// focus field. The card number is tested trimmed, the others as given.
std::optional<Refusal> firstChecks(const MemberFields& f) {
    using namespace member_field;
    if (f.fykh.trimmed().isEmpty()) return Refusal{tr("会员卡号不能为空！"), kCard, {}};
    if (const auto tooLong = fieldLengthRefusal(f)) return tooLong;
    if (f.fydj.isEmpty()) return Refusal{tr("会员等级不能为空！"), kLevel, {}};
    // The message names both fields although it is shown for a mismatch; two empty entries agree.
    if (f.password != f.confirmation) return Refusal{tr("会员密码和确认密码不能为空！"), kPassword, {}};
    if (f.ckje.isEmpty()) return Refusal{tr("储值金额不能为空！"), kDeposit, {}};
    if (f.kxhje.isEmpty()) return Refusal{tr("可消费金额不能为空！"), kSpendable, {}};
    return std::nullopt;
}

} // namespace

bool cardExists(Database& db, const QString& fykh) {
    return db.scalar("select count(*) as expr1001 from fy_khkhb where fykh= :fykh ", {{":fykh", fykh}})
               .toInt() > 0;
}

MemberFields normalizedMemberFields(MemberFields f) {
    f.fykh = f.fykh.trimmed();
    f.fyxm = f.fyxm.trimmed();
    f.fydj = f.fydj.trimmed();
    f.yhfs = f.yhfs.trimmed();
    f.cphm = f.cphm.trimmed();
    f.lxdh = f.lxdh.trimmed();
    f.csrq = f.csrq.trimmed();
    // The helper's result replaces the birthday only when it is non-empty; any other text stays
    // trimmed so that birthdayFormatOk refuses it later.
    if (const QString b = normalizedBirthday(f.csrq); !b.isEmpty()) f.csrq = b;
    return f;
}

// Checks the five fields in the listed order against the width the schema reports for the same
// fy_khkhb column, and a width of 0 or less means no limit. Example: a 21-character name against a
// width of 20 gives "会员姓名不能超过20个字符！" with the name field to focus.
std::optional<Refusal> fieldLengthRefusal(const MemberFields& f) {
    using namespace member_field;
    struct Field {
        const char* column;
        const char* caption;
        const QString& text;
        const char* focus;
    };
    const Field fields[] = {{"fykh", "会员卡号", f.fykh, kCard},
                            {"fyxm", "会员姓名", f.fyxm, kName},
                            {"fydj", "会员等级", f.fydj, kLevel},
                            {"yhfs", "优惠方式", f.yhfs, kScheme},
                            {"csrq", "生日", f.csrq, kBirthday}};
    for (const Field& field : fields) {
        const int width = schema::columnWidth("fy_khkhb", field.column);
        if (width > 0 && field.text.size() > width)
            return Refusal{tr("%1不能超过%2个字符！").arg(tr(field.caption)).arg(width), field.focus, {}};
    }
    return std::nullopt;
}

// Works on a normalized copy. The text checks come first, then the database look-ups inside one
// try, so any DbError becomes a refusal with no focus field. The conversions come last.
Outcome<CheckedCardIssue> checkCardIssue(Services& services, const MemberFields& typed) {
    using namespace member_field;
    const MemberFields f = normalizedMemberFields(typed);
    Database& db = services.db;
    if (const auto refusal = firstChecks(f)) return *refusal;

    CheckedCardIssue c;
    try {
        if (!levelExists(db, f.fydj))
            return Outcome<CheckedCardIssue>::refuse(tr("会员等级不能为空！"), kLevel);
        c.countTotal = sumOf(db, "select sum(kycs) as expr1001 from fy_csxhxmb ");
        // A duplicate number is caught here, before the payment is taken. A number taken between
        // this check and the write is caught by issueCard's error handler.
        if (cardExists(db, f.fykh))
            return Outcome<CheckedCardIssue>::refuse(tr("存在相同会员卡号不能保存！"), kCard);
        c.countAmount = sumOf(db, "select sum(bcjf) as expr1001 from fy_csxhxmb ");
        c.discount =
            db.scalar("select fwzk from fy_zzszb where jbmc= :jbmc ", {{":jbmc", f.fydj}}).toDouble();
        c.schemeNote = schemeNote(db, f.yhfs);
    } catch (const DbError& e) {
        return Outcome<CheckedCardIssue>::refuse(e.message());
    }

    // Everything the card row needs is converted now, before any money is taken.
    const auto deposit = parseMoney(f.ckje);
    if (!deposit) return Outcome<CheckedCardIssue>::refuse(notAnAmount(tr("储值金额"), f.ckje), kDeposit);
    c.deposit = *deposit;
    const auto spendable = parseMoney(f.kxhje);
    if (!spendable)
        return Outcome<CheckedCardIssue>::refuse(notAnAmount(tr("可消费金额"), f.kxhje), kSpendable);
    c.spendable = *spendable;
    // Points are optional: a blank entry leaves 0 and a non-number is refused.
    if (!f.fyjf.trimmed().isEmpty()) {
        const auto points = parseMoney(f.fyjf);
        if (!points) return Outcome<CheckedCardIssue>::refuse(notANumber(tr("会员积分"), f.fyjf), kPoints);
        c.points = *points;
    }
    // Without the validity box the typed date is ignored, and validUntil stays an invalid QDate,
    // which the card row receives as it is.
    if (f.hasValidity) {
        c.validUntil = parseTypedDate(f.yxrq);
        if (!c.validUntil.isValid())
            return Outcome<CheckedCardIssue>::refuse(notADate(tr("有效日期"), f.yxrq), kValidity);
    }
    c.joined = parseTypedDate(f.drq);
    if (!c.joined.isValid())
        return Outcome<CheckedCardIssue>::refuse(notADate(tr("加入日期"), f.drq), kJoinDate);
    // Checked last; an empty birthday passes.
    if (!birthdayFormatOk(f.csrq))
        return Outcome<CheckedCardIssue>::refuse(birthdayFormatMessage(), kBirthday);
    return c;
}

// Stored texts (flags, kinds, the remark) are data that reports and later statements compare, so
// they never go through translation.
QString cardIssueRemark(const Payment& payment, double countAmount) {
    // Combined payments write the due amount as shortest text; other modes reuse the payment's own
    // text. Example: Combined, due 150, countAmount 50 gives "办卡充值150元消费收费50元"; with Cash the
    // middle part reads "包括次数充值". A zero count-item total adds nothing.
    const QString due = payment.mode == PaymentMode::Combined ? shortestText(payment.due) : payment.dueText;
    QString remark = QStringLiteral("办卡充值") + due + QStringLiteral("元");
    if (!moneyIsZero(countAmount)) {
        const bool cashLike = payment.mode == PaymentMode::Cash || payment.mode == PaymentMode::WechatAlipay;
        remark += (cashLike ? QStringLiteral("包括次数充值") : QStringLiteral("消费收费")) +
                  shortestText(countAmount) + QStringLiteral("元");
    }
    return remark;
}

Outcome<CardIssueResult> issueCard(Services& services, const MemberFields& typed, const Payment& payment) {
    // The grant is checked first. The checks then run again here, so the write does not rest on
    // the window's earlier result.
    if (auto refused = refusalWithoutGrant(services.session, "s_fygl")) return *refused;
    const MemberFields f = normalizedMemberFields(typed);
    const Outcome<CheckedCardIssue> checked = checkCardIssue(services, f);
    if (!checked) return checked.refusal();
    const CheckedCardIssue& c = checked.value();
    if (const auto problem = paymentProblem(payment)) return Outcome<CardIssueResult>::refuse(*problem);
    // A card does not exist yet, so nothing of this payment can come from a stored value.
    if (payment.mode == PaymentMode::StoredValue || !moneyIsZero(payment.storedPart))
        return Outcome<CardIssueResult>::refuse(tr("办卡不能使用储值卡付款！"));
    Database& db = services.db;
    // One timestamp serves the serial's day and the payment, deposit and card rows, so they all
    // agree.
    const QDateTime now = services.clock.now();
    const QDate today = now.date();
    const QString czy = services.session.operatorCode;
    // Hashing is slow on purpose: it happens before the write lock is taken. A member without a
    // password stores none, so the counter never asks for one.
    const QString fymm = f.confirmation.isEmpty() ? QString() : hashPassword(f.confirmation);

    // The first lambda does every write and builds the result. The second turns a DbError into the
    // refusal returned in its place.
    return writeAll<CardIssueResult>(
        db,
        [&]() -> Outcome<CardIssueResult> {
            if (const auto lost = scratchListRefusal(db)) return Outcome<CardIssueResult>(*lost);
            // Drawn inside the write from the operator number and today's date. The payment and
            // deposit records share it, and it is returned.
            const QString serial =
                nextSerial(db, SerialKind::CardIssue, services.session.operatorNumber, today);
            insertPaymentRecord(db, {serial, f.fykh, f.fyxm, czy, now, QStringLiteral("充值")}, payment);

            // Read again inside the write, so the remark and the ycs raise match exactly the rows
            // copied and deleted below, not the sums from checkCardIssue.
            const double countTotal = sumOf(db, "select sum(kycs) as expr1001 from fy_csxhxmb ");
            const double countAmount = sumOf(db, "select sum(bcjf) as expr1001 from fy_csxhxmb ");
            // The pending list belongs to the card on screen: its rows go to the card being issued,
            // whatever card number was typed when each row was added.
            db.exec("insert into fy_csxhxmb_bak(jylsh,fykh,fyxm,fwmc,pyzjh,sslb,kycs,bcjf,jfrq) "
                    "select jylsh, :fykh, :fyxm, fwmc,pyzjh,sslb,kycs,bcjf,jfrq from fy_csxhxmb order by iid",
                    {{":fykh", f.fykh}, {":fyxm", f.fyxm}});

            insertDepositRecord(db, {serial, f.fykh, f.fyxm, f.yhfs, c.schemeNote, f.fydj, czy,
                                     cardIssueRemark(payment, countAmount), QStringLiteral("办卡充值"),
                                     payment.modeName(), f.cphm, f.ppxh, now, payment.due, c.spendable, 0.0,
                                     payment.due});

            // Values come from the normalized fields and the checked conversions. The initials are
            // derived from the name, and the password is the hash computed before the write.
            MemberCard card;
            card.fykh = f.fykh;
            card.fyxm = f.fyxm;
            card.pyzjh = personNameInitials(f.fyxm);
            card.fymm = fymm;
            card.fydj = f.fydj;
            card.fyzk = c.discount;
            card.yhfs = f.yhfs;
            card.yhfssm = c.schemeNote;
            card.ckje = c.deposit;
            card.kxhje = c.spendable;
            card.fyjf = c.points;
            card.yxrq = c.validUntil;
            card.bzsm = f.bzsm;
            card.cphm = f.cphm;
            card.csrq = f.csrq;
            card.dwzy = f.dwzy;
            card.lxdh = f.lxdh;
            card.email = f.email;
            card.ppxh = f.ppxh;
            card.lxdz = f.lxdz;
            card.qtxx = f.qtxx;
            card.drq = c.joined;
            card.sj = now;
            insertMemberCard(db, card);
            // The raise needs the card row inserted just above; a zero total skips it.
            if (!moneyIsZero(countTotal))
                db.exec("update fy_khkhb set ycs=ycs+ :ycs where fykh= :fykh ",
                        {{":ycs", countTotal}, {":fykh", f.fykh}});
            // Must come after the copy into fy_csxhxmb_bak, or nothing would be copied; it leaves
            // the list empty for the next card.
            db.exec("delete from fy_csxhxmb ");
            // A number freed by an earlier card may have left its loss record behind.
            db.exec("delete from fy_gsb where fykh= :fykh ", {{":fykh", f.fykh}});
            db.exec(
                "insert into fy_gsb(fykh,fyxm,gsbz,gsrq) values(:fykh,:fyxm,:gsbz,:gsrq)",
                {{":fykh", f.fykh}, {":fyxm", f.fyxm}, {":gsbz", QStringLiteral("否")}, {":gsrq", QDate()}});
            return CardIssueResult{serial, f.fykh};
        },
        [&](const DbError& e) {
            // A constraint error while the number is now on record means another save took it
            // after the check. The look-up has its own try, so a second database error falls back
            // to the general message.
            bool duplicate = false;
            try {
                duplicate = e.isConstraint() && cardExists(db, f.fykh);
            } catch (const DbError&) {
            }
            if (duplicate) return Refusal{tr("存在相同会员卡号不能保存！"), member_field::kCard, {}};
            return Refusal{tr("会员卡没有保存，收费和充值记录均未写入：") + e.message(), {}, {}};
        });
}

// No normalization and no database look-up except the optional pending sum, so a voucher can print
// before the card is saved. Only the card number is trimmed.
Outcome<CardVoucherData> cardVoucherData(Services& services, const MemberFields& f, bool withPending) {
    using R = Outcome<CardVoucherData>;
    if (const auto refusal = firstChecks(f)) return *refusal;
    CardVoucherData d{f.fykh.trimmed(), f.fyxm, f.drq, 0, 0, 0};
    const auto deposit = parseMoney(f.ckje);
    if (!deposit) return R::refuse(notAnAmount(tr("储值金额"), f.ckje), member_field::kDeposit);
    d.deposit = *deposit;
    const auto spendable = parseMoney(f.kxhje);
    if (!spendable) return R::refuse(notAnAmount(tr("可消费金额"), f.kxhje), member_field::kSpendable);
    d.spendable = *spendable;
    if (withPending) {
        try {
            d.countAmount = sumOf(services.db, "select sum(bcjf) as expr1001 from fy_csxhxmb");
        } catch (const DbError& e) {
            return R::refuse(e.message());
        }
    }
    return d;
}

// Example: deposit "100" under a scheme whose ckyhl is 1.25 gives "125". An unknown scheme reads a
// null ratio and gives "0".
std::optional<QString> spendableForDeposit(Database& db, const QString& scheme, const QString& deposit) {
    if (scheme.isEmpty() || deposit.isEmpty()) return std::nullopt;
    const auto parsed = parseMoney(deposit);
    if (!parsed) return std::nullopt;
    const double amount = *parsed;
    const QVariant ratio = db.scalar("select ckyhl from fy_yhfsszb where yhmc= :yhmc ", {{":yhmc", scheme}});
    // To the cent, like the recharge's credited amount, so the offered value is a valid amount.
    return shortestText(roundToPlaces(amount * (ratio.isNull() ? 0 : ratio.toDouble()), 2));
}

QStringList levelNames(Database& db) {
    QStringList out;
    for (const Row& r : db.rows("select jbmc from fy_zzszb order by iid "))
        out << r.value("jbmc").toString();
    return out;
}

QStringList schemeNames(Database& db) {
    QStringList out;
    for (const Row& r : db.rows("select yhmc from fy_yhfsszb order by iid "))
        out << r.value("yhmc").toString();
    return out;
}

// Empty text for an unknown level; otherwise the factor as shortest text, e.g. 0.85 gives "0.85".
QString levelDiscountText(Database& db, const QString& level) {
    const QVariant v = db.scalar("select fwzk from fy_zzszb where jbmc= :jbmc ", {{":jbmc", level}});
    return v.isNull() ? QString() : shortestText(v.toDouble());
}

// An empty scheme skips the look-up; an unknown one yields the empty text of a null result.
QString schemeNote(Database& db, const QString& scheme) {
    if (scheme.isEmpty()) return {};
    return db.scalar("select yhsm from fy_yhfsszb where yhmc= :yhmc ", {{":yhmc", scheme}}).toString();
}

// Blank or whitespace-only text passes as no birthday.
bool birthdayFormatOk(const QString& text) {
    return text.trimmed().isEmpty() || isBirthdayText(text);
}

QString birthdayFormatMessage() {
    return tr("生日格式不对，格式如下：月-日 03-20");
}
