#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "cards/issue/card_voucher.h"
#include "core/services.h"
#include "members/member_event_ops.h"
#include "payment/payment.h"
#include "platform/database.h"
#include "platform/outcome.h"

// The member's data as typed in the card issue and member modification windows. Numbers and
// dates stay text here: the operations convert them and refuse what does not convert.
struct MemberFields {
    QString fykh;
    QString fyxm;
    QString fydj;
    QString password;
    QString confirmation;
    QString yhfs;
    QString ckje;
    QString kxhje;
    QString fyjf;
    bool hasValidity = false;
    QString yxrq;
    QString bzsm;
    QString cphm;
    QString csrq;
    QString dwzy;
    QString lxdh;
    QString email;
    QString ppxh;
    QString lxdz;
    QString qtxx;
    QString drq;
    // Member modification only: store no password at all (the member chose to drop it).
    bool clearPassword = false;
};

// Trims the card number and the codes, and writes the birthday as stored ("3-9" → "03-09").
MemberFields normalizedMemberFields(MemberFields fields);
// The first field longer than its column, as a refusal naming it.
std::optional<Refusal> fieldLengthRefusal(const MemberFields& fields);

// Field names a refusal may ask the window to focus.
namespace member_field {
inline constexpr const char* kCard = "fykh";
inline constexpr const char* kLevel = "fydj";
inline constexpr const char* kPassword = "password";
inline constexpr const char* kDeposit = "ckje";
inline constexpr const char* kSpendable = "kxhje";
inline constexpr const char* kPoints = "fyjf";
inline constexpr const char* kValidity = "yxrq";
inline constexpr const char* kJoinDate = "drq";
inline constexpr const char* kName = "fyxm";
inline constexpr const char* kScheme = "yhfs";
inline constexpr const char* kBirthday = "csrq";
} // namespace member_field

// A card issue that passed every check, with its values converted.
struct CheckedCardIssue {
    double deposit = 0;
    double spendable = 0;
    double points = 0;
    double discount = 0; // the level's service factor `fwzk`
    QString schemeNote;  // the scheme's `yhsm`, empty without a scheme
    QDate validUntil;    // invalid when the box is unticked
    QDate joined;
    double countTotal = 0;  // sum of the pending `kycs`
    double countAmount = 0; // sum of the pending `bcjf`
    // What the charge window asks for first: deposit plus the pending count items.
    double amountDue() const { return deposit + countAmount; }
};

// Every check of "保存" in order, including the conversions and the duplicate card number, so
// that nothing can fail for a reason the operator could have fixed after the payment was taken.
Outcome<CheckedCardIssue> checkCardIssue(Services& services, const MemberFields& fields);

struct CardIssueResult {
    QString serial; // the "BK" number of the payment and deposit records
    QString fykh;
};

// Issues the card in one transaction: payment record, the pending count items copied to the
// member's count items, deposit record, card row (its `ycs` raised by the count items), loss
// record "否", and the pending list emptied. Checks again first; on any failure nothing is written.
Outcome<CardIssueResult> issueCard(Services& services, const MemberFields& fields, const Payment& payment);

// The deposit record's remark: "办卡充值" + amount due + "元", and the count-item part when some
// were bought ("包括次数充值" for cash and WeChat/Alipay, "消费收费" for the other modes).
QString cardIssueRemark(const Payment& payment, double countAmount);

// "打印会员信息": the first checks of "保存" (card, level, passwords, deposit, spendable amount),
// then the voucher's values; the pending count items' total only when `withPending`.
Outcome<CardVoucherData> cardVoucherData(Services& services, const MemberFields& fields, bool withPending);

// Spendable amount for a deposit under a scheme (deposit × `ckyhl`, 0 for an unknown scheme), as
// the shortest decimal text; nothing when the scheme or the deposit is empty or not a number.
std::optional<QString> spendableForDeposit(Database& db, const QString& scheme, const QString& deposit);

// Whether a card of this number is on record, in use or not: no new card may take its number.
bool cardExists(Database& db, const QString& fykh);

// Level and scheme look-ups behind the drop-downs.
QStringList levelNames(Database& db);
QStringList schemeNames(Database& db);
QString levelDiscountText(Database& db, const QString& level);
QString schemeNote(Database& db, const QString& scheme);

// A birthday is a real month and day, "MM-DD" (02-29 included); empty means none.
bool birthdayFormatOk(const QString& text);
QString birthdayFormatMessage();
