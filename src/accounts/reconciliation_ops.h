#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "platform/outcome.h"

class Database;

// One stored value of a card that its records do not give.
struct AccountDifference {
    QString fykh;
    QString fyxm;
    QString item;    // 余额, 积分, 总积分, 累计消费 or 次数
    double recorded; // what the records give
    double stored;   // what the card holds
    double difference() const { return stored - recorded; }
};

struct Reconciliation {
    int cardsChecked = 0;
    // Cards whose opening points and accumulated consumption were never recorded (imported, or
    // older than their records): their balance, total points and uses are checked, those two not.
    int openingsUnrecorded = 0;
    QList<AccountDifference> differences; // by card number, then in the order of the items
    bool cancelled = false;
    bool consistent() const { return !cancelled && differences.isEmpty(); }
};

// Called between the steps of the check with how many are done of how many; returning false
// cancels the check (the result comes back with `cancelled` set and nothing listed).
using ReconciliationProgress = std::function<bool(int done, int steps)>;

// Recomputes every card's balance, points, total points, accumulated consumption and uses from
// the deposit, consumption, conversion and exchange records and its count items, and lists where
// the card holds something else. Only reads, in one read transaction, so it sees one state while
// counters work. The walk-in card keeps nothing and is not checked.
Outcome<Reconciliation> reconcileAccounts(Database& db, const ReconciliationProgress& progress = {});

// The closing line of a check: "全部会员账户与记录相符" with the cards checked, or how many differ.
QString reconciliationSummary(const Reconciliation& r);
