#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "consumption/counter_ops.h"
#include "core/rows_model.h"
#include "core/services.h"
#include "members/counter_member.h"
#include "platform/database.h"
#include "platform/outcome.h"

// The lines of the money consumption on screen, kept in the connection's own item list
// `fy_xhmxlsb` until the checkout settles them. Lines carry no voucher number: the checkout
// names all of them with the one number it takes.

// The member the lines are entered for, as the counter window handed him over, with his level's
// discount factors.
struct ItemMember : CounterMember {
    LevelFactors factors;
};

// A sale line, or a line of a reversal (its cost negative from the start, no reminder).
enum class LineKind { Sale, Reversal };

// Catalogue entries whose name or pinyin code contains the text, or whose code is the text.
Outcome<QList<Row>> searchGoods(Database& db, const QString& text);
// The catalogue entry of a name.
Outcome<std::optional<Row>> goodsByName(Database& db, const QString& spmc);

// The discount factor of an entry for the member: a product ("产品类") takes the product factor,
// anything else the service factor, an empty service factor counting as 1. Empty when a product
// meets an empty product factor.
std::optional<double> lineDiscount(const QString& category, const LevelFactors& factors);

// Adds one entry with the typed quantity (empty counts 1): a number above 0 with at most three
// decimals, at most 100000.
Outcome<Done> addLine(Services& services, const ItemMember& member, const Row& goods, const QString& quantity,
                      LineKind kind);

// "修改": the selected line gets the typed quantity and unit price; its discounted price, amount
// and cost follow. The discount factor is that of the line's category today; `zzl` stays.
struct LineChange {
    qlonglong iid = 0;
    QString quantity;
    QString price;
};
Outcome<Done> changeLine(Services& services, const ItemMember& member, const LineChange& change,
                         LineKind kind);

Outcome<Done> deleteLine(Database& db, qlonglong iid);

Outcome<QList<Row>> itemLines(Database& db);
// What the lines charge: the sum of their amounts rounded to the cent (the shop's one rounding
// rule); 0 for no lines. The lines themselves keep their amounts.
Outcome<double> itemTotal(Database& db);
// The same inside an operation's transaction (throws DbError).
double linesDue(Database& db);
// The same from the sum of the lines' amounts a statement read (null for no lines).
double dueOfLines(const QVariant& sum);
// Names the serving employee on every line.
Outcome<Done> setServingEmployee(Database& db, const QString& ygxm);

// Grid columns, after the "序号" row numbers.
QList<GridColumn> itemLineColumns();
QList<GridColumn> goodsPickerColumns();
