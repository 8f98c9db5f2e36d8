/*
 * Builds the paged queries (table, optional key, where text and bound parameters) behind the
 * member card list, its searches and exports, and the member look-ups of other windows, and
 * answers card password questions. The query builders only fill in a PagedQuery: quickSearchCards
 * starts from allCards and searchCards from quickSearchCards, while memberExport and memberLookup
 * start from everyMember, which also sets the key "fykh". findMembers and the password functions
 * are the only parts that read the database: each password check reads one fy_khkhb row through
 * cardByNumber and compares its "fymm". MemberPasswordCheck skips the comparison for the one card
 * it was built with.
 */
#include "members/card_list_ops.h"

#include "core/birthday_rule.h"
#include "core/date_text.h"
#include "core/money.h"
#include "core/operation.h"
#include "platform/clock.h"
#include "platform/password_hash.h"

#include <QObject>

namespace {

// Every LIKE condition in this file binds this pattern and names backslash as the escape
// character.
QString prefix(const QString& text) {
    return likePrefix(text);
}

// A card whose stored password is empty, or the hash of an empty password, has no password.
bool hasNoPassword(const QString& stored) {
    return stored.isEmpty() || verifyPassword(stored, QString());
}

bool passwordMatches(const QString& stored, const QString& typed) {
    // An empty stored password matches only an empty typed text; for example, stored "" and typed
    // "1" gives false without calling verifyPassword.
    if (stored.isEmpty()) return typed.isEmpty();
    return verifyPassword(stored, typed);
}

} // namespace

// Each entry pairs a column key with its translated heading.
QList<GridColumn> cardListColumns() {
    return {
        {"fykh", QObject::tr("会员卡号")},       {"drq", QObject::tr("加入日期")},
        {"fyxm", QObject::tr("会员姓名")},       {"cphm", QObject::tr("手机号码")},
        {"yhfs", QObject::tr("优惠方式")},       {"fydj", QObject::tr("会员等级")},
        {"lxdz", QObject::tr("联系地址")},       {"qtxx", QObject::tr("其它信息")},
        {"fyjf", QObject::tr("会员积分")},       {"kxhje", QObject::tr("卡余额/可消费金额")},
        {"ljxhje", QObject::tr("累计消费金额")}, {"ycs", QObject::tr("可用次数")},
        {"lxdh", QObject::tr("联系电话")},       {"csrq", QObject::tr("生日")},
        {"dwzy", QObject::tr("单位职业")},       {"email", QObject::tr("邮箱")},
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

// Leaves the key unset, unlike everyMember, which sets it to "fykh".
PagedQuery allCards() {
    PagedQuery q;
    q.table = "fy_khkhb";
    return q;
}

PagedQuery searchCards(const CardSearch& search) {
    // Starts from the quick search so that a birthday narrows the text match rather than replacing
    // it.
    PagedQuery q = quickSearchCards(search.text);
    if (!search.birthday.trimmed().isEmpty()) {
        // A birthday typed as "3-9" finds the members stored as "03-09"; a day of this year finds
        // every member celebrating on it (02-28 brings the 02-29 members in other than leap years).
        const QString normalized = normalizedBirthday(search.birthday);
        // For example, with today 2024-05-01 and "3-9" normalized to "03-09", left(2) gives 3 and
        // mid(3) gives 9, so day is 2024-03-09. "02-29" in a year that is not a leap year gives an
        // invalid date and falls through to the exact text match below.
        const QDate day =
            normalized.isEmpty() || !search.today.isValid()
                ? QDate()
                : QDate(search.today.year(), normalized.left(2).toInt(), normalized.mid(3).toInt());
        // The text condition contains "or", so it is wrapped in parentheses. Without them, the
        // birthday condition would only constrain the name branch.
        const QString head = q.where.isEmpty() ? QString() : "(" + q.where + ") and ";
        if (day.isValid()) {
            q.where = head + birthdayCondition(day, q.params) + " ";
        } else {
            q.where = head + "csrq= :csrq ";
            // When the text cannot be normalized, the trimmed text is compared exactly as typed.
            q.params.insert(":csrq", normalized.isEmpty() ? search.birthday.trimmed() : normalized);
        }
    }
    return q;
}

PagedQuery quickSearchCards(const QString& text) {
    PagedQuery q = allCards();
    const QString t = text.trimmed();
    if (t.isEmpty()) return q;
    q.where = "fykh like :fykh escape '\\' or fyxm like :fyxm escape '\\'";
    q.params = {{":fykh", prefix(t)}, {":fyxm", prefix(t)}};
    return q;
}

QString birthdayText(const QDate& day) {
    return day.toString("MM-dd");
}

// All cases start from everyMember, so each export keeps its table and key. Only the where clause
// and its bindings change.
PagedQuery memberExport(const Clock& clock, MemberExport kind, double threshold) {
    PagedQuery q = everyMember();
    switch (kind) {
    case MemberExport::AllMembers:
        break;
    case MemberExport::WithPhone:
        // Members with a contact phone: an empty text is no phone, just as a missing one.
        q.where = "lxdh<> :lxdh and lxdh is not null";
        q.params = {{":lxdh", QString("")}};
        break;
    case MemberExport::FromPoints:
        q.where = "fyjf>= :fyjf";
        q.params = {{":fyjf", threshold}};
        break;
    case MemberExport::WithoutPoints:
        q.where = "fyjf<= :fyjf";
        // Uses <= 0, so cards with negative points count as having none.
        q.params = {{":fyjf", 0.0}};
        break;
    case MemberExport::BirthdayToday:
        // birthdayCondition writes its own bindings into q.params and returns the condition that
        // uses them.
        q.params.clear();
        q.where = birthdayCondition(clock.today(), q.params);
        break;
    }
    return q;
}

Outcome<double> parsePointsThreshold(const QString& text) {
    // Only the empty text is refused here. Whitespace is left for parseNumber to judge.
    if (text.isEmpty()) return Outcome<double>::refuse(QObject::tr("指定积分不能为空！"));
    double value = 0;
    if (!parseNumber(text, &value))
        return Outcome<double>::refuse(QObject::tr("指定积分“%1”不是有效的数字！").arg(text));
    return value;
}

PagedQuery everyMember() {
    PagedQuery q;
    q.table = "fy_khkhb";
    q.key = "fykh";
    return q;
}

PagedQuery memberLookup(const QString& text, MemberLookup lookup) {
    PagedQuery q = everyMember();
    const QString t = text.trimmed();
    if (t.isEmpty()) return q;
    const QString pattern = prefix(t);
    q.where = "fykh like :fykh escape '\\' or pyzjh like :pyzjh escape '\\' or lxdh like :lxdh escape '\\'";
    q.params = {{":fykh", pattern}, {":pyzjh", pattern}, {":lxdh", pattern}};
    // Only the counter also matches the "cphm" column, bound to the same pattern.
    if (lookup == MemberLookup::Counter) {
        q.where += " or cphm like :cphm escape '\\'";
        q.params.insert(":cphm", pattern);
    }
    return q;
}

Outcome<MemberMatches> findMembers(Database& db, const PagedQuery& query) {
    try {
        // A blank or whitespace-only where text produces no where clause, so every row of the
        // table qualifies.
        const QString where = query.where.trimmed().isEmpty() ? QString() : " where " + query.where;
        MemberMatches m;
        m.query = query;
        // Two rows in any order tell none, one and several apart, without counting or sorting
        // every match of a broad look-up ("13").
        const QList<Row> first =
            db.rows("select " + query.columns + " from " + query.table + where + " limit 2", query.params);
        // count is 0, 1 or 2. single is set only for exactly one match, and the query is kept so
        // that the caller can page through every match.
        m.count = first.size();
        if (m.count == 1) m.single = first.first();
        return m;
    } catch (const DbError& e) {
        // A database error becomes a refusal with the caption "错误" instead of propagating.
        return Outcome<MemberMatches>::refuse(e.message(), {}, QObject::tr("错误"));
    }
}

Outcome<MemberMatches> findMembers(Database& db, const QString& text, MemberLookup lookup) {
    return findMembers(db, memberLookup(text, lookup));
}

Outcome<std::optional<Row>> cardByNumber(Database& db, const QString& fykh) {
    try {
        return db.row("select * from fy_khkhb where fykh= :fykh ", {{":fykh", fykh}});
    } catch (const DbError& e) {
        return Outcome<std::optional<Row>>::refuse(e.message());
    }
}

Outcome<bool> memberNeedsPassword(Database& db, const QString& fykh) {
    // The walk-in card never needs a password and is answered without a database read.
    if (fykh == QLatin1String(kWalkInCard)) return false;
    const auto card = cardByNumber(db, fykh);
    if (!card) return Outcome<bool>::refuse(card.message());
    // An unknown card needs no password.
    if (!card.value()) return false;
    return !hasNoPassword(card.value()->value("fymm").toString());
}

Outcome<bool> memberPasswordMatches(Database& db, const QString& fykh, const QString& typed) {
    const auto card = cardByNumber(db, fykh);
    if (!card) return Outcome<bool>::refuse(card.message());
    if (!card.value()) return false;
    return passwordMatches(card.value()->value("fymm").toString(), typed);
}

Outcome<std::optional<QString>> memberNameWithPassword(Database& db, const QString& fykh,
                                                       const QString& typed) {
    using Result = Outcome<std::optional<QString>>;
    const auto card = cardByNumber(db, fykh);
    if (!card) return Result::refuse(card.message());
    // An unknown card and a wrong password both give an empty name rather than a refusal. Only a
    // database error refuses.
    if (!card.value() || !passwordMatches(card.value()->value("fymm").toString(), typed))
        return std::optional<QString>();
    return std::optional<QString>(card.value()->value("fyxm").toString());
}

Outcome<bool> MemberPasswordCheck::accepts(Database& db, const QString& fykh, const QString& typed) const {
    // The verified card is accepted whatever is typed, without reading the database.
    if (isVerified(fykh)) return true;
    return memberPasswordMatches(db, fykh, typed);
}

Outcome<std::optional<QString>> MemberPasswordCheck::memberName(Database& db, const QString& fykh,
                                                                const QString& typed) const {
    using Result = Outcome<std::optional<QString>>;
    // Another card goes through the password comparison. The verified card only needs to exist to
    // have its name returned.
    if (!isVerified(fykh)) return memberNameWithPassword(db, fykh, typed);
    const auto card = cardByNumber(db, fykh);
    if (!card) return Result::refuse(card.message());
    if (!card.value()) return std::optional<QString>();
    return std::optional<QString>(card.value()->value("fyxm").toString());
}
