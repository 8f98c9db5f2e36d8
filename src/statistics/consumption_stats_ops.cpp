#include "statistics/consumption_stats_ops.h"

#include "core/date_text.h"

Outcome<QueryStatements> checkoutSummaryQuery(const ConsumptionFilter& f) {
    Conditions c;
    c.exact("fydj", f.fydj).typedDates("drq", f.from, f.to).exact("fykh", f.fykh).exact("ppxh", f.ppxh);
    if (!c.ok()) return c.refusal();
    QueryStatements out;
    out.list = {"*", "fy_xhhzb", c, {}, {"fykh", "iid"}};
    out.list.index = "ix_xhhzb_fykh";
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
    out.list.index = "ix_xhmxb_fykh_drq";
    out.totals = TotalsStatement{"fy_xhmxb", c, {{"hjje", "sum(hjje)"}, {"xhcs", "sum(xhcs)"}}};
    return out;
}

Outcome<QueryStatements> rankingQuery(const ConsumptionFilter& f, RankingOrder order, RankingRead read) {
    Conditions c("g");
    c.prefix("fydj", f.fydj).typedDates("drq", f.from, f.to);
    if (!c.ok()) return c.refusal();
    // A member whose level, scheme, name or phone changed is one row: grouped by card, with the
    // values of the card's latest line of the period. The sums come from the card's totals per day
    // and level, one row per card and day instead of every line.
    using S = PagedQuery::Snapshot;
    const S snapshot{
        {{"fykh", S::Text},
         {"last_iid", S::Integer},
         {"zsl", S::Real},
         {"zxhcs", S::Real},
         {"zhjje", S::Real}},
        "fykh, max(last_iid) as last_iid, sum(sl) as zsl, sum(xhcs) as zxhcs, sum(hjje) as zhjje",
        "sum_card_day",
        read == RankingRead::ByCard ? "ix_sum_card_day_fykh" : "",
        c.whereClause() + " group by fykh"};
    const QString columns =
        "g.fykh as fykh, l.fyxm as fyxm, l.cphm as cphm, l.yhfs as yhfs, l.fydj as fydj, g.zsl as zsl, "
        "g.zxhcs as zxhcs, g.zhjje as zhjje";
    // Each card's latest line of the period gives its name, phone, scheme and level.
    const QString latestLine = " g join fy_xhmxb l on l.iid = g.last_iid";
    const QString first = order == RankingOrder::Amount  ? "zhjje desc"
                          : order == RankingOrder::Count ? "zxhcs desc"
                                                         : "zsl desc";
    QueryStatements out;
    Conditions outer;
    outer.carry(c);
    // The report and the export read the whole list once, in one statement.
    out.list = {columns, "(" + snapshot.select() + ")" + latestLine, outer, {}, {first, "fykh"}};
    // The grid keeps the groups and reads a page's names and phones for its rows alone.
    out.list.snapshot = snapshot;
    out.list.snapshotRows = "select " + columns + " from " + PagedQuery::kSnapshot + latestLine;
    out.totals = TotalsStatement{
        "sum_card_day", c, {{"zsl", "sum(sl)"}, {"zxhcs", "sum(xhcs)"}, {"zhjje", "sum(hjje)"}}};
    return out;
}

RankingRead rankingReadFor(Database& db, const ConsumptionFilter& f) {
    if (db.dialect().kind() != Dialect::Sqlite) return RankingRead::ByDay;
    std::optional<Row> span;
    try {
        span = db.row("select min(drq) as first, max(drq) as last from sum_card_day");
    } catch (const DbError&) {
        return RankingRead::ByDay; // either way reads the same rows; the query reports the failure
    }
    if (!span) return RankingRead::ByDay;
    const QDate first = dbDate(span->value("first")), last = dbDate(span->value("last"));
    if (!first.isValid() || !last.isValid()) return RankingRead::ByDay;
    const QDate from = parseTypedDate(f.from), to = parseTypedDate(f.to);
    const QDate start = from.isValid() ? std::max(from, first) : first;
    const QDate end = to.isValid() ? std::min(to, last) : last;
    const qint64 covered = start <= end ? start.daysTo(end) + 1 : 0;
    return covered * 3 >= first.daysTo(last) + 1 ? RankingRead::ByCard : RankingRead::ByDay;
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
    // The ranking in its own order, so row n here is row n on screen; the phone is read per row
    // listed, by the card's unique number.
    Params params = ranking.where.params();
    params.insert(":contact_first", first);
    params.insert(":contact_count", count);
    return readList(db,
                    "select stat_page.fykh as fykh, stat_page.fyxm as fyxm, (select k.lxdh from fy_khkhb k "
                    "where k.fykh = stat_page.fykh) as lxdh from (" +
                        ranking.forStore(db.dialect()).sql() +
                        " limit :contact_count offset :contact_first) stat_page order by " +
                        ranking.order.join(", "),
                    params);
}
