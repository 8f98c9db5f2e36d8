#pragma once

#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"

// The saves of "其它参数设置". Each checks its fields, writes, re-reads the parameters into the
// session and returns the message to show.
struct ReceiptParameters {
    QString leftMargin, shopName, shopAddress, shopPhone, extraLine, copies;
};

// This PC's receipt printer, as the "小票打印机" group shows it.
struct ReceiptPrinterForm {
    bool escpos = false; // 打印方式: 热敏小票打印机 (otherwise 报表打印)
    QString connection;  // a device path, or host[:port] of a network printer
    QString width;       // "58" or "80"
    QString encoding;    // empty: GB18030
    bool drawer = true;  // 现金付款时打开钱箱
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
// Writes the receipt printer to the settings file; a thermal printer needs a connection the
// program can reach and an encoding it knows.
Outcome<QString> saveReceiptPrinter(Services& s, const ReceiptPrinterForm& form);
