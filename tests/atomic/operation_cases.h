#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "support/test_world.h"

// What one run of an operation reported: success, or a refusal with the message the operator is
// shown. `escaped` is set when a database error came out of the operation instead.
struct OpResult {
    bool ok = false;
    QString message;
    bool escaped = false;
};

template <class T> OpResult resultOf(const T& outcome) {
    return {outcome.ok(), outcome.message(), false};
}

// One confirmed operation of the program. `prepare` builds its fixture in a fresh demo world and
// returns the operation, bound to what the fixture made, ready to run once. A fixture that cannot
// be built throws std::runtime_error (use `require`).
struct OperationCase {
    std::string id; // the test's name: letters, digits and underscores
    QString name;   // as printed in the table of operations
    std::function<std::function<OpResult()>(TestWorld&)> prepare;
};

void require(bool condition, const QString& what);
template <class T> void require(const T& outcome, const QString& what) {
    require(outcome.ok(), what + ": " + outcome.message());
}

// Every confirmed operation. Adding an operation is adding one row here (or in another file's
// list appended below).
const std::vector<OperationCase>& operationCases();
// 0 … operationCases().size() - 1: the parameters of a suite run once per operation.
std::vector<size_t> caseIndexes();
