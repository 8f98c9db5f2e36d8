#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/services.h"
#include "payment/payment.h"
#include "platform/database.h"
#include "platform/outcome.h"
#include "platform/report.h"

// Count-item renewal ("计次续费"): more uses of services bought for an existing card. The items
// being bought wait in the pending count-item list `fy_csxhxmb` until the charge is settled.

// The card's count items `fy_csxhxmb_bak`, and its pending rows, in entry order.
Outcome<QList<Row>> cardCountItems(Database& db, const QString& fykh);
Outcome<QList<Row>> cardPendingItems(Database& db, const QString& fykh);

// "删除": the card's pending row of that service.
Outcome<> deletePendingService(Database& db, const QString& fykh, const QString& fwmc);

// What "保存" hands to the charge window: the pending total amount and uses, and the card's uses.
struct RenewalTotals {
    double amount = 0;
    double uses = 0;
    double usesBefore = 0; // `ycs`
    bool empty = true;     // no pending row for the card
};
Outcome<RenewalTotals> renewalTotals(Database& db, const QString& fykh);

struct RenewalResult {
    QString serial; // "CS"
    double usesBought = 0;
    double usesAfter = 0; // the card's `ycs` after the renewal
    double balance = 0;   // the stored-value balance, untouched
};

// Why a card's count items may not be renewed: a card that is not there any more, or a card reported
// lost. The walk-in card may be renewed: its count items let the counter record the services of
// customers without a card. Nothing when the card may be renewed.
std::optional<Refusal> renewalRefusal(Database& db, const QString& fykh);

// Settles the renewal in one transaction under a new "CS" number: each pending row of the card is
// added to the card's count item of that service (or becomes a new one), the payment and the
// deposit record are written, the card's `ycs` grows by the uses bought and its pending rows are
// deleted. Refuses a lost card, an empty list, an unsound payment and any part paid from a stored
// value.
Outcome<RenewalResult> renewCountItems(Services& services, const QString& fykh, const Payment& payment);

// The receipt of the renewal on screen, before it is confirmed: the number it will most likely
// receive, the amount paid, the card's balance (a renewal leaves it as it is) and the uses.
Outcome<ReportDocument> renewalPreviewReceipt(Services& services, const QString& fykh, double paid,
                                              const RenewalTotals& totals);
