#pragma once

#include "core/query_base.h"

// The money paid onto cards: deposit records (fy_czb) and their payments (fy_sffsb, kind "充值").
struct DepositFilter {
    QString fykh; // card number prefix
    QString fyxm; // name prefix
    QString from; // typed dates; blank: no bound
    QString to;
};

// "会员充值查询统计": the deposits by card number and entry order, with the sums of the amount
// paid "ckje" and the amount credited "kxhje".
Outcome<QueryStatements> depositStatsQuery(const DepositFilter& filter);

// "充值明细查询": how each deposit was paid, by card number and entry order, with the sum "sfje".
// Consumption payments are never listed.
Outcome<QueryStatements> depositPaymentsQuery(const DepositFilter& filter);
