#pragma once

#include "core/query_base.h"

// The consumption lines (fy_xhmxb) of a period by goods and category.
struct GoodsFilter {
    QString goods; // beginning of the name, the pinyin initials or the goods code
    QString from;  // typed dates; blank: no bound
    QString to;
    QString sslb; // category, exact; blank: every category
};

// "商品汇总统计": one row per goods code, name, unit price and category with the summed quantity
// "sl", amount "hjje" and cost "cbje", by name; totals "hjje", "cbje" and the profit "lr".
Outcome<QueryStatements> goodsSummaryQuery(const GoodsFilter& filter);

// "商品消费明细": the lines by date and entry order; totals of the quantity "sl" and amount "hjje".
Outcome<QueryStatements> goodsLinesQuery(const GoodsFilter& filter);
