#pragma once

#include "basicdata/ops_support.h"

struct Services;

// Exchange goods (fy_dhspszb): gifts for points, with their own stock, kept by name.
struct ExchangeGoodsRequest {
    QString spmc, kcsl, dhjf, pyzjh, spbh;
};

// Refuses with the database's message when the table cannot be read.
Outcome<QList<Row>> exchangeGoodsRows(Database& db);
ExchangeGoodsRequest exchangeGoodsForEdit(const Row& row);
// Updates the goods of that name ("修改成功", stock replaced) or inserts new goods.
Outcome<Saved> saveExchangeGoods(Services& services, const ExchangeGoodsRequest& request);
Outcome<Done> deleteExchangeGoods(Services& services, const QString& spmc);
