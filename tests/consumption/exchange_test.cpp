/*
 * Tests the points-exchange operations and the counter windows built on them. Picks wait in a
 * pending table and are priced against the card's points. Saving then moves each pending row into
 * the permanent record table, takes the points from the card and the quantity from stock, and
 * deletes the pending rows. Undo reverses one record. ExchangeShop seeds a fixed card and goods
 * state, and its snapshot() is the yardstick for "nothing changed" after refusals and failures.
 * ExchangeCounter drives the counter window (TFormfykh) and answers the exchange dialog
 * (TFormdhsp) it opens with scripted steps.
 */
#include "consumption_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "consumption/consumption_install.h"
#include "consumption/consumption_window.h"
#include "consumption/exchange_ops.h"
#include "consumption/exchange_window.h"
#include "core/main_window.h"
#include "platform/password_hash.h"
#include "support/scripted_dialogs.h"

namespace {

// 8001 张三 with 100 points and 8002 李四 with 50; goods 小样 at 30 points with stock 5, and 发夹
// at 10 points with no stock under the same code, so that stock kept by code would go astray.
struct ExchangeShop {
    // The updates and inserts run in the constructor, so every test starts from the same points
    // and stock before any pick.
    ExchangeShop() {
        w.db.exec("update fy_khkhb set fyjf=100,fyzjf=300 where fykh='8001'");
        w.db.exec("update fy_khkhb set fyjf=50 where fykh='8002'");
        w.db.exec("insert into fy_dhspszb(spbh,spmc,pyzjh,dhjf,kcsl) values('DH003','小样','xy',30,5)");
        w.db.exec("insert into fy_dhspszb(spbh,spmc,pyzjh,dhjf,kcsl) values('DH003','发夹','fj',10,0)");
    }
    // Looks goods up by name rather than code, because both seeded goods share DH003 and a code
    // lookup would be ambiguous.
    int goods(const QString& spmc) {
        return w.scalar("select iid from fy_dhspszb where spmc= :s", {{":s", spmc}}).toInt();
    }
    double points(const QString& fykh) { return cardValue(w, fykh, "fyjf"); }
    double stock(const QString& spmc) {
        return w.scalar("select kcsl from fy_dhspszb where spmc= :s", {{":s", spmc}}).toDouble();
    }
    // Each call is one separate pick. Three picks of the same goods therefore test that the picks
    // merge into one pending row.
    void pick(const ExchangeMember& m, const QString& spmc, int times = 1) {
        for (int i = 0; i < times; ++i) {
            const auto picked = pickExchangeGoods(w.services, m, goods(spmc));
            // ASSERT inside a helper only stops this helper, not the calling test. The printed
            // message shows which refusal was hit.
            ASSERT_TRUE(picked.ok()) << picked.message().toStdString();
        }
    }
    // Everything an exchange may touch, to compare before and after.
    QString snapshot() {
        // Fields are joined with "," and rows with ";", and each table ends with "|". Equal
        // strings therefore mean equal rows in the same order across card points, stock, records
        // and pending picks.
        QString out;
        for (const char* sql : {"select fykh,fyjf,fyzjf from fy_khkhb order by fykh",
                                "select spmc,kcsl from fy_dhspszb order by iid",
                                "select fykh,spmc,dhsl,dhjf,xjf from fy_jfdhb order by iid",
                                "select fykh,spmc,dhsl,dhjf,xjf from fy_jfdhlsb order by iid"}) {
            for (const Row& r : w.db.rows(sql)) {
                for (const QVariant& v : r)
                    out += v.toString() + ",";
                out += ";";
            }
            out += "|";
        }
        return out;
    }

    TestWorld w{true};
    ExchangeMember zhang{"8001", "张三"};
    ExchangeMember li{"8002", "李四"};
};

} // namespace

// Three picks of 小样 at 30 points each come to 90. That leaves 100 − 90 = 10, shown both as xjf and
// as remainingPoints, while the card still reads 100 and stock stays 5 until the save.
TEST(PointsExchange, PicksWaitInThePendingListAndSaveMovesPointsAndStockOnce) {
    ExchangeShop s;
    s.pick(s.zhang, "小样", 3);
    const QList<Row> pending = pendingExchanges(s.w.db).value();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].value("dhsl").toDouble(), 3);
    EXPECT_EQ(pending[0].value("dhjf").toDouble(), 90);
    EXPECT_EQ(pending[0].value("xjf").toDouble(), 10);
    EXPECT_EQ(remainingPoints(s.w.db, "8001").value(), 10);
    EXPECT_EQ(s.points("8001"), 100);
    EXPECT_EQ(s.stock("小样"), 5);

    // A fourth pick would need 120 points against 100, so it is refused. 发夹 at exactly 10 points
    // is still accepted, which shows the limit test lets the remainder reach 0.
    const auto fourth = pickExchangeGoods(s.w.services, s.zhang, s.goods("小样"));
    EXPECT_EQ(fourth.message(), "该会员积分不够了，不能再对换产品！");
    s.pick(s.zhang, "发夹"); // exactly the 10 points left; no stock is allowed

    // The value is the number of records written, one per pending row (小样 and 发夹), not the number
    // of picks.
    const auto saved = saveExchanges(s.w.services, s.zhang);
    ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    EXPECT_EQ(saved.value(), 2);
    EXPECT_EQ(s.points("8001"), 0);
    // fyzjf stays 300: spending takes only from fyjf, so the running total of points is not
    // lowered by an exchange.
    EXPECT_EQ(cardValue(s.w, "8001", "fyzjf"), 300);
    EXPECT_EQ(s.stock("小样"), 2);
    // 发夹 began with stock 0 and one was taken, so stock goes negative instead of refusing. Keeping
    // stock by goods row means 小样's stock under the same code is not touched.
    EXPECT_EQ(s.stock("发夹"), -1);
    // An empty pending table after the save shows that the save deletes what it moved.
    EXPECT_EQ(s.w.count("fy_jfdhlsb"), 0);
    const QList<Row> records = exchangeHistory(s.w.db, "8001").value();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].value("spmc").toString(), "小样");
    EXPECT_EQ(records[0].value("spbh").toString(), "DH003");
    EXPECT_EQ(records[0].value("fyxm").toString(), "张三");
    EXPECT_EQ(records[0].value("dhsl").toDouble(), 3);
    EXPECT_EQ(records[0].value("dhjf").toDouble(), 90);
    EXPECT_EQ(records[0].value("xjf").toDouble(), 10);
    EXPECT_EQ(records[1].value("xjf").toDouble(), 0);
    // The record date is the test world's current date, and czy is the logged-in operator.
    EXPECT_EQ(dbDate(records[0].value("drq")), QDate(2024, 3, 5));
    EXPECT_EQ(records[0].value("czy").toString(), "admin");
    // The permanent list numbers its own rows.
    EXPECT_NE(records[0].value("iid"), records[1].value("iid"));
}

// Each record keeps the card's points after the latest pick of its goods; saving counts from the
// points the card has when it saves.
TEST(PointsExchange, RecordsKeepThePointsLeftOfTheirOwnPicks) {
    using Records = QList<std::pair<QString, double>>;
    // Each case lists its picks in order, the card's points just before the save, the expected
    // (goods, xjf) rows, and the card's points afterwards.
    struct Case {
        QStringList picks;
        double pointsAtSave;
        Records records; // goods and `xjf`, in the order first picked
        double cardAfter;
    };
    // With 化妆包 at 30 and 试用装面霜 at 50 from 200 points, the first case runs 170, 120, 90. 化妆包 keeps
    // 90, the points after its latest pick, and 试用装面霜 keeps 120. The last case raises the card to
    // 300 before the save, and every xjf moves up by the same 100.
    const Case cases[] = {
        {{"化妆包", "试用装面霜", "化妆包"}, 200, {{"化妆包", 90}, {"试用装面霜", 120}}, 90},
        {{"试用装面霜", "化妆包", "化妆包", "试用装面霜"}, 200, {{"试用装面霜", 40}, {"化妆包", 90}}, 40},
        {{"化妆包", "试用装面霜"}, 200, {{"化妆包", 170}, {"试用装面霜", 120}}, 120},
        // Another counter gave the card 100 points between the picks and the save.
        {{"化妆包", "试用装面霜", "化妆包"}, 300, {{"化妆包", 190}, {"试用装面霜", 220}}, 190},
    };
    // A fresh shop per case keeps the cases from leaking state into each other.
    for (const Case& c : cases) {
        // The trace names the pick order and the points at save, so a failure shows which case
        // broke.
        SCOPED_TRACE(c.picks.join(",").toStdString() + " " + std::to_string(c.pointsAtSave));
        ExchangeShop s;
        s.w.db.exec("update fy_dhspszb set dhjf=30 where spmc='化妆包'");
        s.w.db.exec("update fy_dhspszb set dhjf=50 where spmc='试用装面霜'");
        s.w.db.exec("update fy_khkhb set fyjf=200 where fykh='8001'");
        for (const QString& goods : c.picks)
            s.pick(s.zhang, goods);
        // Card points are changed behind the pending rows' back. That is why both the pending list
        // and the saved records are expected to show xjf counted from these points.
        s.w.db.exec("update fy_khkhb set fyjf= :p where fykh='8001'", {{":p", c.pointsAtSave}});
        Records pending;
        const QList<Row> pendingRows = pendingExchanges(s.w.db).value();
        for (const Row& r : pendingRows)
            pending << std::make_pair(r.value("spmc").toString(), r.value("xjf").toDouble());
        // The pending list already shows xjf counted from the card's current points, not from the
        // points at pick time.
        EXPECT_EQ(pending, c.records);

        ASSERT_TRUE(saveExchanges(s.w.services, s.zhang).ok());
        Records saved;
        const QList<Row> savedRows = exchangeHistory(s.w.db, "8001").value();
        for (const Row& r : savedRows)
            saved << std::make_pair(r.value("spmc").toString(), r.value("xjf").toDouble());
        EXPECT_EQ(saved, c.records);
        // The card ends at pointsAtSave minus the total points of all picks, for example 300 − 110
        // = 190 in the last case.
        EXPECT_EQ(s.points("8001"), c.cardAfter);
    }
}

// The snapshot is taken before any pick, so restoring it proves that picking, dropping and
// clearing leave no trace in the cards, stock or either record table.
TEST(PointsExchange, CancelAndDroppingAPickChangeNothing) {
    ExchangeShop s;
    const QString before = s.snapshot();
    s.pick(s.zhang, "小样", 2);
    s.pick(s.zhang, "发夹");
    const QList<Row> pending = pendingExchanges(s.w.db).value();
    ASSERT_EQ(pending.size(), 2);
    // pending[0] is 小样 ×2 (60 points). Dropping it leaves only 发夹's 10 points against 100, hence
    // 90 remaining.
    ASSERT_TRUE(dropPendingExchange(s.w.db, pending[0].value("iid").toInt()).ok());
    EXPECT_EQ(remainingPoints(s.w.db, "8001").value(), 90);
    ASSERT_TRUE(clearPendingExchanges(s.w.db).ok());
    EXPECT_EQ(s.snapshot(), before);
    // Saving nothing is nothing.
    EXPECT_EQ(saveExchanges(s.w.services, s.zhang).value(), 0);
    EXPECT_EQ(s.snapshot(), before);
}

// 李四 takes one 小样 (50 → 20) before 张三 takes two (100 → 40), so stock falls 5 → 2 and the two
// cards' records can be told apart.
TEST(PointsExchange, UndoGivesStockAndPointsBackToTheCardOfTheRecord) {
    ExchangeShop s;
    s.pick(s.li, "小样");
    ASSERT_TRUE(saveExchanges(s.w.services, s.li).ok());
    s.pick(s.zhang, "小样", 2);
    ASSERT_TRUE(saveExchanges(s.w.services, s.zhang).ok());
    EXPECT_EQ(s.points("8001"), 40);
    EXPECT_EQ(s.points("8002"), 20);
    EXPECT_EQ(s.stock("小样"), 2);

    const int record = exchangeHistory(s.w.db, "8001").value().first().value("iid").toInt();
    // The undo returns 60 points only to 8001, the record's own card, and 2 stock only to 小样's
    // row. 发夹, which shares the code DH003, stays at 0.
    ASSERT_TRUE(undoExchange(s.w.services, record).ok());
    EXPECT_EQ(s.points("8001"), 100);
    EXPECT_EQ(s.points("8002"), 20);
    EXPECT_EQ(s.stock("小样"), 4);
    EXPECT_EQ(s.stock("发夹"), 0);
    EXPECT_EQ(s.w.count("fy_jfdhb", "fykh='8001'"), 0);
    EXPECT_EQ(s.w.count("fy_jfdhb", "fykh='8002'"), 1);

    // Undone once only.
    const QString after = s.snapshot();
    // A second undo of the same record fails because the record is already gone, and it must
    // change nothing.
    EXPECT_FALSE(undoExchange(s.w.services, record).ok());
    EXPECT_EQ(s.snapshot(), after);
}

// Marking 8002 lost in fy_gsb is what makes its pick refuse. The snapshot is taken after that
// mark, so only the picks themselves are being checked.
TEST(PointsExchange, RefusalsLeaveEverythingAsItWas) {
    ExchangeShop s;
    s.w.db.exec("update fy_gsb set gsbz='是' where fykh='8002'");
    const QString before = s.snapshot();
    struct Case {
        ExchangeMember member;
        const char* goods;
        const char* message;
    };
    // The cases cover a 0-point walk-in card, a lost card, an unknown card, an empty card number,
    // and 8001's 100 points against 化妆包 as seeded. Each must give its own message and leave the
    // snapshot unchanged.
    const Case cases[] = {
        {{"0000", "无卡客户"}, "小样", "该会员积分不够了，不能再对换产品！"},
        {{"8002", "李四"}, "小样", "此会员已挂失,不能消费！"},
        {{"9999", "无名"}, "小样", "没有此会员卡！"},
        {{"", ""}, "小样", "会员卡号不能为空！"},
        {{"8001", "张三"}, "化妆包", "该会员积分不够了，不能再对换产品！"},
    };
    for (const Case& c : cases) {
        const auto picked = pickExchangeGoods(s.w.services, c.member, s.goods(c.goods));
        EXPECT_EQ(picked.message(), c.message) << c.member.fykh.toStdString();
        EXPECT_EQ(s.snapshot(), before) << c.member.fykh.toStdString();
    }
}

// The walk-in card has no points, and exchanges like any card what costs none.
TEST(PointsExchange, TheWalkInCardTakesGoodsWorthNoPoints) {
    // 赠品 costs 0 points with stock 3. That lets the walk-in card, which holds 0 points, pass the
    // points test while 发夹 at 10 does not.
    ExchangeShop s;
    s.w.db.exec("insert into fy_dhspszb(spbh,spmc,pyzjh,dhjf,kcsl) values('DH009','赠品','zp',0,3)");
    const ExchangeMember walkIn{"0000", "无卡客户"};
    ASSERT_EQ(s.points("0000"), 0);
    s.pick(walkIn, "赠品", 2);
    EXPECT_EQ(pickExchangeGoods(s.w.services, walkIn, s.goods("发夹")).message(),
              "该会员积分不够了，不能再对换产品！");
    // The two picks of 赠品 merge into one record, so the save writes 1.
    ASSERT_EQ(saveExchanges(s.w.services, walkIn).value(), 1);
    const QList<Row> records = exchangeHistory(s.w.db, "0000").value();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].value("dhsl").toDouble(), 2);
    EXPECT_EQ(records[0].value("dhjf").toDouble(), 0);
    EXPECT_EQ(records[0].value("xjf").toDouble(), 0);
    EXPECT_EQ(s.stock("赠品"), 1);
    EXPECT_EQ(s.points("0000"), 0);
    // Undo gives back the 2 taken from stock and removes the record, even though no points move.
    ASSERT_TRUE(undoExchange(s.w.services, records[0].value("iid").toInt()).ok());
    EXPECT_EQ(s.stock("赠品"), 3);
    EXPECT_EQ(s.w.count("fy_jfdhb", "fykh='0000'"), 0);
}

// The three picks were priced against 100 points. When the card drops to 60 the 90 needed no
// longer fits, so the save checks the card again at save time.
TEST(PointsExchange, SaveChecksThePointsAgainWhereItTakesThem) {
    ExchangeShop s;
    s.pick(s.zhang, "小样", 3);
    // Another counter spends points of the same card meanwhile.
    s.w.db.exec("update fy_khkhb set fyjf=60 where fykh='8001'");
    // The snapshot after the card change shows that the refused save leaves the pending rows and
    // the card as they were.
    const QString before = s.snapshot();
    EXPECT_EQ(saveExchanges(s.w.services, s.zhang).message(), "该会员积分不够了，不能再对换产品！");
    EXPECT_EQ(s.snapshot(), before);
    // The card reported lost meanwhile is refused too.
    s.w.db.exec("update fy_khkhb set fyjf=100 where fykh='8001'");
    // The card is put back to 100 so that only the lost-card mark can cause this refusal.
    s.w.db.exec("update fy_gsb set gsbz='是' where fykh='8001'");
    EXPECT_EQ(saveExchanges(s.w.services, s.zhang).message(), "此会员已挂失,不能消费！");
}

// Refusing the delete on the pending table makes the last step of the save fail after the other
// writes. The unchanged snapshot shows all of the save's statements are rolled back together.
TEST(PointsExchange, AFailureAtTheLastStatementLeavesEveryTableUnchanged) {
    ExchangeShop s;
    s.pick(s.zhang, "小样", 2);
    s.pick(s.zhang, "发夹");
    s.w.refuseWrites("fy_jfdhlsb", "delete");
    QString before = s.snapshot();
    const auto saved = saveExchanges(s.w.services, s.zhang);
    EXPECT_FALSE(saved.ok());
    // The "disk full" text comes from the test world's refused write and must reach the caller's
    // message.
    EXPECT_TRUE(saved.message().contains("disk full")) << saved.message().toStdString();
    EXPECT_EQ(s.snapshot(), before);

    s.w.allowWrites("fy_jfdhlsb", "delete");
    ASSERT_TRUE(saveExchanges(s.w.services, s.zhang).ok());
    // Undo is tested the same way: the final delete of the record is refused, and the card and
    // stock must not keep the returned points or quantity.
    s.w.refuseWrites("fy_jfdhb", "delete");
    before = s.snapshot();
    const int record = exchangeHistory(s.w.db, "8001").value().first().value("iid").toInt();
    EXPECT_FALSE(undoExchange(s.w.services, record).ok());
    EXPECT_EQ(s.snapshot(), before);
}

// Name matches by substring and pinyin ignores case ("F" finds 发夹 through 'fj'). The code must
// match in full, and "%" finds nothing, so it is not used as a wildcard.
TEST(PointsExchange, GoodsSearchByNamePinyinOrCode) {
    ExchangeShop s;
    const auto names = [&](const QString& text) {
        QStringList out;
        const auto found = exchangeGoodsFound(s.w.db, text);
        EXPECT_TRUE(found.ok()) << found.message().toStdString();
        for (const Row& r : found.value())
            out << r.value("spmc").toString();
        return out;
    };
    // The empty text lists all 4 goods: the two seeded here plus 化妆包 and 试用装面霜 from the test
    // world.
    EXPECT_EQ(names("").size(), 4);
    EXPECT_EQ(names("小"), QStringList{"小样"});
    EXPECT_EQ(names("F"), QStringList{"发夹"});
    EXPECT_EQ(names("DH003"), (QStringList{"小样", "发夹"}));
    EXPECT_TRUE(names("DH00").isEmpty()); // a code is matched whole
    EXPECT_TRUE(names("%").isEmpty());
}

namespace {

// Scripted answers for every dialog the test world opens are routed into this object.
// installPointsExchange adds the exchange buttons to the counter window before any test clicks
// them.
struct ExchangeCounter : ScriptedDialogs {
    explicit ExchangeCounter(ExchangeShop& shop) : s(shop), window(shop.w.services) {
        shop.w.dialogs.answer = [this](QDialog& d) { return (*this)(&d); };
        installPointsExchange(window);
    }
    void find(const QString& text) {
        window.searchEdit()->setText(text);
        window.lookUp();
    }
    // Returns the model row of the goods with this name, or -1 when it is not listed.
    int goodsRow(TFormdhsp* x, const QString& spmc) {
        for (int r = 0; r < x->goodsModel()->rowCount(); ++r)
            if (x->goodsModel()->value(r, "spmc").toString() == spmc) return r;
        return -1;
    }

    ExchangeShop& s;
    TFormfykh window;
};

} // namespace

// The member password is set so the test can show the exchange never asks for it. The pending row
// of card 8003 stands for a pick left over from an earlier customer.
TEST(ExchangeWindow, PicksSavesAndUndoesFromTheCounter) {
    ExchangeShop s;
    // A member password is not asked for by the exchange.
    s.w.db.exec("update fy_khkhb set fymm= :p where fykh='8001'", {{":p", hashPassword("123")}});
    s.w.db.exec("insert into fy_jfdhlsb(fykh,spmc,dhsl,dhjf) values('8003','上一位的',1,5)");
    ExchangeCounter c(s);
    EXPECT_TRUE(c.window.button("新增商品")->isEnabled());
    c.find("8001");

    // The dialog's script: search by pinyin "xy", pick 小样 twice (60 of 100), then 化妆包, which is
    // refused with 40 left. It then checks that nothing has touched the card before the save.
    c.steps << [&](QDialog* d) {
        auto* x = qobject_cast<TFormdhsp*>(d);
        EXPECT_NE(x, nullptr);
        if (!x) return int(QDialog::Rejected);
        EXPECT_EQ(x->windowTitle(), "商品兑换");
        EXPECT_EQ(x->pendingModel()->rowCount(), 0);
        EXPECT_EQ(x->goodsModel()->rowCount(), 4);
        EXPECT_EQ(x->remainingLabel()->text(), "剩余积分：100");
        x->searchEdit()->setText("xy");
        EXPECT_EQ(x->goodsModel()->rowCount(), 1);
        x->setGoodsRow(0);
        x->button("选择》")->click();
        // After a pick the search box is cleared, so the full list comes back with the cursor on
        // the goods just picked.
        EXPECT_TRUE(x->searchEdit()->text().isEmpty());
        EXPECT_EQ(x->goodsModel()->rowCount(), 4);
        // The list comes back on the goods just picked.
        EXPECT_EQ(x->goodsGrid()->currentIndex().row(), c.goodsRow(x, "小样"));
        x->button("选择》")->click();
        x->setGoodsRow(c.goodsRow(x, "化妆包"));
        x->button("选择》")->click();
        EXPECT_EQ(s.w.prompt.last(), "该会员积分不够了，不能再对换产品！");
        EXPECT_EQ(x->pendingModel()->rowCount(), 1);
        EXPECT_EQ(x->pendingModel()->value(0, "dhsl").toDouble(), 2);
        EXPECT_EQ(x->remainingLabel()->text(), "剩余积分：40");
        EXPECT_EQ(s.points("8001"), 100);
        x->button("保存")->click();
        return x->result();
    };
    c.window.button("新增商品")->click();
    // The member's password is not asked for.
    EXPECT_EQ(c.seen, QStringList{"TFormdhsp"});
    // After the save the counter clears the member fields, but its exchange list still shows the
    // new record.
    EXPECT_TRUE(c.window.memberField("fykh")->text().isEmpty());
    ASSERT_EQ(c.window.exchangeModel()->rowCount(), 1);
    EXPECT_EQ(s.points("8001"), 40);
    EXPECT_EQ(s.stock("小样"), 3);
    // The leftover pending row of 8003 is neither shown in the dialog nor saved as a record.
    EXPECT_EQ(s.w.count("fy_jfdhb", "fykh='8003'"), 0);

    // Undo, after a "no" and then a "yes" to the question, without the password either.
    c.find("8001");
    c.seen.clear();
    c.window.exchangeGrid()->selectRow(0);
    // The first answer "no" to the confirmation must keep the record. Only the second answer "yes"
    // performs the undo.
    s.w.prompt.answers << false;
    c.window.button("删除商品")->click();
    EXPECT_EQ(s.w.prompt.shown.last().kind, Prompt::Kind::Question);
    EXPECT_EQ(s.w.prompt.last(), "您确定要删除兑换商品名称为：小样的记录吗？");
    EXPECT_EQ(c.window.exchangeModel()->rowCount(), 1);
    s.w.prompt.answers << true;
    c.window.button("删除商品")->click();
    // Undo asks only the yes/no question, so no other dialog is seen.
    EXPECT_TRUE(c.seen.isEmpty());
    EXPECT_EQ(c.window.exchangeModel()->rowCount(), 0);
    EXPECT_EQ(s.points("8001"), 100);
    // The member field shows the restored 100, so the counter reloads the card after the undo.
    EXPECT_EQ(c.window.memberField("fyjf")->text(), "100");
    EXPECT_EQ(s.stock("小样"), 5);
}

// 8002 picks 小样, drops it, picks again and cancels. Both ways of leaving the dialog without saving
// must drop the picks.
TEST(ExchangeWindow, CancelAndClosingChangeNothingAndTheWalkInCardExchangesFreeGoods) {
    ExchangeShop s;
    ExchangeCounter c(s);
    c.find("8002");
    const QString before = s.snapshot();
    c.steps << [&](QDialog* d) {
        auto* x = qobject_cast<TFormdhsp*>(d);
        x->setGoodsRow(c.goodsRow(x, "小样"));
        x->button("选择》")->click();
        EXPECT_EQ(x->pendingModel()->rowCount(), 1);
        x->pendingGrid()->selectRow(0);
        x->button("《删除")->click();
        EXPECT_EQ(x->pendingModel()->rowCount(), 0);
        x->button("选择》")->click();
        x->button("取消")->click();
        return x->result();
    };
    c.window.button("新增商品")->click();
    EXPECT_EQ(s.snapshot(), before);

    // Closed without its own buttons: the picks are forgotten all the same.
    c.find("8002");
    c.steps << [&](QDialog* d) {
        auto* x = qobject_cast<TFormdhsp*>(d);
        x->setGoodsRow(c.goodsRow(x, "小样"));
        x->button("选择》")->click();
        // Returning Rejected without clicking 取消 stands for closing the window.
        return int(QDialog::Rejected);
    };
    c.window.button("新增商品")->click();
    EXPECT_EQ(s.snapshot(), before);

    // The walk-in card opens the window too, and takes what costs no points.
    s.w.db.exec("insert into fy_dhspszb(spbh,spmc,pyzjh,dhjf,kcsl) values('DH009','赠品','zp',0,3)");
    // The walk-in card opens the same dialog. 小样 is refused for points, and only 赠品 lands in the
    // pending list and is saved.
    c.find("0000");
    c.seen.clear();
    c.steps << [&](QDialog* d) {
        auto* x = qobject_cast<TFormdhsp*>(d);
        EXPECT_NE(x, nullptr);
        if (!x) return int(QDialog::Rejected);
        x->setGoodsRow(c.goodsRow(x, "小样"));
        x->button("选择》")->click();
        EXPECT_EQ(s.w.prompt.last(), "该会员积分不够了，不能再对换产品！");
        x->setGoodsRow(c.goodsRow(x, "赠品"));
        x->button("选择》")->click();
        EXPECT_EQ(x->pendingModel()->rowCount(), 1);
        x->button("保存")->click();
        return x->result();
    };
    c.window.button("新增商品")->click();
    EXPECT_EQ(c.seen, QStringList{"TFormdhsp"});
    EXPECT_EQ(s.w.count("fy_jfdhb", "fykh='0000' and spmc='赠品'"), 1);
    EXPECT_EQ(s.stock("赠品"), 2);
}

// The menu route installs the consumption windows through installConsumption, and its counter must
// carry enabled exchange buttons just like one set up directly.
TEST(ExchangeWindow, TheCounterFromTheMenuHasItsExchangeButtons) {
    TestWorld w(true);
    MainWindow main(w.services, w.home());
    installConsumption(main);
    main.applyGrants({"m_fykgl", "s_fyxh"});
    auto* counter = qobject_cast<TFormfykh*>(main.openWindow("s_fyxh"));
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->button("新增商品")->isEnabled());
    EXPECT_TRUE(counter->button("删除商品")->isEnabled());
}

// Run with --gtest_also_run_disabled_tests to look at the window: writes exchange_window.png.
TEST(ExchangeWindow, DISABLED_Screenshot) {
    // The screenshot fills the dialog with picks from goods rows 2 and 3 of the list, then saves
    // them so the counter's page 1 has records to show.
    ExchangeShop s;
    TFormdhsp x(s.w.services, s.zhang);
    x.setGoodsRow(2);
    x.pick();
    x.pick();
    x.setGoodsRow(3);
    x.pick();
    x.grab().save("exchange_window.png");
    x.save();

    TFormfykh counter(s.w.services);
    installPointsExchange(counter);
    counter.resize(1100, 600);
    counter.searchEdit()->setText("8001");
    counter.lookUp();
    counter.pages()->setCurrentIndex(1);
    counter.grab().save("counter_exchanges.png");
}
