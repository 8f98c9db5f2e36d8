#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "cards/deposits/deposit_receipt.h"
#include "core/rows_model.h"
#include "core/services.h"
#include "payment/payment.h"
#include "platform/database.h"
#include "platform/outcome.h"

// Money paid onto a member card ("会员续费"): the card's balance grows by the amount credited,
// which the card's deposit offer may make larger than the amount paid.

// Why a card may not be recharged: the walk-in card (with `walkInMessage`), a card that
// is not there any more, a card reported lost. Nothing when it may.
std::optional<Refusal> cardOperationRefusal(Database& db, const QString& fykh, const QString& walkInMessage);
// The refusal of the walk-in card by recharge, "此会员不能续费！".
QString walkInRechargeMessage();

// The amount credited for an amount charged under the card's scheme: charged × `ckyhl`, or the
// amount charged itself when the scheme has no row or its ratio is 0. Nothing when the charged
// text is empty or not an amount.
std::optional<QString> creditedForCharge(Database& db, const QString& scheme, const QString& charged);

// What the recharge window holds at "保存", as typed.
struct RechargeEntry {
    QString fykh;
    QString charged;  // "收费金额"
    QString credited; // "实际续费"; empty means the amount charged
};

struct CheckedRecharge {
    double charged = 0;
    double credited = 0;
    QString creditedText; // what "实际续费" shows once checked
};

// "保存"'s checks: card, amount charged (refusal fields "fykh", "charged", "credited"). Both
// amounts must be money above 0: a recharge pays money in, so a negative amount would pay the
// member out and an amount of 0 would write a deposit that never happened. Refusals of the amount
// charged name it by `chargedCaption` ("收费金额" when empty).
Outcome<CheckedRecharge> checkRecharge(const RechargeEntry& entry, const QString& chargedCaption = {});

struct RechargeRequest {
    QString fykh;
    QString credited; // as typed in the recharge window
    QString remark;   // "备注说明"
    Payment payment;  // its amount due is what was paid
};

struct RechargeResult {
    QString serial; // "CZ"
    double before = 0;
    double after = 0;
};

// Credits the card and writes the payment and the deposit record, all in one transaction under a
// new "CZ" number. Refuses the walk-in card, a lost card, an unsound payment and any part paid from
// a stored value; the balance is read and raised inside the transaction.
Outcome<RechargeResult> rechargeCard(Services& services, const RechargeRequest& request);

// The receipt of the recharge on screen, before it is confirmed: the number it will most likely
// receive, the card's balance now and the amount credited.
Outcome<ReportDocument> rechargePreviewReceipt(Services& services, const QString& fykh, double credited,
                                               const QString& amountLabel);

// "充值查询": the deposits of a card-number prefix and a date range, grouped by kind.
struct RechargeQuery {
    QString fykh;
    QString from; // typed dates; empty for no bound
    QString to;
};
struct RechargeTotals {
    double paid = 0;      // "总充值金额"
    double spendable = 0; // "总可消费金额"
    double cardIssue = 0; // "办卡充值金额"
    double direct = 0;    // "直接充值金额": recharges and count renewals
};
struct RechargeQueryResult {
    PagedQuery list;
    RechargeTotals totals;
};
// The list's statement and the totals; a typed date that is no date is refused (field "from"/"to").
Outcome<RechargeQueryResult> rechargeQuery(Database& db, const RechargeQuery& query);
