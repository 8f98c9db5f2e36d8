#pragma once

#include <QDir>

#include "core/store.h"
#include "support/headless_services.h"

// A counter without windows, as the programs the tests and benchmarks start run one: the settings
// file of its program folder, a clock fixed at 2024-03-05 10:00, a scripted prompt, no SMS device,
// reports recorded instead of shown.
struct HeadlessCounter : HeadlessServices {
    explicit HeadlessCounter(const QString& programFolder, const QString& connection = "counter")
        : HeadlessServices(QDir(programFolder).filePath("mulan.ini"), connection), home(programFolder) {}

    // Opens the store the settings file names (the folder's SQLite file by default).
    bool open(QString* error, bool demo = false) {
        settings.load();
        if (!openStore(db, home, settings, clock, error, demo)) return false;
        reloadParameters(db, session, settings);
        return true;
    }

    QString home;
};
