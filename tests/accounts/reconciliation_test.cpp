#include <gtest/gtest.h>

#include "accounts/reconciliation_ops.h"
#include "atomic/operation_cases.h"
#include "core/schema.h"
#include "support/test_world.h"

// The shop-wide check recomputes every card from its records: an untouched shop agrees, a value
// changed behind the program's back is listed with what the records give, and the operations that
// move a card through replacement, return, import and conversion leave it agreeing.

namespace {

Reconciliation reconciled(TestWorld& w) {
    const auto r = reconcileAccounts(w.db);
    EXPECT_TRUE(r.ok()) << r.message().toStdString();
    return r.ok() ? r.value() : Reconciliation{};
}

std::string listed(const Reconciliation& r) {
    std::string out;
    for (const AccountDifference& d : r.differences)
        out += (d.fykh + " " + d.item + " " + QString::number(d.recorded) + " / " + QString::number(d.stored))
                   .toStdString() +
               "\n";
    return out;
}

TEST(Reconciliation, TheDemoShopAgreesWithItsRecords) {
    TestWorld w(true);
    const Reconciliation r = reconciled(w);
    EXPECT_TRUE(r.consistent()) << listed(r);
    EXPECT_EQ(r.cardsChecked, w.count("fy_khkhb", "fykh<>'0000'"));
    EXPECT_TRUE(reconciliationSummary(r).startsWith("全部会员账户与记录相符"))
        << reconciliationSummary(r).toStdString();
    EXPECT_TRUE(reconciliationSummary(r).contains(QString::number(r.cardsChecked)));
}

struct Tampering {
    const char* name;
    const char* sql; // run behind the program's back
    const char* fykh;
    const char* item;
    double recorded;
    double stored;
};

// The demo shop: 8001 holds 1200 from its issue record, 8003 2000 and five uses of 面部护理.
const Tampering kTamperings[] = {
    {"BalanceRaised", "update fy_khkhb set kxhje=1249.2 where fykh='8001'", "8001", "余额", 1200, 1249.2},
    {"DepositRecordDeleted", "update fy_czb set kxhje=0 where fykh='8003'", "8003", "余额", 0, 2000},
    {"PointsSet", "update fy_khkhb set fyjf=30 where fykh='8002'", "8002", "积分", 0, 30},
    {"TotalPointsSet", "update fy_khkhb set fyzjf=12 where fykh='8003'", "8003", "总积分", 0, 12},
    {"ConsumptionSet", "update fy_khkhb set ljxhje=880 where fykh='8003'", "8003", "累计消费", 0, 880},
    {"UsesSet", "update fy_khkhb set ycs=7 where fykh='8003'", "8003", "次数", 5, 7},
    {"ItemUsesSet", "update fy_csxhxmb_bak set kycs=3 where fykh='8003'", "8003", "次数", 3, 5},
    // A consumption record without the card moving: the records say less than the card holds.
    {"PaymentRecordAdded",
     "insert into fy_xhhzb(pzhm,fykh,fyxm,ckje,ssje,sdjf,fkfs,drq,sj) "
     "values('XF1','8001','张三',100,0,0,'储值卡',"
     "'2024-03-05','2024-03-05 11:00:00')",
     "8001", "余额", 1100, 1200},
};

class TamperedShop : public ::testing::TestWithParam<Tampering> {};

TEST_P(TamperedShop, ListsTheCardWithWhatItsRecordsGive) {
    const Tampering& t = GetParam();
    TestWorld w(true);
    w.db.exec(QString::fromUtf8(t.sql));
    const Reconciliation r = reconciled(w);
    ASSERT_EQ(r.differences.size(), 1) << listed(r);
    const AccountDifference& d = r.differences.first();
    EXPECT_EQ(d.fykh, QString::fromUtf8(t.fykh));
    EXPECT_EQ(d.item, QString::fromUtf8(t.item));
    EXPECT_DOUBLE_EQ(d.recorded, t.recorded);
    EXPECT_DOUBLE_EQ(d.stored, t.stored);
    EXPECT_DOUBLE_EQ(d.difference(), t.stored - t.recorded);
    EXPECT_FALSE(d.fyxm.isEmpty());
    EXPECT_FALSE(r.consistent());
    EXPECT_TRUE(reconciliationSummary(r).contains("1项与记录不符")) << reconciliationSummary(r).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Accounts, TamperedShop, ::testing::ValuesIn(kTamperings),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs one of the program's confirmed operations, fixture and all, in `w`.
void runCase(TestWorld& w, const char* id) {
    for (const OperationCase& c : operationCases())
        if (c.id == id) {
            const OpResult result = c.prepare(w)();
            ASSERT_TRUE(result.ok) << id << ": " << result.message.toStdString();
            return;
        }
    FAIL() << "no operation " << id;
}

// The moves only the records across numbers show: a card replaced twice keeps what it had under
// both old numbers, with the uses of the items it absorbed; a number returned and issued again
// starts from nothing; imported balances; a conversion of accumulated consumption to cash.
TEST(Reconciliation, CardsMovedThroughTheirLifeStillAgree) {
    TestWorld w(true);
    runCase(w, "CheckoutStoredValue"); // 8003 passes 1000: part of its consumption becomes cash
    ASSERT_GT(w.count("fy_zdzjeb", "fykh='8003'"), 0);
    runCase(w, "CardReplacementChained"); // 8003 → 9100 → 9200, merging the uses 9200 held
    ASSERT_EQ(w.count("fy_khkhb", "fykh='9200'"), 1);
    runCase(w, "MemberImport");
    runCase(w, "CardReissueAfterReturn"); // 8001 returned, its number issued to a new member
    Reconciliation r = reconciled(w);
    EXPECT_TRUE(r.consistent()) << listed(r);
    EXPECT_EQ(r.openingsUnrecorded, 3) << "the imported cards";

    // The chain carries the records: the replaced card's balance is still what its records give.
    w.db.exec("update fy_khkhb set kxhje=kxhje+1 where fykh='9200'");
    r = reconciled(w);
    ASSERT_EQ(r.differences.size(), 1) << listed(r);
    EXPECT_EQ(r.differences.first().fykh, "9200");
    EXPECT_DOUBLE_EQ(r.differences.first().difference(), 1);
}

TEST(Reconciliation, CancelledBetweenStepsListsNothing) {
    TestWorld w(true);
    w.db.exec("update fy_khkhb set kxhje=1 where fykh='8001'");
    int calls = 0;
    const auto r = reconcileAccounts(w.db, [&](int done, int steps) {
        EXPECT_LE(done, steps);
        return ++calls < 3;
    });
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value().cancelled);
    EXPECT_TRUE(r.value().differences.isEmpty());
    EXPECT_FALSE(r.value().consistent());
    // The check only read: the connection is free for the next transaction.
    EXPECT_FALSE(w.db.inTransaction());
    const auto again = reconcileAccounts(w.db);
    ASSERT_TRUE(again.ok()) << again.message().toStdString();
    EXPECT_EQ(again.value().differences.size(), 1);
}

// A shop made before the check existed gets its function, granted to the super user, when the
// program next opens it.
TEST(Reconciliation, AnExistingShopGetsTheCheckGranted) {
    TestWorld w(true);
    w.db.exec("delete from scd where funcename='s_zhhd'");
    w.db.exec("delete from yhqxb where funcename='s_zhhd'");
    w.db.exec("delete from schema_version where version>=11");
    schema::migrate(w.db, {});
    EXPECT_EQ(schema::version(w.db), schema::kCurrentVersion);
    EXPECT_TRUE(w.db.exists("select 1 from scd where funcename='s_zhhd' and ownerename='m_xtwh'"));
    EXPECT_TRUE(w.db.exists("select 1 from yhqxb where loginuser='admin' and funcename='s_zhhd'"));
    EXPECT_EQ(w.count("yhqxb", "funcename='s_zhhd'"), 1);
}

} // namespace
