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

#include "core/operation.h"
#include "statistics/shift_ops.h"

Outcome<QList<DailyTakings>> checkoutTakings(Database& db, const QueryStatements& summary) {
    Conditions c = summary.list.where;
    c.notEqual("ssje", 0.0);
    const ListStatement list{"drq, fkfs, sum(ssje) as ssje", "fy_xhhzb", c, "drq, fkfs", {"drq", "fkfs"}};
    QList<DailyTakings> out;
    const auto read = streamRows(db, list, -1, [&](const Row& r) {
        out << DailyTakings{dbDate(r.value("drq")), r.value("fkfs").toString(), r.value("ssje").toDouble()};
        return true;
    });
    if (!read) return read.refusal();
    return out;
}

Outcome<QList<Row>> rankingContacts(Database& db, const ListStatement& ranking, int first, int count) {
    // The grid's own numbering of the ranking, so row n here is row n on screen.
    const PagedQuery numbered = ranking.paged();
    Params params = numbered.params;
    params.insert(":contact_first", first);
    params.insert(":contact_last", first + count);
    return readList(db,
                    "select stat_list.fykh as fykh, stat_list.fyxm as fyxm, k.lxdh as lxdh from " +
                        numbered.table +
                        " left join fy_khkhb k on k.fykh = stat_list.fykh where stat_list.stat_row > "
                        ":contact_first and stat_list.stat_row <= :contact_last order by stat_list.stat_row",
                    params);
}
