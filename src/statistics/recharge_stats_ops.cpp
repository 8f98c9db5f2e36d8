#include "statistics/recharge_stats_ops.h"

namespace {

Conditions depositConditions(const DepositFilter& f, const QString& dateColumn) {
    Conditions c;
    c.prefix("fykh", f.fykh).prefix("fyxm", f.fyxm).typedDates(dateColumn, f.from, f.to);
    return c;
}

} // namespace

Outcome<QueryStatements> depositStatsQuery(const DepositFilter& filter) {
    Conditions c = depositConditions(filter, "jfrq");
    if (!c.ok()) return c.refusal();
    // Read in card order along the card index; a prefix with letters narrows the deposits to a few
    // through the index that folds case, and SQLite chooses.
    const bool inOrder = filter.fykh.trimmed().isEmpty() || c.digitsRange("fykh", filter.fykh);
    QueryStatements out;
    out.list = {"*", "fy_czb", c, {}, {"fykh", "iid"}};
    if (inOrder) out.list.index = "ix_czb_fykh";
    out.totals = TotalsStatement{"fy_czb", c, {{"ckje", "sum(ckje)"}, {"kxhje", "sum(kxhje)"}}};
    return out;
}

Outcome<QueryStatements> depositPaymentsQuery(const DepositFilter& filter) {
    Conditions c = depositConditions(filter, "drq");
    if (!c.ok()) return c.refusal();
    c.fixed("bz", QStringLiteral("充值"));
    const bool inOrder = filter.fykh.trimmed().isEmpty() || c.digitsRange("fykh", filter.fykh);
    QueryStatements out;
    out.list = {"*", "fy_sffsb", c, {}, {"fykh", "iid"}};
    if (inOrder) out.list.index = "ix_sffsb_bz_fykh";
    out.totals = TotalsStatement{"fy_sffsb", c, {{"sfje", "sum(sfje)"}}};
    return out;
}
