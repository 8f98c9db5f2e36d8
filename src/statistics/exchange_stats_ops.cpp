/*
 * Builds the exchange list and its quantity and points totals from a card-prefix and typed-date
 * filter, refusing bad input.
 */
#include "statistics/exchange_stats_ops.h"

Outcome<QueryStatements> exchangeStatsQuery(const ExchangeFilter& filter) {
    Conditions c;
    c.prefix("fykh", filter.fykh).typedDates("drq", filter.from, filter.to);
    if (!c.ok()) return c.refusal();
    QueryStatements out;
    out.list = {"*", "fy_jfdhb", c, {}, {"fykh", "iid"}};
    // Only a query without a card prefix names the index ix_jfdhb_fykh.
    if (filter.fykh.trimmed().isEmpty()) out.list.index = "ix_jfdhb_fykh";
    out.totals = TotalsStatement{"fy_jfdhb", c, {{"dhsl", "sum(dhsl)"}, {"dhjf", "sum(dhjf)"}}};
    return out;
}
