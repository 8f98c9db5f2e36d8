#pragma once

#include "core/query_base.h"

// The statements of "消费统计": checkouts, consumption lines, the members' ranking and the
// employees' service totals, over the permanent consumption tables.

struct ConsumptionFilter {
    QString fydj; // level, exact (ranking: prefix)
    QString from; // typed dates of the consumption date drq
    QString to;
    QString fykh;  // card number, exact
    QString ppxh;  // hobby, exact
    QString goods; // goods name or pinyin initials, prefix
    QString ygxm;  // employee, exact (employee totals: prefix)
};

// "会员消费汇总": checkout headers by card number, totals of xhcs and ssje.
Outcome<QueryStatements> checkoutSummaryQuery(const ConsumptionFilter& filter);
// The lines of one checkout, in entry order.
ListStatement checkoutLines(const QString& pzhm);
// "会员消费明细": consumption lines by card number, totals of hjje and xhcs.
Outcome<QueryStatements> consumptionLinesQuery(const ConsumptionFilter& filter);

// "会员消费排行": one row per card with the latest name, phone, scheme and level of its lines,
// by one grouped statement. The grid counts and pages the groups worked out once per query.
enum class RankingOrder { Amount, Count, Quantity };
// How the card totals of the period are grouped: found by day and then sorted by card, or read
// in card order over every day on record, keeping the period's.
enum class RankingRead { ByDay, ByCard };
Outcome<QueryStatements> rankingQuery(const ConsumptionFilter& filter, RankingOrder order,
                                      RankingRead read = RankingRead::ByDay);
// By card when the period spans at least a third of the days on record, where sorting the
// period's totals costs more than passing over the others; on SQLite only, as other stores plan
// on their own statistics.
RankingRead rankingReadFor(Database& db, const ConsumptionFilter& filter);

// "员工服务统计": per employee the amount and the uses served; lines without an employee are left
// out.
Outcome<QueryStatements> employeeServiceQuery(const ConsumptionFilter& filter);

struct DailyTakings; // statistics/shift_ops.h

// The takings of the checkouts a "会员消费汇总" query lists, per day and per payment mode, for its
// chart: the same conditions as the list; checkouts that took no money (count uses) are left out.
Outcome<QList<DailyTakings>> checkoutTakings(Database& db, const QueryStatements& summary);

// `count` rows of a ranking from row `first` (0-based) on, in the ranking's order, each with the
// contact phone of the member's card (fy_khkhb.lxdh, empty when the card has none): fykh, fyxm,
// lxdh. Messages go to that phone, never to the phone the consumption lines carry.
Outcome<QList<Row>> rankingContacts(Database& db, const ListStatement& ranking, int first, int count);
