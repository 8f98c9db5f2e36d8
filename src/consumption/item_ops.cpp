/*
 * This code builds and edits the scratch list of item lines in `fy_xhmxlsb` for a counter sale or
 * reversal. It searches the catalogue `fy_spmcszb`, turns a chosen entry and quantity into a
 * priced line, reprices or deletes lines, and totals them. Every write runs inside editScratch.
 * Quantities are checked by parseQuantity, and the discount comes from the member's level factors
 * through lineDiscount. Reversal lines store their cost as a negative amount. Only sale lines can
 * take a reminder date from `fy_spxhhtsb`.
 */
#include "consumption/item_ops.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

#include "core/money.h"
#include "core/operation.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/texts.h"

namespace {

// Lines whose goods have no reminder interval come due far in the future, so the reminder list
// never shows them.
constexpr int kNoReminderDays = 720;

// A quantity is a count above 0 with at most three decimals (0.5 of a cream, 1.25 hours) and
// at most kMaxQuantity, so that no line amount leaves what money fields can hold.
constexpr double kMaxQuantity = 100000;

// Checks run in this order: an empty text counts as 1, then the plain-number pattern, then three
// decimals, then above 0, then the maximum. The pattern accepts "3", "3." and ".5" and rejects
// exponents and group separators. "-2" passes the pattern but fails the check for above 0.
// "1.2345" fails the decimals check. "100000" is accepted and "100000.5" is refused.
std::optional<double> parseQuantity(const QString& text, QString* refusal) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 1.0;
    static const QRegularExpression plain(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    double q = 0;
    if (!plain.match(t).hasMatch() || !parseNumber(t, &q)) {
        *refusal = tr("消费数量不是有效的数字：%1").arg(t);
        return std::nullopt;
    }
    if (roundToPlaces(q, 3) != q) {
        *refusal = tr("消费数量最多只能有三位小数：%1").arg(t);
        return std::nullopt;
    }
    if (q <= 0) {
        *refusal = tr("消费数量必须大于0！");
        return std::nullopt;
    }
    if (q > kMaxQuantity) {
        *refusal = tr("消费数量不能超过%1！").arg(shortestText(kMaxQuantity));
        return std::nullopt;
    }
    return q;
}

QString noDiscountRefusal() {
    return tr("产品折扣不能为空！");
}

} // namespace

// The leading "%" lets spmc or pyzjh match from any position, and the escape clause treats a
// backslash as the escape character. The code spbh must equal the text exactly. Rows come in iid
// order.
Outcome<QList<Row>> searchGoods(Database& db, const QString& text) {
    const QString contains = "%" + likePrefix(text);
    return readList(
        db,
        "select * from fy_spmcszb where spmc like :spmc escape '\\' or pyzjh like :pyzjh escape '\\' "
        "or spbh= :spbh order by iid ",
        {{":spmc", contains}, {":pyzjh", contains}, {":spbh", text}});
}

Outcome<std::optional<Row>> goodsByName(Database& db, const QString& spmc) {
    try {
        // A database error becomes a refusal captioned "错误" rather than an exception.
        return db.row("select * from fy_spmcszb where spmc= :spmc order by iid ", {{":spmc", spmc}});
    } catch (const DbError& e) {
        return Outcome<std::optional<Row>>::refuse(e.message(), {}, tr("错误"));
    }
}

// Goods in "产品类" take the product factor, which may be empty, and the caller refuses an empty one.
// Every other category takes the service factor, and a missing service factor counts as 1.0,
// meaning no discount.
std::optional<double> lineDiscount(const QString& category, const LevelFactors& factors) {
    if (category == QStringLiteral("产品类")) return factors.product;
    return factors.service.value_or(1.0);
}

// The quantity and discount are checked before any write. The line stores zhdj as discount × price
// and hjje as zhdj × quantity. For example, price 185.5, discount 0.95 and quantity 2 give zhdj
// 176.225 and hjje 352.45. The cost cbje is jhdj × quantity, negated for a reversal.
Outcome<Done> addLine(Services& services, const ItemMember& m, const Row& goods, const QString& quantity,
                      LineKind kind) {
    QString refusal;
    const std::optional<double> q = parseQuantity(quantity, &refusal);
    if (!q) return Outcome<Done>::refuse(refusal, "quantity");
    const std::optional<double> d = lineDiscount(goods.value("sslb").toString(), m.factors);
    if (!d) return Outcome<Done>::refuse(noDiscountRefusal());
    const double price = goods.value("xsdj").toDouble();
    const double cost = goods.value("jhdj").toDouble() * *q;
    const QString spmc = goods.value("spmc").toString();
    const QDateTime now = services.clock.now();
    const QDate today = now.date();
    Database& db = services.db;
    return editScratch<Done>(db, [&]() -> Outcome<Done> {
        // By default the line is due 720 days out and marked "否". A sale line whose goods have a
        // tsjg interval is due that many days (rounded) from today and marked "是". Reversal lines
        // never read an interval.
        QDate due = today.addDays(kNoReminderDays);
        QString reminded = QStringLiteral("否");
        if (kind == LineKind::Sale) {
            const QVariant days =
                db.scalar("select tsjg from fy_spxhhtsb where spmc= :spmc order by iid ", {{":spmc", spmc}});
            if (!days.isNull()) {
                due = today.addDays(qRound(days.toDouble()));
                reminded = QStringLiteral("是");
            }
        }
        // The voucher number, payment method and employee start empty, and commission starts as
        // zero with "无提成". setServingEmployee later writes ygxm on every line.
        db.exec(
            "insert into fy_xhmxlsb(pzhm,fykh,fyxm,spmc,pyzjh,sslb,spbh,dj,zzl,sl,zhdj,hjje,cbje,fkfs,ygxm,"
            "ygtcfs,ygtcbl,ygtcje,xhcs,drq,sj,tsrq,sftsjl,sfcl,czy,cphm,ppxh,yhfs,fydj) values(:pzhm,:fykh,"
            ":fyxm,:spmc,:pyzjh,:sslb,:spbh,:dj,:zzl,:sl,:zhdj,:hjje,:cbje,:fkfs,:ygxm,:ygtcfs,0,0,0,:drq,:"
            "sj,"
            ":tsrq,:sftsjl,:sfcl,:czy,:cphm,:ppxh,:yhfs,:fydj)",
            {{":pzhm", QString("")},
             {":fykh", m.fykh},
             {":fyxm", m.fyxm},
             {":spmc", spmc},
             {":pyzjh", goods.value("pyzjh").toString()},
             {":sslb", goods.value("sslb").toString()},
             {":spbh", goods.value("spbh").toString()},
             {":dj", price},
             {":zzl", *d},
             {":sl", *q},
             {":zhdj", *d * price},
             {":hjje", *d * price * *q},
             {":cbje", kind == LineKind::Reversal ? -cost : cost},
             {":fkfs", QString("")},
             {":ygxm", QString("")},
             {":ygtcfs", QStringLiteral("无提成")},
             {":drq", today},
             {":sj", now},
             {":tsrq", due},
             {":sftsjl", reminded},
             {":sfcl", QStringLiteral("否")},
             {":czy", services.session.operatorCode},
             {":cphm", m.cphm},
             {":ppxh", m.ppxh},
             {":yhfs", m.yhfs},
             {":fydj", m.fydj}});
        return Done{};
    });
}

Outcome<Done> changeLine(Services& services, const ItemMember& m, const LineChange& change, LineKind kind) {
    // An empty price is refused on the price field before parsing, and an unparseable one gets the
    // money refusal.
    if (change.price.trimmed().isEmpty()) return Outcome<Done>::refuse(tr("修改消费单价不能为空"), "price");
    const std::optional<double> p = parseMoney(change.price);
    if (!p) return Outcome<Done>::refuse(moneyRefusal(tr("修改消费单价"), change.price.trimmed()), "price");
    QString refusal;
    const std::optional<double> q = parseQuantity(change.quantity, &refusal);
    if (!q) return Outcome<Done>::refuse(refusal, "quantity");
    Database& db = services.db;
    return editScratch<Done>(db, [&]() -> Outcome<Done> {
        const auto line = db.row("select * from fy_xhmxlsb where iid= :iid ", {{":iid", change.iid}});
        // A line that no longer exists is left alone and still counts as done.
        if (!line) return Done{};
        const auto goods = db.row("select * from fy_spmcszb where spmc= :spmc order by iid ",
                                  {{":spmc", line->value("spmc")}});
        // The category comes from the catalogue entry if it still exists, otherwise from the line
        // itself.
        const QString category = goods ? goods->value("sslb").toString() : line->value("sslb").toString();
        const std::optional<double> d = lineDiscount(category, m.factors);
        if (!d) return Outcome<Done>::refuse(noDiscountRefusal());
        // Cost follows the quantity; a line whose goods left the catalogue keeps its unit cost.
        double unitCost = 0;
        if (goods) {
            unitCost = goods->value("jhdj").toDouble();
        } else {
            const double oldQuantity = line->value("sl").toDouble();
            // The absolute value recovers a positive unit cost from a reversal's negative cbje.
            // For example, cbje -60 with sl 3 gives 20. A new quantity of 2 then stores -40 on a
            // reversal line.
            unitCost = oldQuantity != 0 ? std::abs(line->value("cbje").toDouble() / oldQuantity) : 0;
        }
        const double cost = unitCost * *q;
        db.exec("update fy_xhmxlsb set sl= :sl,hjje= :hjje,dj= :dj,zhdj= :zhdj,cbje= :cbje where iid= :iid ",
                {{":sl", *q},
                 {":hjje", *q * *d * *p},
                 {":dj", *p},
                 {":zhdj", *p * *d},
                 {":cbje", kind == LineKind::Reversal ? -cost : cost},
                 {":iid", change.iid}});
        return Done{};
    });
}

// Deleting an iid that is not there changes no row and still counts as done.
Outcome<Done> deleteLine(Database& db, qlonglong iid) {
    return editScratch<Done>(db, [&]() -> Outcome<Done> {
        db.exec("delete from fy_xhmxlsb where iid= :iid ", {{":iid", iid}});
        return Done{};
    });
}

double dueOfLines(const QVariant& sum) {
    // Line amounts keep every decimal the discount gives (185.5 × 0.95 = 176.225); what is
    // charged is their sum to the cent.
    return roundToPlaces(sum.toDouble(), 2);
}

// Sums hjje over every scratch line. With no lines the sum is null, which converts to 0.
double linesDue(Database& db) {
    return dueOfLines(db.scalar("select sum(hjje) as expr1001 from fy_xhmxlsb "));
}

Outcome<QList<Row>> itemLines(Database& db) {
    return readList(db, "select * from fy_xhmxlsb order by iid ");
}

Outcome<double> itemTotal(Database& db) {
    try {
        // A DbError from the query becomes a refusal captioned "错误".
        return linesDue(db);
    } catch (const DbError& e) {
        return Outcome<double>::refuse(e.message(), {}, tr("错误"));
    }
}

Outcome<Done> setServingEmployee(Database& db, const QString& ygxm) {
    return editScratch<Done>(db, [&]() -> Outcome<Done> {
        // Has no where clause, so every line in the scratch table gets the same employee.
        db.exec("update fy_xhmxlsb set ygxm= :ygxm ", {{":ygxm", ygxm}});
        return Done{};
    });
}

QList<GridColumn> itemLineColumns() {
    return {{"spbh", tr("商品编码")}, {"spmc", tr("商品名称")}, {"dj", tr("单价")},  {"zzl", tr("打折率")},
            {"sl", tr("数量")},       {"zhdj", tr("折后单价")}, {"hjje", tr("金额")}};
}

QList<GridColumn> goodsPickerColumns() {
    return {{"spmc", tr("商品名称")},
            {"spdw", tr("单位")},
            {"xsdj", tr("单价")},
            {"spsl", tr("数量")},
            {"sslb", tr("类别")}};
}
