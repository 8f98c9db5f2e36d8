/*
 * Member card queries over fy_khkhb, plus password checks. Every query goes through listOf or
 * cardByNumber, which turn a DbError into a refusal carrying the database's message, so callers
 * get an Outcome instead of the exception. Searches match by prefix with LIKE on card number,
 * name, pinyin code, lxdh or cphm, depending on the call, and order by iid or fykh. The password
 * helpers treat an empty stored value and the hash of an empty password alike as no password.
 * MemberPasswordCheck skips the typed password for cards it reports as verified.
 */
#include "cards/card_list_ops.h"

#include "core/money.h"
#include "platform/clock.h"
#include "platform/password_hash.h"

#include <QObject>

namespace {

Outcome<QList<Row>> listOf(Database& db, const QString& sql, const Params& params = {}) {
    try {
        return db.rows(sql, params);
    } catch (const DbError& e) {
        return Outcome<QList<Row>>::refuse(e.message());
    }
}

// Starts-with pattern for LIKE; for example, "12" gives "12%". A % or _ inside the text still acts
// as a wildcard.
QString prefix(const QString& text) { return text + "%"; }

// A card whose stored password is empty, or the hash of an empty password, has no password.
bool hasNoPassword(const QString& stored) { return stored.isEmpty() || verifyPassword(stored, QString()); }

bool passwordMatches(const QString& stored, const QString& typed) {
    // An empty stored value matches only an empty typed password; otherwise the hash check
    // decides.
    if (stored.isEmpty()) return typed.isEmpty();
    return verifyPassword(stored, typed);
}

} // namespace

QList<GridColumn> cardListColumns() {
    return {
        {"fykh", QObject::tr("会员卡号")},
        {"drq", QObject::tr("加入日期")},
        {"fyxm", QObject::tr("会员姓名")},
        {"cphm", QObject::tr("手机号码")},
        {"yhfs", QObject::tr("优惠方式")},
        {"fydj", QObject::tr("会员等级")},
        {"lxdz", QObject::tr("联系地址")},
        {"qtxx", QObject::tr("其它信息")},
        {"fyjf", QObject::tr("会员积分")},
        {"kxhje", QObject::tr("卡余额/可消费金额")},
        {"ljxhje", QObject::tr("累计消费金额")},
        {"ycs", QObject::tr("可用次数")},
        {"lxdh", QObject::tr("联系电话")},
        {"csrq", QObject::tr("生日")},
        {"dwzy", QObject::tr("单位职业")},
        {"email", QObject::tr("邮箱")},
        {"bzsm", QObject::tr("备注说明")},
    };
}

QList<GridColumn> memberPickerColumns() {
    return {
        {"fykh", QObject::tr("会员卡号")},
        {"fyxm", QObject::tr("会员姓名")},
        {"yhfs", QObject::tr("优惠方式")},
        {"fydj", QObject::tr("会员等级")},
    };
}

Outcome<QList<Row>> allCards(Database& db) { return listOf(db, "select * from fy_khkhb order by iid "); }

Outcome<QList<Row>> searchCards(Database& db, const CardSearch& search) {
    QString sql = "select * from fy_khkhb where (fykh like :fykh or fyxm like :fyxm)  ";
    Params params{{":fykh", prefix(search.text)}, {":fyxm", prefix(search.text)}};
    // The birthday filter is added only when given, as an extra AND after the number-or-name
    // match.
    if (!search.birthday.isEmpty()) {
        sql += " and csrq= :csrq ";
        params.insert(":csrq", search.birthday);
    }
    sql += " order by iid";
    return listOf(db, sql, params);
}

Outcome<QList<Row>> quickSearchCards(Database& db, const QString& text) {
    return listOf(db, "select * from fy_khkhb where fykh like :fykh or fyxm like :fyxm order by iid ",
                  {{":fykh", prefix(text)}, {":fyxm", prefix(text)}});
}

// Month and day only: month 3, day 7 gives "03-07", so BirthdayToday compares csrq against that
// form.
QString birthdayText(const QDate& day) { return day.toString("MM-dd"); }

Outcome<QList<Row>> memberExportRows(Database& db, const Clock& clock, MemberExport kind, double threshold) {
    switch (kind) {
    case MemberExport::AllMembers:
        return listOf(db, "select * from fy_khkhb order by fykh ");
    case MemberExport::WithPhone:
        // Members with a contact phone: an empty text is no phone, just as a missing one.
        return listOf(db, "select * from fy_khkhb where lxdh<> :lxdh and lxdh is not null order by fykh ",
                      {{":lxdh", QString("")}});
    case MemberExport::FromPoints:
        // FromPoints includes members exactly at the threshold; WithoutPoints includes zero and
        // negative points.
        return listOf(db, "select * from fy_khkhb where fyjf>= :fyjf order by fykh ", {{":fyjf", threshold}});
    case MemberExport::WithoutPoints:
        return listOf(db, "select * from fy_khkhb where fyjf<= :fyjf order by fykh ", {{":fyjf", 0.0}});
    case MemberExport::BirthdayToday:
        return listOf(db, "select * from fy_khkhb where csrq= :csrq order by fykh ",
                      {{":csrq", birthdayText(clock.today())}});
    }
    // Reached only for a kind outside the listed cases, and gives an empty list.
    return QList<Row>();
}

Outcome<double> parsePointsThreshold(const QString& text) {
    // Empty and non-numeric text get different messages, and the second one quotes the bad text.
    if (text.isEmpty()) return Outcome<double>::refuse(QObject::tr("指定积分不能为空！"));
    double value = 0;
    if (!parseNumber(text, &value))
        return Outcome<double>::refuse(QObject::tr("指定积分“%1”不是有效的数字！").arg(text));
    return value;
}

Outcome<QList<Row>> findMembers(Database& db, const QString& text, MemberLookup lookup) {
    const QString pattern = prefix(text);
    // The appointment lookup leaves out cphm, while every other lookup also matches it.
    if (lookup == MemberLookup::Appointment) {
        return listOf(db,
                      "select * from fy_khkhb where fykh like :fykh or pyzjh like :pyzjh or lxdh like :lxdh "
                      "order by fykh ",
                      {{":fykh", pattern}, {":pyzjh", pattern}, {":lxdh", pattern}});
    }
    return listOf(db,
                  "select * from fy_khkhb where fykh like :fykh or pyzjh like :pyzjh or lxdh like :lxdh "
                  "or cphm like :cphm order by fykh ",
                  {{":fykh", pattern}, {":pyzjh", pattern}, {":lxdh", pattern}, {":cphm", pattern}});
}

Outcome<std::optional<Row>> cardByNumber(Database& db, const QString& fykh) {
    try {
        return db.row("select * from fy_khkhb where fykh= :fykh ", {{":fykh", fykh}});
    } catch (const DbError& e) {
        return Outcome<std::optional<Row>>::refuse(e.message());
    }
}

Outcome<bool> memberNeedsPassword(Database& db, const QString& fykh) {
    // The walk-in card never needs a password and is not looked up.
    if (fykh == QLatin1String(kWalkInCard)) return false;
    const auto card = cardByNumber(db, fykh);
    if (!card) return Outcome<bool>::refuse(card.message());
    // An unknown card number needs no password.
    if (!card.value()) return false;
    return !hasNoPassword(card.value()->value("fymm").toString());
}

Outcome<bool> memberPasswordMatches(Database& db, const QString& fykh, const QString& typed) {
    const auto card = cardByNumber(db, fykh);
    if (!card) return Outcome<bool>::refuse(card.message());
    // An unknown card gives a plain false, not a refusal.
    if (!card.value()) return false;
    return passwordMatches(card.value()->value("fymm").toString(), typed);
}

Outcome<std::optional<QString>> memberNameWithPassword(Database& db, const QString& fykh, const QString& typed) {
    using Result = Outcome<std::optional<QString>>;
    const auto card = cardByNumber(db, fykh);
    if (!card) return Result::refuse(card.message());
    // An unknown card and a wrong password both give an empty optional, so the caller cannot tell
    // them apart.
    if (!card.value() || !passwordMatches(card.value()->value("fymm").toString(), typed))
        return std::optional<QString>();
    return std::optional<QString>(card.value()->value("fyxm").toString());
}

Outcome<bool> MemberPasswordCheck::accepts(Database& db, const QString& fykh, const QString& typed) const {
    // A card already verified is accepted without reading the database.
    if (isVerified(fykh)) return true;
    return memberPasswordMatches(db, fykh, typed);
}

Outcome<std::optional<QString>> MemberPasswordCheck::memberName(Database& db, const QString& fykh,
                                                                const QString& typed) const {
    using Result = Outcome<std::optional<QString>>;
    // Unverified cards go through the password check; verified ones only need the card to exist.
    if (!isVerified(fykh)) return memberNameWithPassword(db, fykh, typed);
    const auto card = cardByNumber(db, fykh);
    if (!card) return Result::refuse(card.message());
    if (!card.value()) return std::optional<QString>();
    return std::optional<QString>(card.value()->value("fyxm").toString());
}
