#pragma once

// Totals per day kept as the records are written, so that a statistics window reads at most one
// row per key and day instead of every line or payment of its period:
//
//   sum_card_day    per consumption day, card and level: amount hjje, uses xhcs, quantity sl, the
//                   number of lines and the card's latest line of the day (last_iid), from the
//                   consumption lines (checkouts, reversals and count uses);
//   sum_goods_day   per day and goods (code, name, unit price, category, initials): quantity sl,
//                   amount hjje, cost cbje and the number of lines;
//   sum_takings_day per day, operator, payment mode and kind (消费/充值): every amount of the
//                   payment records (sfje, xsje, czkxhje, xykxhje, djjxhje) and their number, from
//                   the payments of checkouts, reversals and deposits.
//
// Triggers on the records write them, so every insert, change or delete of a record changes its
// day's totals in the same transaction, whichever operation (or import, or clean-up) wrote it. A
// day of a record is its drq; a payment's drq is the day of its time sj.

#include <QStringList>

class Database;

namespace daily {

// Creates the summary tables, their indexes and the triggers that keep them. Re-runnable.
void install(Database& db);

// Recomputes every summary row from the records (inside the caller's transaction).
void rebuild(Database& db);

// The summary rows that differ from what the records give, one text each ("sum_goods_day
// 2024-03-05|SP1|...: kept 3 64 20 1, records 2 64 20 1"); empty when they agree.
QStringList differences(Database& db);

} // namespace daily
