#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "core/services.h"
#include "platform/outcome.h"
#include "platform/report.h"

struct Session;

// What the recharge receipt "充值凭证表" prints, for a recharge or a count-item renewal.
struct DepositReceiptData {
    QString serial; // "NO!"
    QString fykh;
    QString fyxm;
    QDate date;
    QString amountLabel; // "充值金额" or "本次充值"
    double amount = 0;   // what the line after the label shows
    double before = 0;   // "原余额"
    double after = 0;    // "余额", also in capitals
    // The two count lines of a renewal: uses bought and the card's uses after it.
    std::optional<double> usesBought;
    double usesAfter = 0;
};

// B5 portrait with the shop's print margin: the shop name and the title, the serial, card, name
// and date, the amount, the balance before and after with the latter in capitals, a place to
// sign, the operator, the count lines (empty unless uses were bought) and the shop's footer.
ReportDocument depositReceipt(const Session& session, const DepositReceiptData& data);

// The receipt of a committed deposit, read back from its deposit record; `usesBought` and
// `usesAfter` fill the count lines of a renewal.
Outcome<ReportDocument> committedDepositReceipt(Services& services, const QString& jylsh,
                                                const QString& amountLabel,
                                                std::optional<double> usesBought = std::nullopt,
                                                double usesAfter = 0);
