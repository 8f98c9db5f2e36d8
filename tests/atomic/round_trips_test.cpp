#include <gtest/gtest.h>

#include <iostream>

#include "atomic/database_faults.h"
#include "atomic/operation_cases.h"
#include "atomic/store_backend.h"

// Every statement an operation sends is a round trip to the store: over a branch's network each
// costs tens of milliseconds, and on a shared server it is time the card's row stays locked. The
// counter's operations keep within these counts (BEGIN and COMMIT included), so a change that adds
// a statement to one of them is seen here and weighed, and the table in bench/README.md follows.

namespace {

struct Budget {
    const char* id; // the operation's case in operation_cases.cpp
    int sqlite;
    int postgres; // the serial number's lock is one statement more on a shared server
};

const Budget kBudgets[] = {
    {"CardIssue", 19, 20},
    {"Recharge", 9, 10},
    // A goods line in stock and a conversion to cash: the stock and the conversion's record are
    // one statement each.
    {"CheckoutCash", 11, 12},
    {"CheckoutStoredValue", 11, 12},
    {"CheckoutCombined", 11, 12},
    {"CheckoutWalkInAppointment", 12, 13},
    {"Reversal", 10, 11},
    {"CountUse", 12, 13},
    {"PointsExchange", 11, 12},
};

const OperationCase& caseById(const std::string& id) {
    for (const OperationCase& c : operationCases())
        if (c.id == id) return c;
    throw std::runtime_error("no operation case " + id);
}

using Param = std::tuple<Backend, Budget>;

class RoundTrips : public ::testing::TestWithParam<Param> {};

TEST_P(RoundTrips, OperationKeepsWithinItsStatements) {
    const auto [backend, budget] = GetParam();
    auto world = openWorld(backend);
    const auto op = caseById(budget.id).prepare(*world);
    DatabaseFaults::count(world->db);
    const OpResult result = op();
    DatabaseFaults::off(world->db);
    ASSERT_TRUE(result.ok) << text(result.message);
    const int sent = DatabaseFaults::statements(world->db);
    const int allowed = backend == Backend::Postgres ? budget.postgres : budget.sqlite;
    std::cout << "[ trips    ] " << backendName(backend) << " " << budget.id << ": " << sent << std::endl;
    EXPECT_LE(sent, allowed) << "a statement was added to " << budget.id;
}

INSTANTIATE_TEST_SUITE_P(Operations, RoundTrips,
                         ::testing::Combine(::testing::ValuesIn(availableBackends()),
                                            ::testing::ValuesIn(kBudgets)),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(backendName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).id;
                         });

} // namespace
