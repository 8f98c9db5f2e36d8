#pragma once

#include "core/query_base.h"

// The goods catalogue's stock and the stock movements, by goods and category.
struct StockFilter {
    QString goods; // beginning of the name, the pinyin initials or the goods code
    QString sslb;  // category, exact; blank: every category
    QString from;  // typed movement dates (movements only); blank: no bound
    QString to;
};

// "商品库存情况": every catalogue item by category with its stock value "kcje" (stock quantity ×
// purchase price); totals of the stock quantity "spsl" and value "kcje" for the report.
Outcome<QueryStatements> stockQuery(const StockFilter& filter);

// "商品时退货情况": the stock in and returns (negative) of a period by goods name and entry order;
// totals of the quantity "jhsl" and amount "jhje", so returns net against stock in.
Outcome<QueryStatements> stockMovementsQuery(const Database& db, const StockFilter& filter);
