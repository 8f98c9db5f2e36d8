/*
 * Builds the stock and stock-movement queries over fy_spmcszb and fy_jhb. Both match the goods
 * text as a prefix of any of the three goods columns and the category exactly.
 */
#include "statistics/stock_stats_ops.h"

namespace {

const QStringList kGoodsColumns{"spmc", "pyzjh", "spbh"};

} // namespace

Outcome<QueryStatements> stockQuery(const StockFilter& filter) {
    Conditions c;
    c.prefixAny(kGoodsColumns, filter.goods).exact("sslb", filter.sslb);
    QueryStatements out;
    // coalesce makes a null quantity or price count as 0, so quantity 5 with no price gives kcje
    // 0, not null. The same expression feeds the list and the sum, so the total equals the sum of
    // the listed kcje.
    const QString value = "coalesce(spsl, 0) * coalesce(jhdj, 0)";
    out.list = {"iid, spbh, spmc, spdw, xsdj, jhdj, spsl, sslb, " + value + " as kcje",
                "fy_spmcszb",
                c,
                {},
                {"sslb", "iid"}};
    out.totals = TotalsStatement{"fy_spmcszb", c, {{"spsl", "sum(spsl)"}, {"kcje", "sum(" + value + ")"}}};
    return out;
}

Outcome<QueryStatements> stockMovementsQuery(const Database& db, const StockFilter& filter) {
    Conditions c;
    c.prefixAny(kGoodsColumns, filter.goods)
        .exact("sslb", filter.sslb)
        .typedDates("jhrq", filter.from, filter.to);
    // Only the movements have typed dates, so only they can be refused here.
    if (!c.ok()) return c.refusal();
    QueryStatements out;
    // The movements have no key of their own; the row key keeps their entry order.
    out.list = {"*, " + rowKey(db) + " as stat_key", "fy_jhb", c, {}, {"spmc", "stat_key"}};
    out.totals = TotalsStatement{"fy_jhb", c, {{"jhsl", "sum(jhsl)"}, {"jhje", "sum(jhje)"}}};
    return out;
}
