/*
 * Books a stock movement for a goods row. It checks the s_spsz grant and requires a non-negative
 * number. It then adjusts spsl of the fy_spmcszb rows with the goods code and inserts one fy_jhb
 * line with the signed quantity and amount. Both statements run inside one writeAll call.
 */
#include "basicdata/stock_ops.h"

#include "core/grants.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/pinyin.h"

using namespace basicdata;

QString quantityCaption(StockDirection d) {
    return d == StockDirection::In ? tr("进货数量") : tr("退货数量");
}

Outcome<StockMovement> bookStock(Services& s, const StockRequest& r) {
    if (auto refused = refusalWithoutGrant(s.session, "s_spsz")) return *refused;
    if (blank(r.quantity)) return Outcome<StockMovement>::refuse(tr("数量不能为空！"), "sl");
    double quantity = 0;
    if (auto bad = readNumber(r.quantity, quantityCaption(r.direction), "sl", &quantity)) return *bad;
    // Zero passes and negatives are refused; the direction alone decides the sign.
    if (quantity < 0) return Outcome<StockMovement>::refuse(tr("数量不能为负数"), "sl");

    const Row& g = r.goods;
    const QString spmc = g.value("spmc").toString();
    const double price = g.value("jhdj").toDouble();
    // A return of 0 is recorded as 0, not as a negative zero that prints as "-0" elsewhere.
    const double signedQuantity = r.direction == StockDirection::In || quantity == 0 ? quantity : -quantity;
    const double amount = signedQuantity * price;
    // The check amount == 0 also catches the -0.0 produced by a negative quantity times a zero
    // price.
    const StockMovement movement{signedQuantity, amount == 0 ? 0.0 : amount};
    return writeAll<StockMovement>(s.db, [&]() -> Outcome<StockMovement> {
        // The stock update takes the unsigned quantity; the chosen statement adds or subtracts it.
        const Params stock{{":t0", quantity}, {":bzsm", r.note}, {":spbh", g.value("spbh")}};
        if (r.direction == StockDirection::In)
            s.db.exec("update fy_spmcszb set spsl=spsl+ :t0,bzsm= :bzsm where spbh= :spbh ", stock);
        else
            s.db.exec("update fy_spmcszb set spsl=spsl- :t0,bzsm= :bzsm where spbh= :spbh ", stock);
        s.db.exec("insert into fy_jhb(spmc,dw,jhdj,xsdj,jhsl,jhje,sslb,czy,bz,jhrq,pyzjh,spbh) "
                  "values(:spmc,:dw,:jhdj,:xsdj,:jhsl,:jhje,:sslb,:czy,:bz,:jhrq,:pyzjh,:spbh)",
                  {{":spmc", spmc},
                   {":dw", g.value("spdw")},
                   {":jhdj", price},
                   {":xsdj", g.value("xsdj").toDouble()},
                   {":jhsl", movement.jhsl},
                   {":jhje", movement.jhje},
                   {":sslb", g.value("sslb")},
                   {":czy", s.session.operatorCode},
                   {":bz", r.note},
                   {":jhrq", s.clock.today()},
                   {":pyzjh", pinyinInitials(spmc)},
                   {":spbh", g.value("spbh")}});
        return movement;
    });
}
