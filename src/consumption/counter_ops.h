#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/rows_model.h"
#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"

// What the counter window "会员消费" reads: the member look-ups, the checks a card must pass
// before it is served, the member's open appointments, his consumption and exchange history.

// A lost card and a card past its validity date are not served; the card's validity date
// itself is still a good day. Nothing is refused for a card that is not on file.
Outcome<Done> checkCardServable(Services& services, const QString& fykh);

// The member's appointments that are not finished, earliest first.
Outcome<QList<Row>> openAppointments(Database& db, const QString& fykh);

// The member's consumptions, newest first, for a grid that reads them a page at a time; the lines of
// one consumption; his exchanges.
PagedQuery consumptionHistory(const QString& fykh);
Outcome<QList<Row>> consumptionLines(Database& db, const QString& pzhm);
Outcome<QList<Row>> exchangeHistory(Database& db, const QString& fykh);

// The totals line: sums of amount, uses and points over the member's consumptions. A sum over
// no rows is empty.
struct ConsumptionTotals {
    std::optional<double> amount;
    std::optional<double> uses;
    std::optional<double> points;
};
Outcome<ConsumptionTotals> consumptionTotals(Database& db, const QString& fykh);

// The discount factors of a card level: products are priced with `cpzk`, everything else with
// `fwzk`. A factor the level does not have (no such level, or no value) is empty.
struct LevelFactors {
    std::optional<double> product;
    std::optional<double> service;
};
Outcome<LevelFactors> levelFactors(Database& db, const QString& level);

// The uses a member has left over all his count items.
Outcome<double> remainingUses(Database& db, const QString& fykh);

// Empties the item list of the consumption on screen before the next operation starts.
Outcome<Done> clearItemList(Database& db);

// Grid columns of the counter window, after the "序号" row numbers.
QList<GridColumn> historyColumns();
QList<GridColumn> historyLineColumns();
QList<GridColumn> exchangeColumns();
QList<GridColumn> appointmentColumns();

// A consumption whose amount due is negative is a reversal; its row is drawn red.
bool isReversalRow(const Row& summary);

// The card's stored-value balance as it stands; empty for a card not on file.
Outcome<std::optional<double>> cardBalance(Database& db, const QString& fykh);
