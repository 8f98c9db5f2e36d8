#pragma once

#include <QList>
#include <QString>

#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"

// The pending count-item list `fy_csxhxmb`: the services bought as numbers of uses for the card
// on screen, copied to the member's count items when the charge is settled.

// A single service: replaces the count and amount of a pending row of the same service.
struct CountItemEntry {
    QString fykh; // the card number of the opening window
    QString fyxm;
    QString service;  // `fwmc`
    QString category; // `sslb`, from the picker
    QString count;    // as typed
    QString amount;   // as typed
};

enum class CountItemChange { Added, Changed };

// Checks in order card, service, count, amount (each refusal names its field: "fykh",
// "service", "count", "amount"; count and amount must be numbers above 0, the amount in whole
// cents), then adds or replaces the pending row under a new "CS" number.
Outcome<CountItemChange> saveCountItem(Services& services, const CountItemEntry& entry);

// A package: each of its services is added to the pending row of that service, or added anew.
Outcome<> addPackage(Services& services, const QString& fykh, const QString& fyxm, const QString& package);

QList<Row> pendingCountItems(Database& db);
QList<Row> pendingCountItems(Database& db, const QString& fykh);
Outcome<> deletePendingCountItem(Database& db, qlonglong iid);
void clearPendingCountItems(Database& db);
