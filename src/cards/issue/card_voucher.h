#pragma once

#include <QString>

#include "platform/report.h"

struct Session;

// What the card issue voucher prints, from the card issue or member modification screen.
struct CardVoucherData {
    QString fykh;
    QString fyxm;
    QString joined;         // the join date as shown, "yyyy-mm-dd"
    double deposit = 0;     // "储值金额"
    double spendable = 0;   // "可消费金额"
    double countAmount = 0; // total `bcjf` of the pending count items
};

// The card issue voucher: B5 portrait, the shop name as title, card, name, date and operator,
// the deposit and the balance each with its amount in capitals under "(大写)", the count-item
// charge when there is one, a place to sign, and the shop's phone, address and other text.
ReportDocument cardVoucher(const Session& session, const CardVoucherData& data);

// A voucher's label-value line, with an optional second pair in the right half of the page; the
// values start `valueColumnMm` after their labels.
ReportLine voucherLine(double valueColumnMm, const QString& label, const QString& value,
                       const QString& label2 = {}, const QString& value2 = {});
