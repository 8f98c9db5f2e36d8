#pragma once

class Database;
class DialogRunner;
class Clock;
class Prompt;
class ReceiptOutput;
class ReportRenderer;
class Settings;
class SmsDevice;
struct Session;

// What every operation and window is given: the connection, the run-time values, the settings,
// the clock, the prompt, the SMS device, where reports go (preview and printer), how modal dialogs
// are run and where receipts go (the report engine or the receipt printer, and its cash drawer). Built once
// by the program (or by each test).
struct Services {
    Database& db;
    Session& session;
    Settings& settings;
    const Clock& clock;
    Prompt& prompt;
    SmsDevice& sms;
    ReportRenderer& reports;
    DialogRunner& dialogs;
    ReceiptOutput& receipts;
};
