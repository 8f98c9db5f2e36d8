#include <gtest/gtest.h>

#include "accounts/statement_ops.h"
#include "atomic/operation_cases.h"
#include "support/test_world.h"

// A card's statement lists every movement of its money, points and accumulated consumption, each
// with the running values, and ends at what the card holds (or says where it does not).

namespace {

// Runs the program's operations one day apart, fixtures and all.
void runCases(TestWorld& w, const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
        w.clock.set(w.clock.now().addDays(1));
        bool found = false;
        for (const OperationCase& c : operationCases())
            if (c.id == id) {
                found = true;
                const OpResult result = c.prepare(w)();
                ASSERT_TRUE(result.ok) << id << ": " << result.message.toStdString();
            }
        ASSERT_TRUE(found) << id;
    }
}

QStringList kinds(const AccountStatement& s) {
    QStringList out;
    for (const StatementLine& l : s.lines)
        out << l.kind;
    return out;
}

// Each row is the one before it plus its own movement, and a checkout's or deposit's row shows the
// balance its record says it left.
void expectRunningValues(TestWorld& w, const AccountStatement& s) {
    for (int i = 0; i < s.lines.size(); ++i) {
        const StatementLine& l = s.lines.at(i);
        SCOPED_TRACE("row " + std::to_string(i) + " " + l.kind.toStdString());
        const StatementLine before = i == 0 ? StatementLine{} : s.lines.at(i - 1);
        if (l.kind != "上期结转") {
            EXPECT_NEAR(l.balance, before.balance + l.balanceMove, 0.001);
            EXPECT_NEAR(l.points, before.points + l.pointsMove, 0.001);
            EXPECT_NEAR(l.consumed, before.consumed + l.consumedMove, 0.001);
        }
        if (i > 0) {
            EXPECT_LE(before.when, l.when);
        }
        for (const char* sql :
             {"select xye from fy_xhhzb where pzhm= :s", "select xye from fy_czb where jylsh= :s"}) {
            const QVariant left = w.db.scalar(sql, {{":s", l.serial}});
            // A card issue records what was paid, count items included, as the balance it left.
            if (!left.isNull() && !l.kind.startsWith("计次") && l.kind != "办卡") {
                EXPECT_NEAR(l.balance, left.toDouble(), 0.001) << l.serial.toStdString();
            }
        }
    }
}

struct Example {
    const char* name;
    std::vector<std::string> cases;
    const char* fykh; // the card afterwards
    QStringList kinds;
    bool agrees;
    QStringList unrecorded;
};

const Example kExamples[] = {
    // A checkout past 1000 on 消费满千返五十 converts; uses taken and given back; the card renumbered.
    {"CheckoutCountUseAndReplacement",
     {"CheckoutStoredValue", "CountUse", "CountUseReversal", "CardReplacement"},
     "9100",
     {"办卡", "消费", "消费转现金", "计次消费", "计次冲正", "补卡"},
     true,
     {}},
    {"RechargeAndReversal", {"Recharge", "Reversal"}, "8001", {"办卡", "充值", "消费冲正"}, true, {}},
    {"RenumberedTwice", {"CardReplacementChained"}, "9200", {"办卡", "补卡", "补卡"}, true, {}},
    {"ExchangeAndItsUndo", {"PointsExchangeUndo"}, "8001", {"办卡"}, false, {}},
    {"Imported", {"MemberImport"}, "9201", {"期初", "导入"}, true, {"积分", "累计消费"}},
    {"NumberIssuedAgain", {"Recharge", "CardReissueAfterReturn"}, "8001", {"办卡"}, true, {}},
};

class WorkedExample : public ::testing::TestWithParam<Example> {};

TEST_P(WorkedExample, ListsEveryMovementAndEndsAtTheCard) {
    const Example& e = GetParam();
    TestWorld w(true);
    runCases(w, e.cases);
    const auto s = accountStatement(w.db, e.fykh, {});
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
    EXPECT_EQ(kinds(s.value()), e.kinds);
    expectRunningValues(w, s.value());
    EXPECT_EQ(s.value().unrecorded, e.unrecorded);
    EXPECT_EQ(s.value().agrees(), e.agrees) << s.value().mismatch().toStdString();
    const StatementLine& last = s.value().lines.last();
    if (last.kind != "补卡" && last.kind != "上期结转") {
        EXPECT_NEAR(last.balance, s.value().recordedBalance, 0.001);
        EXPECT_NEAR(last.points, s.value().recordedPoints, 0.001);
        EXPECT_NEAR(last.consumed, s.value().recordedConsumed, 0.001);
    }
    if (e.agrees) {
        EXPECT_TRUE(s.value().mismatch().isEmpty());
        const double stored =
            w.scalar("select kxhje from fy_khkhb where fykh= :k", {{":k", e.fykh}}).toDouble();
        EXPECT_NEAR(s.value().lines.last().balance, stored, 0.001);
    }
}

INSTANTIATE_TEST_SUITE_P(Accounts, WorkedExample, ::testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Statement, PointsGivenBehindTheProgramsBackAreShownNotHidden) {
    TestWorld w(true);
    runCases(w, {"PointsExchange"}); // the fixture sets 500 points by hand, then exchanges some
    const auto s = accountStatement(w.db, "8001", {});
    ASSERT_TRUE(s.ok());
    // Two goods, the second picked twice: one record each.
    EXPECT_EQ(kinds(s.value()), (QStringList{"办卡", "积分兑换", "积分兑换"}));
    const double stored = w.scalar("select fyjf from fy_khkhb where fykh='8001'").toDouble();
    EXPECT_NEAR(s.value().recordedPoints, stored - 500, 0.001);
    const QString note = s.value().mismatch();
    EXPECT_TRUE(note.startsWith("账户余额与记录不符：")) << note.toStdString();
    EXPECT_TRUE(note.contains("积分")) << note.toStdString();
    EXPECT_TRUE(note.contains(QString::number(stored))) << note.toStdString();
    EXPECT_FALSE(note.contains("余额 ")) << note.toStdString();
}

TEST(Statement, APeriodStartsFromTheBalanceBroughtForward) {
    TestWorld w(true);
    runCases(w, {"Recharge", "Reversal"}); // on 03-06 and 03-07
    const auto whole = accountStatement(w.db, "8001", {});
    ASSERT_TRUE(whole.ok());
    ASSERT_EQ(whole.value().lines.size(), 3);

    const auto later = accountStatement(w.db, "8001", {QDate(2024, 3, 7), {}});
    ASSERT_TRUE(later.ok());
    ASSERT_EQ(kinds(later.value()), (QStringList{"上期结转", "消费冲正"}));
    EXPECT_NEAR(later.value().lines.first().balance, whole.value().lines.at(1).balance, 0.001);
    EXPECT_NEAR(later.value().lines.last().balance, whole.value().lines.last().balance, 0.001);

    const auto earlier = accountStatement(w.db, "8001", {{}, QDate(2024, 3, 6)});
    ASSERT_TRUE(earlier.ok());
    EXPECT_EQ(kinds(earlier.value()), (QStringList{"办卡", "充值"}));
    // The closing check is of everything recorded, whatever the period shows.
    EXPECT_TRUE(earlier.value().agrees());

    const auto quiet = accountStatement(w.db, "8001", {QDate(2024, 4, 1), QDate(2024, 4, 30)});
    ASSERT_TRUE(quiet.ok());
    ASSERT_EQ(kinds(quiet.value()), QStringList{"上期结转"});
    EXPECT_NEAR(quiet.value().lines.first().balance, whole.value().lines.last().balance, 0.001);
}

TEST(Statement, AnUnknownCardIsRefused) {
    TestWorld w(true);
    const auto s = accountStatement(w.db, "7777", {});
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message(), "没有此会员卡！");
}

} // namespace
