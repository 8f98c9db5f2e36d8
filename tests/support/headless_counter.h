#pragma once

#include <QDateTime>
#include <QDir>

#include "core/services.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/store.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/report.h"
#include "platform/sms_device.h"

// A counter without windows, as the programs the tests and benchmarks start run one: the settings
// file of its program folder, a clock fixed at 2024-03-05 10:00, a scripted prompt, no SMS device,
// reports recorded instead of shown.
struct HeadlessCounter {
    explicit HeadlessCounter(const QString& programFolder, const QString& connection = "counter")
        : home(programFolder), settings(QDir(programFolder).filePath("mulan.ini")),
          clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0))), db(connection),
          services{db, session, settings, clock, prompt, sms, reports} {}

    // Opens the store the settings file names (the folder's SQLite file by default).
    bool open(QString* error, bool demo = false) {
        settings.load();
        if (!openStore(db, home, settings, clock, error, demo)) return false;
        reloadParameters(db, session, settings);
        return true;
    }

    QString home;
    Settings settings;
    FixedClock clock;
    ScriptedPrompt prompt;
    NoSmsDevice sms;
    RecordingReportRenderer reports;
    Session session;
    Database db;
    Services services;
};
