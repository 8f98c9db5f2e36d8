/*
 * Database reads and writes for goods categories and goods items. Each write first checks the
 * "s_spsz" grant, then validates its input, then runs its statements inside writeAll, which
 * returns the lambda's outcome. Saving a goods item is keyed by its name, while deleting one is
 * keyed by its iid.
 */
#include "basicdata/goods_ops.h"

#include "basicdata/employee_ops.h"
#include "basicdata/package_ops.h"
#include "core/grants.h"
#include "core/money.h"
#include "platform/pinyin.h"

using namespace basicdata;

// goodsRows compares the category filter with this text; a match means no category condition.
QString allCategoriesText() {
    return tr("所有");
}

Outcome<QList<Row>> categoryRows(Database& db) {
    return readList(db, "select * from fy_splbszb order by iid ");
}

Outcome<QStringList> categoryNames(Database& db) {
    return readTexts(db, "select lbmc from fy_splbszb order by iid ", "lbmc");
}

Outcome<Saved> addCategory(Services& services, const QString& lbmc) {
    if (auto refused = refusalWithoutGrant(services.session, "s_spsz")) return *refused;
    Database& db = services.db;
    if (blank(lbmc)) return Outcome<Saved>::refuse(tr("类别名称不能为空！"), "lbmc");
    return writeAll<Saved>(db, [&]() -> Outcome<Saved> {
        // The duplicate check runs in the same writeAll call as the insert.
        if (db.scalar("select count(*) as expr1001 from fy_splbszb where lbmc= :lbmc ", {{":lbmc", lbmc}})
                .toInt() > 0)
            return Outcome<Saved>::refuse(tr("存在相同记录！"), "lbmc");
        db.exec("insert into fy_splbszb(lbmc) values(:lbmc)", {{":lbmc", lbmc}});
        return Saved{false, {}};
    });
}

Outcome<Done> checkCategoryDeletable(const QString& lbmc) {
    // Only the service category is refused. The window calls this before asking, and
    // deleteCategory checks it again.
    if (lbmc == serviceCategory()) return Outcome<Done>::refuse(tr("服务类系统默认的类型，不能删除！"));
    return Done{};
}

Outcome<Done> deleteCategory(Services& services, const QString& lbmc) {
    if (auto refused = refusalWithoutGrant(services.session, "s_spsz")) return *refused;
    Database& db = services.db;
    if (auto guard = checkCategoryDeletable(lbmc); !guard.ok()) return guard;
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        db.exec("delete from fy_splbszb where lbmc= :lbmc ", {{":lbmc", lbmc}});
        return Done{};
    });
}

Outcome<QList<Row>> goodsRows(Database& db, const GoodsQuery& q) {
    // All and ByName ignore the category and search text.
    if (q.mode == GoodsQuery::All) return readList(db, "select * from fy_spmcszb order by iid");
    if (q.mode == GoodsQuery::ByName) return readList(db, "select * from fy_spmcszb order by spmc");
    // Example: category "所有" with empty search lists every item by iid; any other category with
    // search "ab" keeps that category's items whose pinyin code or name starts with "ab".
    const bool all = q.category == allCategoriesText();
    if (q.search.isEmpty()) {
        if (all) return readList(db, "select * from fy_spmcszb order by iid");
        return readList(db, "select * from fy_spmcszb where sslb= :sslb order by iid",
                        {{":sslb", q.category}});
    }
    // Both prefixes come from likePrefix and are matched with the backslash as the LIKE escape
    // character.
    const Params prefix{{":pyzjh", likePrefix(q.search)}, {":spmc", likePrefix(q.search)}};
    if (all)
        return readList(
            db,
            "select * from fy_spmcszb where pyzjh like :pyzjh escape '\\' or spmc like :spmc escape '\\' "
            "order by iid",
            prefix);
    // The filtered case copies the prefix parameters and adds the category.
    Params p = prefix;
    p.insert(":sslb", q.category);
    return readList(db,
                    "select * from fy_spmcszb where (sslb= :sslb) and "
                    "(pyzjh like :pyzjh escape '\\' or spmc like :spmc escape '\\') order by iid",
                    p);
}

GoodsRequest goodsForEdit(const Row& r) {
    // Prices and stock are turned back into text for the line edits; a null column reads as 0.
    const auto number = [&](const char* f) { return shortestText(r.value(f).toDouble()); };
    return {r.value("sslb").toString(),
            r.value("spmc").toString(),
            r.value("spdw").toString(),
            number("xsdj"),
            number("spsl"),
            number("jhdj"),
            r.value("sfcykc").toString(),
            r.value("bzsm").toString(),
            r.value("spbh").toString(),
            r.value("tcfs").toString()};
}

Outcome<Saved> saveGoods(Services& services, const GoodsRequest& r) {
    if (auto refused = refusalWithoutGrant(services.session, "s_spsz")) return *refused;
    Database& db = services.db;
    if (blank(r.sslb)) return Outcome<Saved>::refuse(tr("所属类别不能为空！"));
    if (blank(r.spbh)) return Outcome<Saved>::refuse(tr("商品编码不能为空！"));
    if (blank(r.spmc)) return Outcome<Saved>::refuse(tr("商品名称不能为空！"));
    if (blank(r.spdw)) return Outcome<Saved>::refuse(tr("商品单位不能为空！"));
    // Services may leave prices and stock empty.
    const QString stockText = blank(r.spsl) ? QStringLiteral("1") : r.spsl;
    const QString saleText = blank(r.xsdj) ? QStringLiteral("0") : r.xsdj;
    const QString costText = blank(r.jhdj) ? QStringLiteral("0") : r.jhdj;
    // Refusals come in a fixed order: category, code, name, unit, stock flag, then sale price,
    // cost and stock as numbers; the first failure is returned.
    if (blank(r.sfcykc)) return Outcome<Saved>::refuse(tr("是否参与库存不能为空！"), "sfcykc");
    if (r.sfcykc != QStringLiteral("是") && r.sfcykc != QStringLiteral("否"))
        return Outcome<Saved>::refuse(tr("是否参与库存只能填写“是”、“否”！"), "sfcykc");
    double xsdj = 0, spsl = 0, jhdj = 0;
    // readNumber gives a refusal naming the field when the text is not a number.
    if (auto bad = readNumber(saleText, tr("预售单价"), "xsdj", &xsdj)) return *bad;
    if (auto bad = readNumber(costText, tr("进货单价"), "jhdj", &jhdj)) return *bad;
    if (auto bad = readNumber(stockText, tr("库存数量"), "spsl", &spsl)) return *bad;

    // The commission group is not offered: every save stores the value 0 under the mode shown.
    const Params p{{":sslb", r.sslb}, {":spdw", r.spdw},     {":xsdj", xsdj},
                   {":jhdj", jhdj},   {":spsl", spsl},       {":tcfs", r.tcfs},
                   {":tcl", 0.0},     {":tcje", 0.0},        {":sfcyjf", QStringLiteral("是")},
                   {":bzsm", r.bzsm}, {":sfcykc", r.sfcykc}, {":spbh", r.spbh},
                   {":spmc", r.spmc}};
    // Only an insert sets the pinyin code and zzdz, so an update leaves the stored pinyin code as
    // it was.
    Params insert = p;
    insert.insert(":pyzjh", pinyinInitials(r.spmc));
    insert.insert(":zzdz", 0.0);
    // Declared outside the lambda so the error handler can tell a failed update from a failed
    // insert.
    bool exists = false;
    return writeAll<Saved>(
        db,
        [&]() -> Outcome<Saved> {
            // The name alone decides update or insert: editing an item and changing its name
            // inserts a new row and leaves the old one.
            exists = db.scalar("select count(*) as expr1001 from fy_spmcszb where spmc= :spmc ",
                               {{":spmc", r.spmc}})
                         .toInt() > 0;
            if (exists) {
                db.exec(
                    "update fy_spmcszb set sslb= :sslb,spdw= :spdw,xsdj= :xsdj,jhdj= :jhdj,spsl= :spsl,tcfs= "
                    ":tcfs,"
                    "tcl= :tcl,tcje= :tcje,sfcyjf= :sfcyjf,bzsm= :bzsm,sfcykc= :sfcykc,spbh= :spbh "
                    " where spmc= :spmc ",
                    p);
                return Saved{true, tr("修改保存成功！")};
            }
            db.exec(
                "insert into "
                "fy_spmcszb(sslb,spmc,pyzjh,spdw,xsdj,jhdj,spsl,zzdz,tcfs,tcl,tcje,sfcyjf,bzsm,sfcykc,spbh) "
                "values(:sslb,:spmc,:pyzjh,:spdw,:xsdj,:jhdj,:spsl,:zzdz,:tcfs,:tcl,:tcje,:sfcyjf,:bzsm,:"
                "sfcykc,:spbh)",
                insert);
            return Saved{false, {}};
        },
        [&](const DbError&) {
            // A database error becomes a refusal with no field to focus.
            return Refusal{exists ? tr("数据修改失败！") : tr("数据保存失败！"), {}, {}};
        });
}

// Each table naming the item adds its label; a read error keeps the labels found so far and still
// asks.
QString deleteGoodsQuestion(Database& db, const QString& spmc) {
    QStringList users;
    try {
        const Params p{{":spmc", spmc}};
        if (db.exists("select 1 from fy_xhmxb where spmc= :spmc", p)) users << tr("消费记录");
        if (db.exists("select 1 from fy_csxhxmb_bak where fwmc= :spmc", p)) users << tr("会员次数项目");
        if (db.exists("select 1 from fy_tcb where fwxm= :spmc", p)) users << tr("套餐");
    } catch (const DbError&) {
        // The plain question still lets the operator decide.
    }
    // Example: an item named in consumption lines and packages gets "此商品仍被消费记录、套餐使用…" before the
    // plain question.
    if (users.isEmpty()) return deleteRowQuestion();
    return tr("此商品仍被") + users.join(tr("、")) + tr("使用，删除后这些记录将找不到该商品。\n") +
           deleteRowQuestion();
}

Outcome<Done> deleteGoods(Services& services, const QVariant& iid, const QString& spmc) {
    if (auto refused = refusalWithoutGrant(services.session, "s_spsz")) return *refused;
    Database& db = services.db;
    return writeAll<Done>(db, [&]() -> Outcome<Done> {
        // The reminder interval is keyed by name, so it is removed only when no other item row
        // still has that name.
        db.exec("delete from fy_spmcszb where iid= :iid ", {{":iid", iid}});
        if (!db.exists("select 1 from fy_spmcszb where spmc= :spmc", {{":spmc", spmc}}))
            db.exec("delete from fy_spxhhtsb where spmc= :spmc ", {{":spmc", spmc}});
        return Done{};
    });
}
