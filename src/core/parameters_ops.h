#pragma once

#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"

// The saves of "其它参数设置". Each checks its fields, writes, re-reads the parameters into the
// session and returns the message to show.
struct ReceiptParameters {
    QString leftMargin, shopName, shopAddress, shopPhone, extraLine, copies;
};

// The shop's parameters row as stored, for the window to show; empty when it cannot be read.
Row parameterRow(Services& s);

Outcome<QString> saveLowBalanceThreshold(Services& s, const QString& text);
Outcome<QString> savePointsRate(Services& s, const QString& text);
Outcome<QString> saveCarryOver(Services& s, bool carry);
Outcome<QString> saveReceiptParameters(Services& s, const ReceiptParameters& p);
Outcome<QString> saveSmsPort(Services& s, const QString& text);
Outcome<QString> saveSmsSignature(Services& s, const QString& text);
void setSmsEnabled(Services& s, bool enabled);
