#pragma once

#include <QDateTime>
#include <QTemporaryDir>

#include "core/services.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dialog_runner.h"
#include "platform/prompt.h"
#include "platform/receipt_printer.h"
#include "platform/report.h"
#include "platform/sms_device.h"

// The services of a program run without windows (test worlds, headless counters, benchmarks): the
// given settings file, a clock fixed at 2024-03-05 10:00, a scripted prompt, no SMS device, reports
// recorded instead of shown, dialogs answered by the test (declined when it sets none), receipts
// as the settings say (to the recorded reports unless a test points them at a printer), and a
// connection of the given name, not yet opened.
struct HeadlessServices {
    HeadlessServices(const QString& settingsFile, const QString& connection)
        : settings(settingsFile), clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0))), db(connection),
          receipts([this] { return settings.receiptPrinter(); }, reports, prompt), services{db,       session,
                                                                                            settings, clock,
                                                                                            prompt,   sms,
                                                                                            reports,  dialogs,
                                                                                            receipts} {}

    Settings settings;
    FixedClock clock;
    ScriptedPrompt prompt;
    NoSmsDevice sms;
    RecordingReportRenderer reports;
    ScriptedDialogRunner dialogs;
    Session session;
    Database db;
    ReceiptOutput receipts;
    Services services;
};

// A temporary program folder, as a first base: made before the services that live in it, removed
// after them.
struct TemporaryFolder {
    QTemporaryDir dir;
};
