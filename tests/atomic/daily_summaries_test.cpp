#include <gtest/gtest.h>

#include "atomic/operation_cases.h"
#include "atomic/store_backend.h"
#include "core/daily_summaries.h"

// The totals per day that the statistics read are written with the records: after every confirmed
// operation (checkouts, reversals, count uses, deposits, exchanges and their undoing, imports,
// clean-ups) they equal what the records give.

namespace {

using Param = std::tuple<Backend, size_t>;

class DailySummariesAfter : public ::testing::TestWithParam<Param> {};

TEST_P(DailySummariesAfter, TheOperationKeepsThemEqualToTheRecords) {
    auto world = openWorld(std::get<0>(GetParam()));
    const OperationCase& c = operationCases().at(std::get<1>(GetParam()));
    const auto op = c.prepare(*world);
    ASSERT_TRUE(daily::differences(world->db).isEmpty()) << "the fixture of " << text(c.name);
    OpResult result;
    try {
        result = op();
    } catch (const DbError& e) {
        FAIL() << text(e.message());
    }
    ASSERT_TRUE(result.ok) << text(result.message);
    const QStringList differences = daily::differences(world->db);
    EXPECT_TRUE(differences.isEmpty()) << text(differences.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Operations, DailySummariesAfter,
                         ::testing::Combine(::testing::ValuesIn(availableBackends()),
                                            ::testing::ValuesIn(caseIndexes())),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(backendName(std::get<0>(info.param))) + "_" +
                                    operationCases().at(std::get<1>(info.param)).id;
                         });

} // namespace
