#include "statistics/consumption_stats_ops.h"

Outcome<QueryStatements> checkoutSummaryQuery(const ConsumptionFilter& f) {
    Conditions c;
    c.exact("fydj", f.fydj).typedDates("drq", f.from, f.to).exact("fykh", f.fykh).exact("ppxh", f.ppxh);
    if (!c.ok()) return c.refusal();
    QueryStatements out;
    out.list = {"*", "fy_xhhzb", c, {}, {"fykh", "iid"}};
    out.totals = TotalsStatement{"fy_xhhzb", c, {{"xhcs", "sum(xhcs)"}, {"ssje", "sum(ssje)"}}};
    return out;
}

ListStatement checkoutLines(const QString& pzhm) {
    Conditions c;
    c.fixed("pzhm", pzhm);
    return {"*", "fy_xhmxb", c, {}, {"iid"}};
}

Outcome<QueryStatements> consumptionLinesQuery(const ConsumptionFilter& f) {
    Conditions c;
    c.prefixAny({"spmc", "pyzjh"}, f.goods)
        .exact("fydj", f.fydj)
        .typedDates("drq", f.from, f.to)
        .exact("fykh", f.fykh)
        .exact("ppxh", f.ppxh)
        .exact("ygxm", f.ygxm);
    if (!c.ok()) return c.refusal();
    QueryStatements out;
    out.list = {"*", "fy_xhmxb", c, {}, {"fykh", "drq", "iid"}};
    out.totals = TotalsStatement{"fy_xhmxb", c, {{"hjje", "sum(hjje)"}, {"xhcs", "sum(xhcs)"}}};
    return out;
}

Outcome<QueryStatements> rankingQuery(const ConsumptionFilter& f, RankingOrder order) {
    Conditions c("g");
    c.prefix("fydj", f.fydj).typedDates("drq", f.from, f.to);
    if (!c.ok()) return c.refusal();
    // A member whose level, scheme, name or phone changed is one row: grouped by card, with the
    // values of the card's latest line of the period.
    const QString grouped = "(select fykh, max(iid) as last_iid, sum(sl) as zsl, sum(xhcs) as zxhcs, "
                            "sum(hjje) as zhjje from fy_xhmxb" +
                            c.whereClause() + " group by fykh) g join fy_xhmxb l on l.iid = g.last_iid";
    const QString first = order == RankingOrder::Amount  ? "zhjje desc"
                          : order == RankingOrder::Count ? "zxhcs desc"
                                                         : "zsl desc";
    QueryStatements out;
    Conditions outer;
    outer.carry(c);
    out.list = {
        "g.fykh as fykh, l.fyxm as fyxm, l.cphm as cphm, l.yhfs as yhfs, l.fydj as fydj, g.zsl as zsl, "
        "g.zxhcs as zxhcs, g.zhjje as zhjje",
        grouped,
        outer,
        {},
        {first, "fykh"}};
    out.totals =
        TotalsStatement{"fy_xhmxb", c, {{"zsl", "sum(sl)"}, {"zxhcs", "sum(xhcs)"}, {"zhjje", "sum(hjje)"}}};
    return out;
}

Outcome<QueryStatements> employeeServiceQuery(const ConsumptionFilter& f) {
    Conditions c;
    c.prefix("ygxm", f.ygxm).typedDates("drq", f.from, f.to).notEqual("ygxm", QStringLiteral(""));
    if (!c.ok()) return c.refusal();
    QueryStatements out;
    out.list = {"ygxm, sum(hjje) as expr1001, sum(xhcs) as expr1002", "fy_xhmxb", c, "ygxm", {"ygxm"}};
    return out;
}
