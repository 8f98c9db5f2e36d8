#pragma once

#include <QString>

#include "platform/database.h"

// Where a card's money, points and uses are recorded. A card's records are those written under its
// own number since it was issued, and those written under the numbers it replaced (fy_hkb), each up
// to the day it was replaced. Records under a number from before the card holding it was issued
// belong to an earlier card of that number (returned, or replaced away) and are not the card's.
namespace account_records {

// Deposit kinds that credit the balance; a count renewal ("计次充值") records its payment only.
inline constexpr const char* kCreditingDeposits = "'办卡充值','储值卡充值','导入'";

// A common table expression "chain(num, owner, until_day, depth)": every number whose records belong
// to the card `owner`, and the last day they do (null: still its own number). With `oneCard` set,
// only for the card bound as :owner_card.
QString chainCte(bool oneCard);

// The condition that a record of `table` alias `r`, joined to `chain c` and the owner's card row
// `k`, belongs to the owner: timeColumn/dayColumn name the record's moment and day (timeColumn
// may be empty for tables that record the day only).
QString belongsCondition(const Dialect& dialect, const QString& timeColumn, const QString& dayColumn);

// Runs a read that sees one state of the store from its first statement to its last, whatever
// counters commit meanwhile: a deferred transaction on SQLite, a read-only repeatable-read one on
// PostgreSQL. Nothing is written; leaving the scope ends it.
class ReadSnapshot {
  public:
    explicit ReadSnapshot(Database& db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

  private:
    Database& db_;
    bool open_ = false;
};

} // namespace account_records
