#pragma once

class Database;
class Clock;
class Prompt;
class Settings;
class SmsDevice;
struct Session;

// What every operation and window is given: the connection, the run-time values, the settings,
// the clock, the prompt and the SMS device. Built once by the program (or by each test).
struct Services {
    Database& db;
    Session& session;
    Settings& settings;
    const Clock& clock;
    Prompt& prompt;
    SmsDevice& sms;
};
