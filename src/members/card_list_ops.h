#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "core/rows_model.h"
#include "platform/database.h"
#include "platform/outcome.h"

class Clock;

// The member card list of the card management window, the look-ups other windows make on it,
// and the member password checks.

// Columns of the card grid, after the "序号" row numbers.
QList<GridColumn> cardListColumns();
// Columns of the member picker, after the "序号" row numbers.
QList<GridColumn> memberPickerColumns();

// The card lists are statements read page by page (QueryModel), never loaded whole.
// Every card, in the order the cards were issued.
PagedQuery allCards();

// "查询": card number or name beginning with the text; with a birthday, only the members
// celebrating on that day of today's year (without today, whose birthday text is exactly it).
struct CardSearch {
    QString text;
    QString birthday;
    QDate today = {};
};
PagedQuery searchCards(const CardSearch& search);
// Enter in the search field: card number or name beginning with the text, birthday ignored.
PagedQuery quickSearchCards(const QString& text);

// The member lists the card management window exports.
enum class MemberExport {
    AllMembers,    // "导出会员信息到Excel"
    WithPhone,     // "导出所有有手机的会员手机号"
    FromPoints,    // "导出指定积分的会员手机号"
    WithoutPoints, // "导出无积分会员的手机号"
    BirthdayToday, // "导出当天生日的会员手机号"
};
// The rows of one export, ordered by card number. `threshold` is read only for FromPoints.
PagedQuery memberExport(const Clock& clock, MemberExport kind, double threshold = 0);
// Today as the birthday text members are stored with ("MM-DD").
QString birthdayText(const QDate& day);

// The points threshold typed in TFormzdjf: refused when empty or not a number.
Outcome<double> parsePointsThreshold(const QString& text);

// Member look-ups of the counter (card number, pinyin initials, contact phone or mobile) and of
// the appointment dialog (card number, pinyin initials or contact phone), each a prefix match,
// ordered by card number.
enum class MemberLookup { Counter, Appointment };
PagedQuery memberLookup(const QString& text, MemberLookup lookup = MemberLookup::Counter);
// Every card ordered by card number, as "游览" lists them.
PagedQuery everyMember();
// What a look-up found: no card, exactly one (then `single` holds it) or several (count 2).
struct MemberMatches {
    int count = 0; // 0, 1, or 2 for several
    std::optional<Row> single;
    PagedQuery query;
};
Outcome<MemberMatches> findMembers(Database& db, const PagedQuery& query);
Outcome<MemberMatches> findMembers(Database& db, const QString& text,
                                   MemberLookup lookup = MemberLookup::Counter);
// One card by its number; no value when it does not exist.
Outcome<std::optional<Row>> cardByNumber(Database& db, const QString& fykh);

inline constexpr const char* kWalkInCard = "0000";

// Whether a member must type a password before an operation on the card: never for the walk-in
// card, nor for a card whose password is empty.
Outcome<bool> memberNeedsPassword(Database& db, const QString& fykh);
// Whether the typed password is the card's. False for an unknown card.
Outcome<bool> memberPasswordMatches(Database& db, const QString& fykh, const QString& typed);
// The member's name when the card exists and the typed password is its password.
Outcome<std::optional<QString>> memberNameWithPassword(Database& db, const QString& fykh,
                                                       const QString& typed);

// Windows opened on the card chosen in the card list take that card as already verified; any
// other card number typed in them must come with its own password.
class MemberPasswordCheck {
  public:
    explicit MemberPasswordCheck(QString verifiedFykh = {}) : verified_(std::move(verifiedFykh)) {}
    QString verifiedCard() const { return verified_; }
    bool isVerified(const QString& fykh) const { return !verified_.isEmpty() && fykh == verified_; }
    Outcome<bool> accepts(Database& db, const QString& fykh, const QString& typed) const;
    // The name shown beside the card number: found for the verified card whatever is typed,
    // for another card only with its password.
    Outcome<std::optional<QString>> memberName(Database& db, const QString& fykh, const QString& typed) const;

  private:
    QString verified_;
};
