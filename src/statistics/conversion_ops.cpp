/*
 * Builds the conversion list and total from a card-prefix and typed-date filter, refusing bad
 * input; a row key orders the list's ties.
 */
#include "statistics/conversion_ops.h"

Outcome<QueryStatements> conversionQuery(const Database& db, const ConversionFilter& filter) {
    Conditions c;
    c.prefix("fykh", filter.fykh).typedDates("drq", filter.from, filter.to);
    if (!c.ok()) return c.refusal();
    QueryStatements out;
    out.list = {"*, " + rowKey(db) + " as stat_key", "fy_zdzjeb", c, {}, {"fykh", "drq", "stat_key"}};
    out.totals = TotalsStatement{"fy_zdzjeb", c, {{"zhje", "sum(zhje)"}}};
    return out;
}
