/*
 * Checks initializeData, which clears the tables of each chosen group, against a Shop that seeds
 * every table a group may touch. Row counts of a fixed list of tables are taken before and after,
 * so each group is shown to clear only its own tables. Further tests check what clearing cards
 * keeps, that a cut-off at today clears today's rows, that bad choices are refused before any row
 * goes, and that a failure in a later group undoes the earlier groups.
 */
#include "maintenance/init_ops.h"

#include "support/test_world.h"

#include <gtest/gtest.h>

namespace {

// One or two rows in every table initialization may touch, for the cards 8001 and 8002 and the
// walk-in card; consumption, payments and log-in log on 2024-01-10 and on the day itself.
struct Shop {
    TestWorld w;
    // Every dated row is either on this day or on the clock's today, so a cut-off between the two
    // keeps exactly one row per table.
    const QDate old{2024, 1, 10};

    Shop() {
        Database& db = w.db;
        for (const char* card : {"8001", "8002"}) {
            // Binds the card number and the old date; the '||' concatenations below make keys such
            // as 'YY8001', and fy_hkb gets a new card '98001' for each card.
            const Params p{{":k", QString(card)}, {":d", old}};
            db.exec("insert into fy_khkhb(fykh,fyxm,fydj,drq) values(:k,'会员','普通卡',:d)", p);
            db.exec("insert into fy_gsb(fykh,fyxm,gsbz) values(:k,'会员','否')", p);
            db.exec("insert into fy_csxhxmb_bak(fykh,fwmc,kycs) values(:k,'面部护理',5)", p);
            db.exec("insert into fy_fydqtsxmb(fykh,sjmc,dqrq) values(:k,'生日',:d)", p);
            db.exec("insert into x_yyb(djh,khkh,khmc,drq) values('YY'||:k,:k,'会员',:d)", p);
            db.exec("insert into fy_czb(jylsh,fykh,jfrq) values('CZ'||:k,:k,:d)", p);
            db.exec("insert into fy_hkb(fykh,xfykh,hkrq) values(:k,'9'||:k,:d)", p);
        }
        // Appointments of a walk-in, of the walk-in card and of a number that never was a card.
        db.exec("insert into x_yyb(djh,khkh,khmc,drq) values('YYW','','散客',:d)", {{":d", old}});
        db.exec("insert into x_yyb(djh,khkh,khmc,drq) values('YY0','0000','散客',:d)", {{":d", old}});
        db.exec("insert into x_yyb(djh,khkh,khmc,drq) values('YYN','6001','新客',:d)", {{":d", old}});
        // A walk-in card row, which clearing cards must keep, so fy_csxhxmb_bak ends with 1 row.
        db.exec("insert into fy_csxhxmb_bak(fykh,fwmc,kycs) values('0000','面部护理',1)");
        for (const QDate& d : {old, w.clock.today()}) {
            // The yyMMdd suffix keeps the voucher numbers unique per day, e.g. 'XH240110' for the
            // old date.
            const Params p{{":d", d}, {":s", d.toString("yyMMdd")}};
            db.exec("insert into fy_xhhzb(pzhm,fykh,drq) values('XH'||:s,'8001',:d)", p);
            db.exec("insert into fy_xhmxb(pzhm,fykh,drq) values('XH'||:s,'8001',:d)", p);
            db.exec("insert into fy_sffsb(jylsh,fykh,drq) values('XH'||:s,'8001',:d)", p);
            db.exec("insert into yhczrz(yhmc,drq) values('admin',:d)", p);
        }
        db.exec("insert into fy_splbszb(lbmc) values('饰品类')");
        db.exec("insert into fy_splbszb(lbmc) values('套盒类')");
        db.exec("insert into fy_spmcszb(sslb,spmc,spbh) values('套盒类','新春套盒','TH01')");
        // Card 7001 is not a member card here, so the return record depends on no card row.
        db.exec("insert into fy_tkb(fykh,tkje,tkrq) values('7001',50,:d)", {{":d", old}});
        db.exec("insert into fy_jhb(spbh,spmc,jhsl,jhrq) values('TH01','新春套盒',3,:d)", {{":d", old}});
        db.exec("insert into fy_csxhxmb(fykh,fwmc,kycs) values('8001','面部护理',2)");
        db.exec("insert into fy_spxhhtsb(spmc,tsjg) values('面部护理',30)");
    }

    // Row counts of every table involved, in a fixed order.
    QMap<QString, int> counts() {
        // Includes tables no group clears, such as userk and fy_hkb, so any stray delete shows up
        // as a changed count.
        QMap<QString, int> out;
        for (const char* t :
             {"fy_khkhb",   "fy_gsb",   "fy_csxhxmb_bak", "fy_fydqtsxmb", "x_yyb",       "fy_czb",
              "fy_hkb",     "fy_xhhzb", "fy_xhmxb",       "fy_sffsb",     "yhczrz",      "fy_splbszb",
              "fy_spmcszb", "fy_tkb",   "fy_jhb",         "fy_csxhxmb",   "fy_spxhhtsb", "userk",
              "fy_qtcsb",   "fy_zzszb", "fy_yhfsszb"})
            out.insert(t, w.count(t));
        return out;
    }
};

// Each TEST_F gets its own TestWorld and freshly seeded Shop.
struct InitOps : ::testing::Test, Shop {};

TEST(InitGroups, EachGroupClearsExactlyItsTables) {
    struct Case {
        const char* box;
        // Pointer to the one flag this case sets on InitChoice.
        bool InitChoice::*flag;
        QMap<QString, int> changes; // table → rows left
    };
    const Case cases[] = {
        {"清空会员卡信息表",
         &InitChoice::cards,
         {{"fy_khkhb", 1}, {"fy_gsb", 1}, {"fy_csxhxmb_bak", 1}, {"fy_fydqtsxmb", 0}, {"x_yyb", 3}}},
        {"清空会员充值信息表", &InitChoice::deposits, {{"fy_czb", 0}}},
        {"清空消费数据表",
         &InitChoice::consumption,
         {{"fy_xhhzb", 1}, {"fy_xhmxb", 1}, {"fy_sffsb", 1}, {"yhczrz", 1}}},
        {"清空商品类别表", &InitChoice::categories, {{"fy_splbszb", 3}}},
        {"清空库存信息表", &InitChoice::goods, {{"fy_spmcszb", 0}}},
        {"清空退卡表", &InitChoice::returns, {{"fy_tkb", 0}}},
        {"清空商品进退货表", &InitChoice::stockIn, {{"fy_jhb", 0}}},
        {"清空次数项目定义表", &InitChoice::countItems, {{"fy_csxhxmb", 0}}},
        {"清空消费后提醒表", &InitChoice::reminders, {{"fy_spxhhtsb", 0}}},
    };
    for (const Case& c : cases) {
        // A fresh Shop per case, so each group starts from the same rows rather than from the
        // previous group's leftovers.
        Shop shop;
        TestWorld& w = shop.w;
        // Every table not named in the case must keep its count; e.g. for cards, x_yyb drops from
        // 5 to 3 (YYW, YY0 and YYN stay).
        QMap<QString, int> expected = shop.counts();
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            expected[it.key()] = it.value();
        InitChoice choice;
        choice.*c.flag = true;
        // Set in every case; the other groups leave the consumption tables at their counts even
        // with a date present.
        choice.upTo = "2024-02-04";
        const auto done = initializeData(w.services, choice);
        // An ASSERT here ends the whole test, so later groups go unchecked after the first
        // failure.
        ASSERT_TRUE(done.ok()) << c.box << ": " << done.message().toStdString();
        EXPECT_EQ(shop.counts(), expected) << c.box;
    }
}

TEST_F(InitOps, ClearingCardsKeepsTheSystemRowsAndWhatANewCardCannotInherit) {
    InitChoice choice;
    choice.cards = true;
    ASSERT_TRUE(initializeData(w.services, choice).ok());
    EXPECT_EQ(w.count("fy_khkhb"), 1);
    // The walk-in card's fy_gsb row survives with its flag unchanged.
    EXPECT_EQ(w.scalar("select gsbz from fy_gsb where fykh='0000'").toString(), "否");
    for (const char* t : {"fy_csxhxmb_bak", "fy_fydqtsxmb"})
        EXPECT_EQ(w.count(t, "fykh in ('8001','8002')"), 0) << t;
    EXPECT_EQ(w.count("x_yyb", "khkh in ('8001','8002')"), 0);
    // Appointments of no cleared card stay: no card number, the walk-in card, a number never issued.
    EXPECT_EQ(w.count("x_yyb", "djh in ('YYW','YY0','YYN')"), 3);
    // Replacement records and history stay.
    EXPECT_EQ(w.count("fy_hkb"), 2);
    EXPECT_EQ(w.count("fy_czb"), 2);
}

TEST_F(InitOps, ConsumptionUpToTodayClearsTodayToo) {
    InitChoice choice;
    choice.consumption = true;
    // An unpadded date is accepted; with today at or before this date, both the old and today's
    // rows go.
    choice.upTo = "2024-3-5";
    ASSERT_TRUE(initializeData(w.services, choice).ok());
    for (const char* t : {"fy_xhhzb", "fy_xhmxb", "fy_sffsb", "yhczrz"})
        EXPECT_EQ(w.count(t), 0) << t;
    // Consumption leaves the two member cards, counted apart from the walk-in '0000'.
    EXPECT_EQ(w.count("fy_khkhb", "fykh<>'0000'"), 2);
}

TEST_F(InitOps, RefusalsBeforeAnythingIsCleared) {
    const auto before = counts();
    EXPECT_EQ(initializeData(w.services, InitChoice{}).message(), "请至少钩选一项进行初始化！");
    InitChoice choice;
    choice.consumption = true;
    // Blank text, a day February lacks, and text that is not a date are each refused with the same
    // message, tied to the upTo field.
    for (const char* date : {"", "2024-02-30", "昨天"}) {
        choice.upTo = date;
        const auto refused = initializeData(w.services, choice);
        EXPECT_EQ(refused.message(), "请输入正确的日期！") << date;
        EXPECT_EQ(refused.field(), "upTo");
    }
    // Neither kind of refusal removed a row.
    EXPECT_EQ(counts(), before);
}

TEST_F(InitOps, AFailurePartWayChangesNothing) {
    // Deletes on fy_jhb fail with an error whose message holds "disk full".
    w.refuseWrites("fy_jhb", "delete");
    const auto before = counts();
    InitChoice choice;
    choice.cards = true;
    choice.deposits = true;
    choice.consumption = true;
    choice.upTo = "2024-03-05";
    choice.goods = true;
    choice.stockIn = true; // fails after everything before it ran
    const auto done = initializeData(w.services, choice);
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.message().contains("disk full"));
    // Equal counts prove the cards, deposits, consumption and goods deletes that ran first were
    // all undone.
    EXPECT_EQ(counts(), before);
}

} // namespace
