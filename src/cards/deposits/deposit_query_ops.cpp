#include "cards/deposits/deposit_query_ops.h"

Outcome<QueryStatements> depositsByKindQuery(const DepositQuery& query) {
    Conditions c;
    c.prefix("fykh", query.fykh).typedDates("jfrq", query.from, query.to);
    if (!c.ok()) return c.refusal();
    QueryStatements out;
    out.list = {"*", "fy_czb", c, {}, {"ckbz", "iid"}};
    // A typed card prefix narrows the deposits to a few through the index that folds case.
    if (query.fykh.trimmed().isEmpty()) out.list.index = "ix_czb_ckbz";
    out.totals =
        TotalsStatement{"fy_czb",
                        c,
                        {{"ckje", "sum(ckje)"},
                         {"kxhje", "sum(kxhje)"},
                         {"bkje", "sum(case when ckbz = '办卡充值' then ckje else 0 end)"},
                         {"zjje", "sum(case when ckbz in ('储值卡充值', '计次充值') then ckje else 0 end)"}}};
    return out;
}
