/*
 * Covers categories, goods and stock movements. It tests first the operations on their own, which
 * validate the request's text fields and write the goods and movement tables. It then tests the
 * goods window, whose grid, filter and search box reload after each dialog returns. Dialogs and
 * prompts are answered through the TestWorld's hooks, so each window test scripts the dialog's
 * fields before calling the window's action. Worlds built with true start with twelve goods in two
 * categories.
 */
#include "basicdata/category_dialog.h"
#include "basicdata/goods_dialog.h"
#include "basicdata/goods_ops.h"
#include "basicdata/goods_window.h"
#include "basicdata/stock_dialog.h"
#include "basicdata/stock_ops.h"

#include "support/test_world.h"

#include <QComboBox>
#include <QLineEdit>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// Returns an empty Row when no goods row has that name, so a test can read a deleted item without
// a check.
Row goodsRow(TestWorld& w, const QString& name) {
    return w.db.row("select * from fy_spmcszb where spmc= :n", {{":n", name}}).value_or(Row());
}
QStringList names(const QList<Row>& rows) {
    QStringList out;
    for (const Row& r : rows)
        out << r.value("spmc").toString();
    return out;
}
// A valid request in 产品类 with the stock flag 是 and code C9; the empty fields let the save fill in
// its defaults.
GoodsRequest item(const QString& name) {
    return {"产品类", name, "瓶", "", "", "", "是", "", "C9", ""};
}
} // namespace

TEST(CategoryOps, AddAndDelete) {
    TestWorld w(true);
    EXPECT_EQ(addCategory(w.services, "").message(), "类别名称不能为空！");
    ASSERT_TRUE(addCategory(w.services, "套装类").ok());
    EXPECT_EQ(addCategory(w.services, "套装类").message(), "存在相同记录！");
    EXPECT_EQ(categoryNames(w.db).value(), (QStringList{"服务类", "产品类", "套装类"}));
    // The first category is built in and refused; deleting 产品类 does not touch the goods filed
    // under it.
    EXPECT_EQ(deleteCategory(w.services, "服务类").message(), "服务类系统默认的类型，不能删除！");
    ASSERT_TRUE(deleteCategory(w.services, "产品类").ok());
    EXPECT_EQ(categoryNames(w.db).value(), (QStringList{"服务类", "套装类"}));
    EXPECT_EQ(w.count("fy_spmcszb", "sslb='产品类'"), 6); // items keep their category
}

TEST(GoodsOps, SaveRefusals) {
    TestWorld w;
    struct Case {
        GoodsRequest request;
        QString message;
    };
    // Each case breaks one field of an otherwise valid request, so the message pins which check
    // refused it; a blank-only code counts as empty.
    auto with = [](auto change) {
        GoodsRequest r = item("面霜");
        change(r);
        return r;
    };
    const QList<Case> cases = {
        {with([](GoodsRequest& r) { r.sslb = ""; }), "所属类别不能为空！"},
        {with([](GoodsRequest& r) { r.spbh = " "; }), "商品编码不能为空！"},
        {with([](GoodsRequest& r) { r.spmc = ""; }), "商品名称不能为空！"},
        {with([](GoodsRequest& r) { r.spdw = ""; }), "商品单位不能为空！"},
        {with([](GoodsRequest& r) { r.sfcykc = ""; }), "是否参与库存不能为空！"},
        {with([](GoodsRequest& r) { r.sfcykc = "有"; }), "是否参与库存只能填写“是”、“否”！"},
        {with([](GoodsRequest& r) { r.xsdj = "1.2.3"; }), "预售单价不是有效的数字！"},
        {with([](GoodsRequest& r) { r.jhdj = ".."; }), "进货单价不是有效的数字！"},
        {with([](GoodsRequest& r) { r.spsl = "3.3.3"; }), "库存数量不是有效的数字！"},
    };
    for (const Case& c : cases) {
        const auto out = saveGoods(w.services, c.request);
        ASSERT_FALSE(out.ok()) << c.message.toStdString();
        EXPECT_EQ(out.message(), c.message);
    }
    EXPECT_EQ(w.count("fy_spmcszb"), 0);
}

TEST(GoodsOps, InsertDefaultsAndUpdateByName) {
    TestWorld w;
    const auto added = saveGoods(w.services, item("保湿面霜"));
    ASSERT_TRUE(added.ok());
    EXPECT_FALSE(added->updated);
    Row r = goodsRow(w, "保湿面霜");
    // Numbers left empty are stored as 0 price and 0 cost but a stock of 1; the pinyin code comes
    // from the name.
    EXPECT_DOUBLE_EQ(r.value("xsdj").toDouble(), 0);
    EXPECT_DOUBLE_EQ(r.value("jhdj").toDouble(), 0);
    EXPECT_DOUBLE_EQ(r.value("spsl").toDouble(), 1);
    EXPECT_DOUBLE_EQ(r.value("zzdz").toDouble(), 0);
    EXPECT_EQ(r.value("pyzjh").toString(), "bsms");
    EXPECT_EQ(r.value("sfcyjf").toString(), "是");

    // Saving the same name again updates the existing row rather than adding one. Category,
    // prices, stock, flag, code and tcfs change, while pyzjh stays bsms.
    GoodsRequest change{"服务类", "保湿面霜", "次", "99", "4", "40", "否", "换新", "C10", "按比例提成"};
    const auto updated = saveGoods(w.services, change);
    ASSERT_TRUE(updated.ok());
    EXPECT_TRUE(updated->updated);
    EXPECT_EQ(updated->message, "修改保存成功！");
    EXPECT_EQ(w.count("fy_spmcszb"), 1);
    r = goodsRow(w, "保湿面霜");
    EXPECT_EQ(r.value("sslb").toString(), "服务类");
    EXPECT_DOUBLE_EQ(r.value("xsdj").toDouble(), 99);
    EXPECT_DOUBLE_EQ(r.value("spsl").toDouble(), 4);
    EXPECT_EQ(r.value("sfcykc").toString(), "否");
    EXPECT_EQ(r.value("spbh").toString(), "C10");
    EXPECT_EQ(r.value("tcfs").toString(), "按比例提成");
    EXPECT_DOUBLE_EQ(r.value("tcl").toDouble(), 0);
    EXPECT_EQ(r.value("pyzjh").toString(), "bsms");
}

TEST(GoodsOps, AFailingWriteIsReportedAndLeavesTheRow) {
    TestWorld w(true);
    // Both kinds of write are made to fail. The update reports 数据修改失败 and leaves the price at 68;
    // the insert reports 数据保存失败 and the twelve seeded rows stay twelve.
    w.refuseWrites("fy_spmcszb", "update", "locked");
    w.refuseWrites("fy_spmcszb", "insert", "locked");
    GoodsRequest change = goodsForEdit(goodsRow(w, "洗面奶"));
    change.xsdj = "1";
    EXPECT_EQ(saveGoods(w.services, change).message(), "数据修改失败！");
    EXPECT_DOUBLE_EQ(goodsRow(w, "洗面奶").value("xsdj").toDouble(), 68);
    EXPECT_EQ(saveGoods(w.services, item("新品")).message(), "数据保存失败！");
    EXPECT_EQ(w.count("fy_spmcszb"), 12);
}

TEST(GoodsOps, FilterSearchAndOrder) {
    TestWorld w(true);
    struct Case {
        GoodsQuery query;
        int count;
        QString first;
    };
    // The expected counts show how the query behaves. An empty category lists nothing and 所有 lists
    // everything. The search matches the pinyin code or name from its start: bsm finds two, while
    // ms finds none though bsms holds it. % and _ match nothing, so they are not wildcards. ByName
    // puts 保湿面霜 first where All starts at 面部护理.
    const QList<Case> cases = {
        {{GoodsQuery::All, "", ""}, 12, "面部护理"},
        {{GoodsQuery::ByName, "", ""}, 12, "保湿面霜"},
        {{GoodsQuery::Filtered, "所有", ""}, 12, "面部护理"},
        {{GoodsQuery::Filtered, "产品类", ""}, 6, "保湿面霜"},
        {{GoodsQuery::Filtered, "", ""}, 0, ""},
        {{GoodsQuery::Filtered, "所有", "bsm"}, 2, "保湿面霜"},
        {{GoodsQuery::Filtered, "所有", "bsms"}, 1, "保湿面霜"},
        {{GoodsQuery::Filtered, "所有", "精"}, 2, "精油按摩"},
        {{GoodsQuery::Filtered, "产品类", "精"}, 1, "精华液"},
        {{GoodsQuery::Filtered, "", "精"}, 0, ""},
        {{GoodsQuery::Filtered, "所有", "%"}, 0, ""},
        {{GoodsQuery::Filtered, "所有", "_"}, 0, ""},
        {{GoodsQuery::Filtered, "所有", "ms"}, 0, ""},
    };
    for (const Case& c : cases) {
        const QStringList found = names(goodsRows(w.db, c.query).value());
        EXPECT_EQ(found.size(), c.count)
            << c.query.category.toStdString() << "/" << c.query.search.toStdString();
        if (c.count) {
            EXPECT_EQ(found.first(), c.first);
        }
    }
}

TEST(GoodsOps, DeleteNamesWhatStillUsesTheItem) {
    TestWorld w(true);
    // The question names each kind of record that still uses the item. An unused item gets the
    // plain confirmation; after the two inserts, 面部护理 is used by consumption lines, count items
    // and packages, and 精油按摩 only by packages.
    EXPECT_EQ(deleteGoodsQuestion(w.db, "修眉"), "您确定要删除此条记录吗？");
    w.db.exec("insert into fy_xhmxb(pzhm,spmc) values('XH1','面部护理')");
    w.db.exec("insert into fy_csxhxmb_bak(fykh,fwmc,kycs) values('8001','面部护理',3)");
    EXPECT_EQ(deleteGoodsQuestion(w.db, "面部护理"), "此商品仍被消费记录、会员次数项目、套餐使用，删除后这些"
                                                     "记录将找不到该商品。\n您确定要删除此条记录吗？");
    EXPECT_EQ(deleteGoodsQuestion(w.db, "精油按摩"),
              "此商品仍被套餐使用，删除后这些记录将找不到该商品。\n您确定要删除此条记录吗？");

    const Row r = goodsRow(w, "面部护理");
    // Deleting by iid removes the goods row and its fy_spxhhtsb row, but leaves the consumption
    // line and the package row that name it.
    ASSERT_TRUE(deleteGoods(w.services, r.value("iid"), "面部护理").ok());
    EXPECT_EQ(w.count("fy_spmcszb", "spmc='面部护理'"), 0);
    EXPECT_EQ(w.count("fy_spxhhtsb", "spmc='面部护理'"), 0);
    EXPECT_EQ(w.count("fy_xhmxb"), 1);
    EXPECT_EQ(w.count("fy_tcb", "fwxm='面部护理'"), 1);
}

TEST(StockOps, StockInAndReturnMoveStockAndRecordMovements) {
    TestWorld w;
    w.db.exec("insert into fy_spmcszb(sslb,spmc,pyzjh,spdw,xsdj,jhdj,spsl,sfcykc,bzsm,spbh) "
              "values('产品类','面膜','mm','盒',30,12,3,'是','旧','M1')");
    struct Case {
        StockDirection direction;
        QString quantity;
        double stock, jhsl, jhje;
    };
    // The cases run in order on one item that starts at stock 3 with cost 12. In 5 gives 8 and an
    // amount of 5×12=60; return 2 gives 6 with −2 and −24; the zeros leave 6; return 7 gives −1,
    // so stock may go below zero.
    const QList<Case> cases = {
        {StockDirection::In, "5", 8, 5, 60},        {StockDirection::Return, "2", 6, -2, -24},
        {StockDirection::In, "0", 6, 0, 0},         {StockDirection::Return, "0", 6, 0, 0},
        {StockDirection::Return, "7", -1, -7, -84},
    };
    for (const Case& c : cases) {
        const auto out =
            bookStock(w.services, {c.direction, c.quantity, "第" + c.quantity + "批", goodsRow(w, "面膜")});
        ASSERT_TRUE(out.ok()) << out.message().toStdString();
        EXPECT_DOUBLE_EQ(out->jhsl, c.jhsl);
        // A return of 0 must record +0, not −0; signbit tells the two apart where equality cannot.
        EXPECT_EQ(std::signbit(out->jhsl), c.jhsl < 0);
        EXPECT_DOUBLE_EQ(goodsRow(w, "面膜").value("spsl").toDouble(), c.stock);
        // The newest movement row, by ctid on PostgreSQL and rowid on SQLite, is taken as the one
        // this case booked.
        const Row m = *w.db.row(
            QString("select * from fy_jhb order by %1 desc").arg(w.onPostgres() ? "ctid" : "rowid"));
        EXPECT_DOUBLE_EQ(m.value("jhsl").toDouble(), c.jhsl);
        EXPECT_DOUBLE_EQ(m.value("jhje").toDouble(), c.jhje);
        EXPECT_EQ(std::signbit(m.value("jhsl").toDouble()), c.jhsl < 0);
        EXPECT_EQ(std::signbit(m.value("jhje").toDouble()), c.jhje < 0);
        EXPECT_EQ(m.value("dw").toString(), "盒");
        EXPECT_DOUBLE_EQ(m.value("xsdj").toDouble(), 30);
        EXPECT_EQ(m.value("czy").toString(), "admin");
        EXPECT_EQ(dbDate(m.value("jhrq")), QDate(2024, 3, 5));
        EXPECT_EQ(m.value("pyzjh").toString(), "mm");
        EXPECT_EQ(m.value("spbh").toString(), "M1");
    }
    // Each booking writes its note to the item, so the last case's 第7批 remains.
    EXPECT_EQ(goodsRow(w, "面膜").value("bzsm").toString(), "第7批");
}

TEST(StockOps, RefusalsAndFailuresWriteNothing) {
    TestWorld w;
    w.db.exec("insert into fy_spmcszb(sslb,spmc,spdw,jhdj,spsl,spbh) values('产品类','面膜','盒',12,3,'M1')");
    const Row g = goodsRow(w, "面膜");
    EXPECT_EQ(bookStock(w.services, {StockDirection::In, "", "", g}).message(), "数量不能为空！");
    EXPECT_EQ(bookStock(w.services, {StockDirection::Return, "1.2.3", "", g}).message(),
              "退货数量不是有效的数字！");
    EXPECT_EQ(bookStock(w.services, {StockDirection::In, "-1", "", g}).message(), "数量不能为负数");
    // The movement insert fails: the stock update goes back with it.
    w.db.exec("drop table fy_jhb");
    // With fy_jhb dropped, the movement insert fails after the stock change; stock still at 3
    // shows both are undone together.
    EXPECT_FALSE(bookStock(w.services, {StockDirection::In, "5", "", g}).ok());
    EXPECT_DOUBLE_EQ(goodsRow(w, "面膜").value("spsl").toDouble(), 3);
}

TEST(GoodsWindow, ShowsFourGroupsFiltersAndSaves) {
    TestWorld w(true);
    TFormspsz form(w.services);
    EXPECT_EQ(form.windowTitle(), "商品信息设置");
    auto* goods = form.goods()->model();
    EXPECT_EQ(goods->headerData(0, Qt::Horizontal).toString(), "序号");
    EXPECT_EQ(goods->rowCount(), 12);
    // The seeded data gives two categories, two exchange goods and one reminder. The filter starts
    // blank yet shows all twelve, and holds three entries.
    EXPECT_EQ(form.categories()->count(), 2);
    EXPECT_EQ(form.exchangeGoods()->count(), 2);
    EXPECT_EQ(form.reminders()->count(), 1);
    EXPECT_TRUE(form.filter()->currentText().isEmpty());
    EXPECT_EQ(form.filter()->count(), 3);

    form.filter()->setCurrentText("产品类");
    EXPECT_EQ(goods->rowCount(), 6);
    // The search narrows within the chosen category: xm among 产品类 leaves one. showAllByName lists
    // all twelve again but keeps the search text.
    form.search()->setText("xm");
    EXPECT_EQ(goods->rowCount(), 1);
    form.showAllByName();
    EXPECT_EQ(goods->rowCount(), 12);
    EXPECT_EQ(form.search()->text(), "xm");
    form.filter()->setCurrentText("所有");
    form.search()->clear();

    // A new item: the dialog stays, keeps the code and stock flag, and the list grows.
    w.dialogs.answer = [&](QDialog& d) {
        auto& dialog = static_cast<TFormspmcsz&>(d);
        dialog.findChild<QComboBox*>("sslb")->setCurrentText("服务类");
        dialog.findChild<QLineEdit*>("spmc")->setText("头疗");
        dialog.findChild<QLineEdit*>("spdw")->setText("次");
        dialog.findChild<QLineEdit*>("spbh")->setText("FW009");
        dialog.save();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.findChild<QLineEdit*>("spmc")->text().isEmpty());
        EXPECT_EQ(dialog.findChild<QLineEdit*>("spbh")->text(), "FW009");
        return dialog.result();
    };
    form.addGoods();
    EXPECT_EQ(goods->rowCount(), 13);
    EXPECT_TRUE(w.prompt.shown.isEmpty());

    // Stock in through the window: the list comes back on the same item.
    ASSERT_TRUE(form.goods()->moveTo("spmc", "精华液"));
    w.dialogs.answer = [&](QDialog& d) {
        auto& dialog = static_cast<TFormspjth&>(d);
        EXPECT_EQ(dialog.quantityLabel(), "进货数量");
        // The dialog's label follows the direction; returning 4 leaves 精华液 at 6, with the grid
        // still on it.
        dialog.setDirection(StockDirection::Return);
        EXPECT_EQ(dialog.quantityLabel(), "退货数量");
        dialog.findChild<QLineEdit*>("sl")->setText("4");
        dialog.save();
        return dialog.result();
    };
    form.bookStock();
    EXPECT_EQ(form.goods()->current().value("spmc").toString(), "精华液");
    EXPECT_DOUBLE_EQ(form.goods()->current().value("spsl").toDouble(), 6);

    form.categories()->setCurrentIndex(0);
    // Index 0 is 服务类, the built-in category, so the refusal prompt shows and the list keeps both
    // entries.
    form.deleteCategory();
    EXPECT_EQ(w.prompt.last(), "服务类系统默认的类型，不能删除！");
    EXPECT_EQ(form.categories()->count(), 2);
}

TEST(GoodsWindow, ChangingAnItemClosesTheDialogAndReturnsToIt) {
    TestWorld w(true);
    TFormspsz form(w.services);
    ASSERT_TRUE(form.goods()->moveTo("spmc", "洗面奶"));
    // An existing item opens with its stored values. Saving a change accepts and closes the
    // dialog, unlike a new item, and the window prompts 修改保存成功 and selects the item again.
    w.dialogs.answer = [&](QDialog& d) {
        auto& dialog = static_cast<TFormspmcsz&>(d);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("xsdj")->text(), "68");
        EXPECT_EQ(dialog.findChild<QComboBox*>("sslb")->currentText(), "产品类");
        dialog.findChild<QLineEdit*>("xsdj")->setText("72");
        dialog.save();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return dialog.result();
    };
    form.changeGoods();
    EXPECT_EQ(w.prompt.last(), "修改保存成功！");
    EXPECT_EQ(form.goods()->current().value("spmc").toString(), "洗面奶");
    EXPECT_DOUBLE_EQ(goodsRow(w, "洗面奶").value("xsdj").toDouble(), 72);

    w.prompt.answers = {true};
    // With the prompt answered yes, the item goes and the grid drops from twelve to eleven.
    form.deleteGoods();
    EXPECT_EQ(w.count("fy_spmcszb", "spmc='洗面奶'"), 0);
    EXPECT_EQ(form.goods()->count(), 11);
}

TEST(GoodsWindow, ListsComeBackUnderTheFilterInUse) {
    TestWorld w(true);
    TFormspsz form(w.services);
    // 产品类 with xmn leaves one row; after a change the grid reloads under the same filter and
    // search and shows the new note.
    form.filter()->setCurrentText("产品类");
    form.search()->setText("xmn");
    ASSERT_EQ(form.goods()->count(), 1);
    w.dialogs.answer = [&](QDialog& d) {
        auto& dialog = static_cast<TFormspmcsz&>(d);
        dialog.findChild<QLineEdit*>("bzsm")->setText("热销");
        dialog.save();
        return dialog.result();
    };
    form.changeGoods();
    EXPECT_EQ(form.goods()->count(), 1);
    EXPECT_EQ(form.goods()->current().value("bzsm").toString(), "热销");

    // A new service does not match the product filter; the list stays as filtered.
    w.dialogs.answer = [&](QDialog& d) {
        auto& dialog = static_cast<TFormspmcsz&>(d);
        dialog.findChild<QComboBox*>("sslb")->setCurrentText("服务类");
        dialog.findChild<QLineEdit*>("spmc")->setText("洗面护理");
        dialog.findChild<QLineEdit*>("spdw")->setText("次");
        dialog.findChild<QLineEdit*>("spbh")->setText("FW010");
        dialog.save();
        return dialog.result();
    };
    form.addGoods();
    EXPECT_EQ(w.count("fy_spmcszb", "spmc='洗面护理'"), 1);
    // The new 服务类 item is stored but falls outside 产品类, so the grid still shows one. Switching to
    // 所有 gives all thirteen although xmn is still in the box.
    EXPECT_EQ(form.goods()->count(), 1);
    form.filter()->setCurrentText("所有");
    EXPECT_EQ(form.goods()->count(), 13);
    EXPECT_EQ(form.search()->text(), "xmn"); // a new filter lists its category alone
}
