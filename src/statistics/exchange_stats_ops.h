#pragma once

#include "core/query_base.h"

// The saved points exchanges (fy_jfdhb) by card number prefix and exchange date.
struct ExchangeFilter {
    QString fykh; // card number prefix
    QString from; // typed dates; blank: no bound
    QString to;
};

// The exchanges by card number and entry order, with the sums of the quantity "dhsl" and the
// points spent "dhjf".
Outcome<QueryStatements> exchangeStatsQuery(const ExchangeFilter& filter);
