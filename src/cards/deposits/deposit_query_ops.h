#pragma once

#include "core/query_base.h"

// "充值查询" of the recharge window: the deposits (fy_czb) of a card number prefix and period.
struct DepositQuery {
    QString fykh; // card number prefix
    QString from; // typed dates; blank: no bound
    QString to;
};

// The deposits grouped by kind, with the sums paid "ckje" and credited "kxhje", paid at card
// issue "bkje" and paid directly "zjje" (recharges and count renewals), all from one aggregate.
Outcome<QueryStatements> depositsByKindQuery(const DepositQuery& query);
