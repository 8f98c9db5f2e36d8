#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/outcome.h"

class Database;

// The days a statement lists; an invalid date leaves that side open.
struct StatementPeriod {
    QDate from;
    QDate to;
};

// One movement of a card's money, points or accumulated consumption, with the values after it.
struct StatementLine {
    QDateTime when;
    QString kind; // 办卡, 充值, 计次续费, 导入, 消费, 消费冲正, 计次消费, 计次冲正, 积分兑换, 消费转现金,
                  // 补卡, 挂失, 上期结转, 期初
    QString serial; // 流水号 (for a replacement, the number replaced)
    double balanceMove = 0;
    double balance = 0;
    double pointsMove = 0;
    double points = 0;
    double consumedMove = 0;
    double consumed = 0;
    QString czy;
};

struct AccountStatement {
    QString fykh;
    QString fyxm;
    QList<StatementLine> lines; // those of the period, in the order they happened
    // What the card holds, and what its records give at the end of everything recorded.
    double storedBalance = 0, storedPoints = 0, storedConsumed = 0;
    double recordedBalance = 0, recordedPoints = 0, recordedConsumed = 0;
    // What the records cannot tell, for the closing note.
    QStringList unrecorded;
    bool agrees() const;
    // "账户余额与记录不符：…" with both values of each that differs; empty when all agree.
    QString mismatch() const;
};

// Every movement of the card from its issue (or import) to today, built from its deposit,
// consumption, conversion and exchange records, those of the numbers it replaced, and its loss
// state. Rows before the period fold into one brought-forward row. A card whose opening was never
// recorded starts with an opening row holding what the records cannot explain.
Outcome<AccountStatement> accountStatement(Database& db, const QString& fykh, const StatementPeriod& period);
