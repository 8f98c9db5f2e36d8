#pragma once

#include <QString>

// What connecting the SMS device came to: the chip name shown in the status line, or why not.
struct SmsConnection {
    bool connected = false;
    QString chip;
    QString error;
};

// An SMS device on a port. Both calls block until the device has answered or its time limit has
// passed, so windows run them off the window thread (`SmsBatch`, `SmsConnectJob`). An
// implementation may be called from any thread, one call at a time.
class SmsDevice {
  public:
    virtual ~SmsDevice() = default;
    // `port` is the settings value `icom`: a number (0 infrared, 1, 2, ... serial) or a device path.
    virtual SmsConnection connect(const QString& port) = 0;
    virtual bool isConnected() const = 0;
    // True when the device accepted the whole message (every part of a long one).
    virtual bool send(const QString& phone, const QString& text) = 0;
};

// The device of a counter without a modem: never connected, sends nothing.
class NoSmsDevice : public SmsDevice {
  public:
    SmsConnection connect(const QString&) override { return {}; }
    bool isConnected() const override { return false; }
    bool send(const QString&, const QString&) override { return false; }
};
