#include <gtest/gtest.h>

#include <map>

#include "atomic/operation_cases.h"
#include "atomic/store_backend.h"
#include "core/session.h"

// Grants decide what an operator may do, not only which windows open: every operation a grant
// governs refuses an operator without it, writes nothing, and runs for one who holds it. The
// operations no grant governs (appointments, member events, log-in, the scratch lists before they
// are settled) run for an operator with no grants at all.

namespace {

// The function (`s_…`) that governs each operation of the table; absent: not governed.
const std::map<std::string, QString>& governingGrant() {
    static const std::map<std::string, QString> grants = [] {
        std::map<std::string, QString> g;
        for (const char* id : {"CardIssue", "MemberChange", "Recharge", "CountRenewal", "CardLoss",
                               "CardLossWithoutRecord", "CardLossCancel", "CardReplacement",
                               "CardReplacementChained", "CardReissueAfterReturn", "CardReturn"})
            g[id] = "s_fygl";
        for (const char* id :
             {"CheckoutCash", "CheckoutStoredValue", "CheckoutCreditCard", "CheckoutVoucher",
              "CheckoutCombined", "CheckoutWechatAlipay", "CheckoutWalkInAppointment", "Reversal", "CountUse",
              "CountUseReversal", "PointsExchange", "PointsExchangeUndo"})
            g[id] = "s_fyxh";
        for (const char* id : {"GoodsSave", "GoodsDelete", "StockIn", "StockReturn"})
            g[id] = "s_spsz";
        g["SchemeSave"] = "s_fyksz";
        g["Initialization"] = "s_csh";
        for (const char* id : {"OperatorAdd", "PasswordChange"})
            g[id] = "s_xzczy";
        for (const char* id : {"GrantMainFunction", "GrantSubFunction", "GrantAll", "RevokeAll"})
            g[id] = "s_czysqgl";
        g["PointsRateSave"] = "s_qtsz";
        g["MemberImport"] = "s_drfy";
        return g;
    }();
    return grants;
}

class GrantCheck : public ::testing::TestWithParam<size_t> {
  protected:
    const OperationCase& operation() const { return operationCases().at(GetParam()); }
};

TEST_P(GrantCheck, AnOperatorWithoutTheGrantIsRefusedAndNothingIsWritten) {
    const OperationCase& c = operation();
    const auto governed = governingGrant().find(c.id);

    // The fixture is made as admin; then a cashier with no grants stands at the counter.
    {
        auto world = openWorld(Backend::Sqlite);
        auto op = c.prepare(*world);
        world->session.operatorCode = "cashier";
        world->session.grants = QSet<QString>{};
        const QStringList before = dumpTables(world->db);
        const OpResult result = op();
        if (governed == governingGrant().end()) {
            EXPECT_TRUE(result.ok) << "an operation no grant governs was refused: " << text(result.message);
            return;
        }
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, "您没有此操作权限");
        const QStringList after = dumpTables(world->db);
        EXPECT_TRUE(after == before) << text(dumpDifference(before, after));
    }
    // Holding only that grant is enough.
    auto world = openWorld(Backend::Sqlite);
    auto op = c.prepare(*world);
    world->session.operatorCode = "cashier";
    world->session.grants = QSet<QString>{governed->second};
    const OpResult result = op();
    EXPECT_TRUE(result.ok) << text(result.message);
}

INSTANTIATE_TEST_SUITE_P(Operations, GrantCheck, ::testing::ValuesIn(caseIndexes()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return operationCases().at(info.param).id;
                         });

// Every governed operation named above is in the table, so a renamed case cannot drop out.
TEST(GrantCheckTable, NamesOnlyOperationsOfTheTable) {
    for (const auto& [id, grant] : governingGrant()) {
        bool found = false;
        for (const OperationCase& c : operationCases())
            found = found || c.id == id;
        EXPECT_TRUE(found) << id;
    }
}

} // namespace
