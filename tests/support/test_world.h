#pragma once

#include <QTemporaryDir>
#include <ostream>

#include "core/services.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/report.h"
#include "platform/sms_device.h"

// A fresh world per test: its own program folder and database, a clock fixed at
// 2024-03-05 10:00:00, a scripted prompt, no SMS device, reports recorded instead of shown, the
// operator "admin" numbered "001".
struct TestWorld {
    explicit TestWorld(bool demo = false);
    ~TestWorld();

    QString home() const { return dir.path(); }

    QTemporaryDir dir;
    Settings settings;
    FixedClock clock;
    ScriptedPrompt prompt;
    NoSmsDevice sms;
    RecordingReportRenderer reports;
    Session session;
    Database db;
    Services services;

    // Small conveniences for assertions.
    QVariant scalar(const QString& sql, const Params& params = {}) { return db.scalar(sql, params); }
    int count(const QString& table, const QString& where = {}, const Params& params = {});
};

// The factory password the test worlds seed "admin" with.
inline constexpr const char* kTestAdminPassword = "8888";

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
