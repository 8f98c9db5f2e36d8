#pragma once

#include "core/query_base.h"

// The consumption-to-cash conversions recorded at checkout (fy_zdzjeb), by card number prefix and
// conversion date, with the total credited.
struct ConversionFilter {
    QString fykh; // card number prefix
    QString from; // typed dates; blank: no bound
    QString to;
};

// The list ordered by card number, then by date and entry order, and the total "zhje".
Outcome<QueryStatements> conversionQuery(const Database& db, const ConversionFilter& filter);
