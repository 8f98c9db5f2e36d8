#include <gtest/gtest.h>

#include "atomic/database_faults.h"
#include "atomic/store_backend.h"
#include "cards/deposits/recharge_ops.h"

// The failure point itself: it fails exactly the statement it was set for, counts writing
// statements apart, fires once, and stays out of the way when unused.

namespace {

Payment cash(double due) {
    Payment p;
    p.due = due;
    p.dueText = QString::number(due, 'f', 2);
    return p;
}

Outcome<RechargeResult> recharge(TestWorld& w) {
    return rechargeCard(w.services, {"8001", "100", {}, cash(100)});
}

TEST(FailurePoint, FailsTheNthStatementOnceAndOnlyThat) {
    TestWorld w(true);
    DatabaseFaults::failAt(w.db, 2);
    EXPECT_NO_THROW(w.db.scalar("select 1"));
    EXPECT_THROW(w.db.scalar("select 2"), DbError);
    EXPECT_TRUE(DatabaseFaults::fired(w.db));
    // Fired once: the next statements run.
    EXPECT_EQ(w.db.scalar("select 3").toInt(), 3);
    EXPECT_EQ(DatabaseFaults::statements(w.db), 2);
}

TEST(FailurePoint, CountsWithoutFailingAndIsOffByDefault) {
    TestWorld w(true);
    EXPECT_FALSE(DatabaseFaults::fired(w.db));
    DatabaseFaults::count(w.db);
    ASSERT_TRUE(recharge(w).ok());
    EXPECT_FALSE(DatabaseFaults::fired(w.db));
    // BEGIN, the card checks, the serial (after its lock on a shared server), the balance, the
    // two records, COMMIT.
    const int statements = w.onPostgres() ? 10 : 9;
    EXPECT_EQ(DatabaseFaults::statements(w.db), statements);
    EXPECT_EQ(DatabaseFaults::writes(w.db), 4);
    DatabaseFaults::off(w.db);
    ASSERT_TRUE(recharge(w).ok());
    EXPECT_EQ(DatabaseFaults::statements(w.db), statements) << "counting goes on after off";
}

TEST(FailurePoint, WritingScopeSkipsReadsAndFailsTheNthWrite) {
    TestWorld w(true);
    DatabaseFaults::count(w.db);
    ASSERT_TRUE(recharge(w).ok());
    const int writes = DatabaseFaults::writes(w.db);
    const QStringList before = dumpTables(w.db);
    // The last writing statement is the COMMIT: failing it refuses the operation like any other.
    for (int n = 1; n <= writes; ++n) {
        DatabaseFaults::failAt(w.db, n, DatabaseFaults::WritingStatement);
        const auto out = recharge(w);
        EXPECT_TRUE(DatabaseFaults::fired(w.db)) << n;
        EXPECT_EQ(DatabaseFaults::writes(w.db), n);
        EXPECT_FALSE(out.ok()) << n;
        EXPECT_TRUE(dumpTables(w.db) == before) << n;
    }
}

} // namespace
