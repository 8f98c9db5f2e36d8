#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"
#include "platform/report.h"

struct Session;

// The consumption receipt "消费凭证表", printed from the committed consumption: its summary row
// and its lines. A stored-value payment prints the member box (card, date, name, amount, the
// balance before and after, the new balance in capitals); every other mode prints without it,
// with the print time and the shop's print margin.
ReportDocument consumptionReceipt(const Session& session, const Row& summary, const QList<Row>& lines,
                                  const QDateTime& printed);

// Reads the consumption of the voucher number and lays out its receipt.
Outcome<ReportDocument> consumptionReceipt(Services& services, const QString& pzhm);

// A goods name broken into lines of at most `bytes` bytes of its GBK text (a Chinese character
// takes two), joined with a carriage return, so long names fit the receipt's name column.
QString wrapGbkName(const QString& name, int bytes = 10);

// An amount with two decimals and at least two integer digits: 5 → "05.00", 160 → "160.00".
QString receiptAmount(double value);
