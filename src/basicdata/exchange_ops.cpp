/*
 * Reads, saves and deletes exchange goods in fy_dhspszb, with the name acting as the key. Saving
 * checks the s_spsz grant, then that name, code, stock and points are all filled in, then reads
 * stock and points as numbers. Only after all of that does it write inside writeAll, updating the
 * row with that name or inserting a new one. Deleting checks the same grant.
 */
#include "basicdata/exchange_ops.h"

#include "core/grants.h"
#include "core/money.h"

using namespace basicdata;

Outcome<QList<Row>> exchangeGoodsRows(Database& db) {
    return readList(db, "select * from fy_dhspszb order by iid ");
}

ExchangeGoodsRequest exchangeGoodsForEdit(const Row& r) {
    // Stored stock and points become text again through shortestText for the form fields.
    return {r.value("spmc").toString(), shortestText(r.value("kcsl").toDouble()),
            shortestText(r.value("dhjf").toDouble()), r.value("pyzjh").toString(),
            r.value("spbh").toString()};
}

Outcome<Saved> saveExchangeGoods(Services& services, const ExchangeGoodsRequest& r) {
    if (auto refused = refusalWithoutGrant(services.session, "s_spsz")) return *refused;
    Database& db = services.db;
    if (blank(r.spmc)) return Outcome<Saved>::refuse(tr("商品名称不能为空！"), "spmc");
    if (blank(r.spbh)) return Outcome<Saved>::refuse(tr("商品编码不能为空！"), "spmc");
    if (blank(r.kcsl)) return Outcome<Saved>::refuse(tr("库存数量不能为空！"), "kcsl");
    if (blank(r.dhjf)) return Outcome<Saved>::refuse(tr("兑换积分不能为空！"), "dhjf");
    double kcsl = 0, dhjf = 0;
    // A refusal from readNumber is returned as it is, and nothing is written.
    if (auto bad = readNumber(r.kcsl, tr("库存数量"), "kcsl", &kcsl)) return *bad;
    if (auto bad = readNumber(r.dhjf, tr("兑换积分"), "dhjf", &dhjf)) return *bad;
    // One parameter set serves both the update and the insert.
    const Params p{
        {":spmc", r.spmc}, {":kcsl", kcsl}, {":dhjf", dhjf}, {":pyzjh", r.pyzjh}, {":spbh", r.spbh}};
    return writeAll<Saved>(db, [&]() -> Outcome<Saved> {
        if (db.scalar("select count(*) as expr1001 from fy_dhspszb where spmc= :spmc ", {{":spmc", r.spmc}})
                .toInt() > 0) {
            // The stock is replaced by the typed value, not added to the stored one.
            db.exec(
                "update fy_dhspszb set kcsl= :kcsl,dhjf= :dhjf,pyzjh= :pyzjh,spbh= :spbh where spmc= :spmc ",
                p);
            return Saved{true, tr("修改成功")};
        }
        db.exec("insert into fy_dhspszb(spmc,kcsl,dhjf,pyzjh,spbh) values(:spmc,:kcsl,:dhjf,:pyzjh,:spbh)",
                p);
        // An insert carries no message, so no prompt is shown for it.
        return Saved{false, {}};
    });
}

Outcome<Done> deleteExchangeGoods(Services& services, const QString& spmc) {
    if (auto refused = refusalWithoutGrant(services.session, "s_spsz")) return *refused;
    Database& db = services.db;
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        db.exec("delete from fy_dhspszb where spmc= :spmc ", {{":spmc", spmc}});
        return Done{};
    });
}
