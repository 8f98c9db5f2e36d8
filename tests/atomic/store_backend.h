#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_world.h"

// The stores the all-or-nothing tests run on. SQLite always runs. PostgreSQL runs when
// MULAN_TEST_PGSQL names a throw-away server (see support/test_world.h); otherwise a visible
// skipped test says it did not run.
std::vector<Backend> availableBackends();
const char* backendName(Backend backend);
inline void PrintTo(Backend backend, std::ostream* os) {
    *os << backendName(backend);
}
// Why the backend cannot run here; nothing when it can.
std::optional<QString> backendUnavailable(Backend backend);

// Text for a test's failure message.
inline std::string text(const QString& s) {
    return s.toStdString();
}
// A count the environment may change (how many kills, how many operations), else `fallback`.
inline int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

// A fresh demo world on the backend. Throws std::runtime_error when the store cannot be opened.
std::unique_ptr<TestWorld> openWorld(Backend backend);

// What differs between two dumps, a few lines of each side, for a failure message.
QString dumpDifference(const QStringList& before, const QStringList& after);
// True when the connection holds no open transaction (a leaked one would keep the write lock).
bool outsideTransaction(Database& db);
