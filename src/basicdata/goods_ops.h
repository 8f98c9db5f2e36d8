#pragma once

#include <QStringList>

#include "basicdata/ops_support.h"

struct Services;

// Categories (fy_splbszb) and the goods and services catalogue (fy_spmcszb).

QString allCategoriesText(); // "所有" in the category filters

// Reads refuse with the database's message when the table cannot be read.
Outcome<QList<Row>> categoryRows(Database& db);
Outcome<QStringList> categoryNames(Database& db);
// Adds a category; an existing name is refused ("存在相同记录！").
Outcome<Saved> addCategory(Services& services, const QString& lbmc);
// "服务类" cannot go; checked before the question is asked.
Outcome<Done> checkCategoryDeletable(const QString& lbmc);
// Items of a deleted category keep it.
Outcome<Done> deleteCategory(Services& services, const QString& lbmc);

// Which goods list the window shows: every item in list order (on opening), every item by name
// ("刷新全部"), or the category filter with the search text (pinyin code or name prefix).
struct GoodsQuery {
    enum Mode { All, ByName, Filtered };
    Mode mode = All;
    QString category;
    QString search;
};
Outcome<QList<Row>> goodsRows(Database& db, const GoodsQuery& query);

// What the operator typed into "商品名称设置"; `tcfs` is the commission mode the row had.
struct GoodsRequest {
    QString sslb, spmc, spdw, xsdj, spsl, jhdj, sfcykc, bzsm, spbh, tcfs;
};
GoodsRequest goodsForEdit(const Row& row);
// Updates the item of that name ("修改保存成功！"; the pinyin code stays) or inserts a new one.
Outcome<Saved> saveGoods(Services& services, const GoodsRequest& request);

// The deletion question; it says so when consumption lines, members' count items or packages
// still name the item.
QString deleteGoodsQuestion(Database& db, const QString& spmc);
// Deletes the item and its reminder interval, which means nothing without it.
Outcome<Done> deleteGoods(Services& services, const QVariant& iid, const QString& spmc);
