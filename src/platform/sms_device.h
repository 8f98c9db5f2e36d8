#pragma once

#include <QString>

// An SMS device on a port. connect() returns the device's name (shown in the status line) or an
// empty text when nothing answers.
class SmsDevice {
public:
    virtual ~SmsDevice() = default;
    virtual QString connect(int port) = 0;
    virtual bool isConnected() const = 0;
    virtual bool send(const QString& phone, const QString& text) = 0;
};

// The device of a counter without a modem: never connected, sends nothing.
class NoSmsDevice : public SmsDevice {
public:
    QString connect(int) override { return {}; }
    bool isConnected() const override { return false; }
    bool send(const QString&, const QString&) override { return false; }
};
