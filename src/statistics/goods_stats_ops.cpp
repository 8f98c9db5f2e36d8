#include "statistics/goods_stats_ops.h"

namespace {

Conditions goodsConditions(const GoodsFilter& f) {
    Conditions c;
    c.prefixAny({"spmc", "pyzjh", "spbh"}, f.goods).typedDates("drq", f.from, f.to).exact("sslb", f.sslb);
    return c;
}

} // namespace

Outcome<QueryStatements> goodsSummaryQuery(const GoodsFilter& filter) {
    const Conditions c = goodsConditions(filter);
    if (!c.ok()) return c.refusal();
    QueryStatements out;
    // Lines without a cost (goods without a purchase price) count their whole amount as profit.
    // Read from the totals per goods and day, one row per goods and day instead of every line.
    out.list = {"spbh, spmc, dj, sslb, sum(sl) as sl, sum(hjje) as hjje, coalesce(sum(cbje), 0) as cbje",
                "sum_goods_day",
                c,
                "spbh, spmc, dj, sslb",
                {"spmc", "spbh", "dj", "sslb"}};
    out.totals = TotalsStatement{"sum_goods_day",
                                 c,
                                 {{"hjje", "sum(hjje)"},
                                  {"cbje", "sum(cbje)"},
                                  {"lr", "coalesce(sum(hjje), 0) - coalesce(sum(cbje), 0)"}}};
    return out;
}

Outcome<QueryStatements> goodsLinesQuery(const GoodsFilter& filter) {
    const Conditions c = goodsConditions(filter);
    if (!c.ok()) return c.refusal();
    QueryStatements out;
    out.list = {"*", "fy_xhmxb", c, {}, {"drq", "iid"}};
    out.list.index = "ix_xhmxb_drq";
    out.totals = TotalsStatement{"fy_xhmxb", c, {{"sl", "sum(sl)"}, {"hjje", "sum(hjje)"}}};
    return out;
}
