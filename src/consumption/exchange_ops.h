#pragma once

#include <QList>
#include <QString>

#include "core/rows_model.h"
#include "core/services.h"
#include "platform/database.h"
#include "platform/outcome.h"

// Points exchange: a member spends his card's points on exchange goods (`fy_dhspszb`). The goods
// picked on screen wait in the counter's own pending list `fy_jfdhlsb`; nothing on the card or in
// stock moves until the exchange is saved, so leaving the window without saving changes nothing.
// Exchange goods are known by their name: codes need not be unique, so every stock movement and
// every pending row keys on `spmc`.

struct ExchangeMember {
    QString fykh;
    QString fyxm;
};

// The exchange goods, all of them for an empty search, otherwise those whose name or pinyin code
// begins with the text or whose code is the text.
Outcome<QList<Row>> exchangeGoodsFound(Database& db, const QString& search);

// The pending picks, in the order they were first picked, each with the points its card would
// have left (`xjf`) were the list saved now.
Outcome<QList<Row>> pendingExchanges(Database& db);

// The card's points less what the pending picks for it will spend.
Outcome<double> remainingPoints(Database& db, const QString& fykh);

// "选择》": one unit of the goods (by its `iid`) joins the pending list; a second pick of the same
// goods adds to its row. Refused when the remaining points do not cover the goods.
//
// The points left recorded with a row (`xjf`) are those of its first pick less the points of the
// same goods picked again: for a card of 200 points picking 化妆包 at 30, 试用装面霜 at 50 and
// 化妆包 again, 化妆包 records 140 and 试用装面霜 120. While the row waits, `xjf` holds that figure
// less the card's points (what the picks take), so that saving counts from the points the card has
// then.
Outcome<Done> pickExchangeGoods(Services& services, const ExchangeMember& member, int goodsIid);

// "《删除": the pending row (by its `iid`) leaves the list.
Outcome<Done> dropPendingExchange(Database& db, int pendingIid);

// Empties the pending list: before the window opens, and on "取消".
Outcome<Done> clearPendingExchanges(Database& db);

// "保存": in one transaction the pending rows become exchange records with their points left, the
// stock of each goods goes down and the card's points go down by the total; the card's points are
// checked inside that transaction and never go below zero. Returns the records made.
Outcome<int> saveExchanges(Services& services, const ExchangeMember& member);

// Undoes a saved exchange record (by its `iid`) in one transaction: its goods back into stock, its
// points back to the card the record was made for, the record removed.
Outcome<Done> undoExchange(Services& services, int recordIid);

// Grid columns of the exchange window, after the "序号" row numbers.
QList<GridColumn> exchangeGoodsColumns();
QList<GridColumn> pendingExchangeColumns();
