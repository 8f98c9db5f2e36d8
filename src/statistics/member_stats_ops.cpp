/*
 * Builds the member-card list of fy_khkhb and its four sums from one set of conditions: card and
 * name prefixes, typed join dates, and exact scheme and hobby. When the conditions report a
 * problem, the query is refused.
 */
#include "statistics/member_stats_ops.h"

Outcome<QueryStatements> memberStatsQuery(const MemberStatsFilter& f) {
    Conditions c;
    c.prefix("fykh", f.fykh)
        .prefix("fyxm", f.fyxm)
        .typedDates("drq", f.from, f.to)
        .exact("yhfs", f.yhfs)
        .exact("ppxh", f.ppxh);
    if (!c.ok()) return c.refusal();
    // If the card filter is blank or accepted by digitsRange, the list is read along
    // ux_khkhb_fykh. Otherwise no index is named.
    const bool inOrder = f.fykh.trimmed().isEmpty() || c.digitsRange("fykh", f.fykh);
    QueryStatements out;
    // The card password is never read into a list.
    out.list = {"iid, fykh, fyxm, drq, cphm, yhfs, fydj, fyjf, ljxhje, kxhje, ycs, lxdz, qtxx, lxdh, ppxh, "
                "csrq, dwzy, email, bzsm",
                "fy_khkhb",
                c,
                {},
                {"fykh", "iid"}};
    if (inOrder) out.list.index = "ux_khkhb_fykh";
    // The totals reuse the list's conditions, so the sums cover exactly the listed cards.
    out.totals = TotalsStatement{
        "fy_khkhb",
        c,
        {{"fyjf", "sum(fyjf)"}, {"ljxhje", "sum(ljxhje)"}, {"kxhje", "sum(kxhje)"}, {"ycs", "sum(ycs)"}}};
    return out;
}
