#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <stdexcept>

#include "accounts/reconciliation_ops.h"
#include "atomic/database_faults.h"
#include "atomic/operation_cases.h"
#include "atomic/store_backend.h"

// Every confirmed operation is one transaction: whichever of its statements fails, every table
// holds what it held before and the operator is told. Each operation runs once to count its
// statements, then once per statement with that statement failing as if the disk had failed.

namespace {

struct Counted {
    std::string name;
    int statements = 0;
    int writes = 0;
};

// The table printed at the end: per backend, each operation (in the order of the cases) with its
// statement counts.
std::map<std::string, std::map<size_t, Counted>>& countsTable() {
    static std::map<std::string, std::map<size_t, Counted>> table;
    return table;
}

class OperationTable : public ::testing::Environment {
  public:
    void TearDown() override {
        for (const auto& [backend, rows] : countsTable()) {
            std::cout << "\nStatements of each operation on " << backend << " (all, writing):\n";
            for (const auto& [index, counted] : rows)
                std::cout << "  " << counted.name << ": " << counted.statements << ", " << counted.writes
                          << '\n';
        }
    }
};
[[maybe_unused]] const auto* const operationTable = ::testing::AddGlobalTestEnvironment(new OperationTable);

// Runs the prepared operation; a database error it let out is reported as such, never taken for
// either a success or a refusal.
OpResult run(const std::function<OpResult()>& operation) {
    try {
        return operation();
    } catch (const DbError& e) {
        return {false, e.message(), true};
    }
}

// Where the cards disagree with their records, by card and item: the fixtures may set a value by
// hand, but an operation must move every card exactly as the records it writes say.
using Differences = std::map<std::pair<QString, QString>, double>;
Differences accountDifferences(Database& db) {
    const auto r = reconcileAccounts(db);
    if (!r) throw std::runtime_error("reconciliation: " + r.message().toStdString());
    Differences out;
    for (const AccountDifference& d : r.value().differences)
        out[{d.fykh, d.item}] = d.difference();
    return out;
}

// The differences found before an operation, as they must stand after it: a replaced card's under
// its new number, a returned card's gone.
Differences carriedOver(Database& db, const Differences& before) {
    Differences out;
    for (const auto& [key, difference] : before) {
        QString fykh = key.first;
        for (int hops = 0; hops < 16; ++hops) {
            const QVariant next = db.scalar("select xfykh from fy_hkb where fykh= :k", {{":k", fykh}});
            if (next.isNull() || db.exists("select fykh from fy_khkhb where fykh= :k", {{":k", fykh}})) break;
            fykh = next.toString();
        }
        if (db.exists("select fykh from fy_khkhb where fykh= :k", {{":k", fykh}}))
            out[{fykh, key.second}] = difference;
    }
    return out;
}

std::string listed(const Differences& d) {
    std::string out;
    for (const auto& [key, difference] : d)
        out += text(key.first + " " + key.second + " " + QString::number(difference)) + "\n";
    return out;
}

using Param = std::tuple<Backend, size_t>;

class AllOrNothing : public ::testing::TestWithParam<Param> {
  protected:
    Backend backend() const { return std::get<0>(GetParam()); }
    const OperationCase& operation() const { return operationCases().at(std::get<1>(GetParam())); }

    // A fresh demo world with the case's fixture, and the operation ready to run.
    std::pair<std::unique_ptr<TestWorld>, std::function<OpResult()>> prepared() {
        auto world = openWorld(backend());
        auto op = operation().prepare(*world);
        return {std::move(world), std::move(op)};
    }
};

TEST_P(AllOrNothing, EveryFailingStatementLeavesEveryTableAsItWas) {
    const OperationCase& c = operation();

    // The run that counts: it must succeed and change something, or the failing runs prove nothing.
    Counted counted;
    {
        auto [world, op] = prepared();
        const QStringList untouched = dumpTables(world->db);
        const Differences accountsBefore = accountDifferences(world->db);
        DatabaseFaults::count(world->db);
        const OpResult result = run(op);
        DatabaseFaults::off(world->db);
        ASSERT_TRUE(result.ok) << "the operation refused its own fixture: " << text(result.message);
        counted = {text(c.name), DatabaseFaults::statements(world->db), DatabaseFaults::writes(world->db)};
        ASSERT_FALSE(dumpTables(world->db) == untouched) << "the operation wrote nothing";
        const Differences expected = carriedOver(world->db, accountsBefore);
        const Differences found = accountDifferences(world->db);
        EXPECT_TRUE(found == expected) << "the cards no longer agree with their records as before:\nbefore\n"
                                       << listed(expected) << "after\n"
                                       << listed(found);
    }
    std::cout << "[ atomic   ] " << text(c.name) << ": " << counted.statements << " statements, "
              << counted.writes << " writing" << std::endl;

    auto [world, op] = prepared();
    const QStringList before = dumpTables(world->db);
    for (int n = 1; n <= counted.statements; ++n) {
        DatabaseFaults::failAt(world->db, n);
        const OpResult result = run(op);
        const bool fired = DatabaseFaults::fired(world->db);
        DatabaseFaults::off(world->db);
        SCOPED_TRACE("statement " + std::to_string(n) + " of " + std::to_string(counted.statements) +
                     " failing");
        ASSERT_TRUE(fired) << "the operation ran other statements than when it was counted";
        EXPECT_FALSE(result.escaped) << "a database error escaped the operation: " << text(result.message);
        EXPECT_FALSE(result.ok) << "the operation reported success although a statement failed";
        EXPECT_FALSE(result.message.trimmed().isEmpty()) << "the operator is not told why";
        EXPECT_TRUE(outsideTransaction(world->db)) << "the failure left a transaction open";
        const QStringList after = dumpTables(world->db);
        // A partial write changes the state the next runs start from: stop at the first one.
        ASSERT_TRUE(after == before) << "a partial write is left behind:\n"
                                     << text(dumpDifference(before, after));
    }

    // The failures left the connection sound: the operation still runs, with the same statements.
    DatabaseFaults::count(world->db);
    const OpResult again = run(op);
    DatabaseFaults::off(world->db);
    EXPECT_TRUE(again.ok) << "after the failures: " << text(again.message);
    EXPECT_EQ(DatabaseFaults::statements(world->db), counted.statements);
    countsTable()[backendName(backend())][std::get<1>(GetParam())] = counted;
}

INSTANTIATE_TEST_SUITE_P(Operations, AllOrNothing,
                         ::testing::Combine(::testing::ValuesIn(availableBackends()),
                                            ::testing::ValuesIn(caseIndexes())),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(backendName(std::get<0>(info.param))) + "_" +
                                    operationCases().at(std::get<1>(info.param)).id;
                         });

// The backends that did not run say so in the test output instead of passing unnoticed.
TEST(AllOrNothingBackends, PostgresRunsWhenConfigured) {
    if (const auto reason = backendUnavailable(Backend::Postgres)) GTEST_SKIP() << text(*reason);
    SUCCEED();
}

} // namespace
