#pragma once

#include "core/query_base.h"

// The member cards by card number prefix, name prefix, join date, offer scheme and hobby.
struct MemberStatsFilter {
    QString fykh; // card number prefix
    QString fyxm; // name prefix
    QString from; // typed join dates; blank: no bound
    QString to;
    QString yhfs; // offer scheme, exact; blank: every scheme
    QString ppxh; // hobby, exact
};

// The cards ordered by card number, and the sums the report prints: points "fyjf", accumulated
// consumption "ljxhje", balance "kxhje" and remaining uses "ycs".
Outcome<QueryStatements> memberStatsQuery(const MemberStatsFilter& filter);
