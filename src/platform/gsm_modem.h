#pragma once

#include "platform/sms_device.h"

#include <QMutex>
#include <QThread>
#include <atomic>

// How long each step of the AT dialogue may take before the modem counts as not answering.
struct ModemLimits {
    int wakeTries = 3;    // "AT" sent up to this many times to wake the modem
    int wakeMs = 1000;    // per "AT"
    int commandMs = 3000; // ATE0, AT+CMEE, AT+CMGF, AT+CGMM, ...
    int simMs = 5000;     // AT+CPIN?
    int promptMs = 5000;  // the "> " prompt after AT+CMGS
    int submitMs = 60000; // +CMGS and OK after the PDU: the network may take its time
};

// A GSM modem on a serial port, driven with AT commands in PDU mode. The port is opened by
// connect() and held open; every exchange runs on the modem's own thread, so the port is used by
// one thread only and calls from any thread are served one at a time.
class GsmModem : public SmsDevice {
  public:
    explicit GsmModem(ModemLimits limits = {});
    ~GsmModem() override;
    GsmModem(const GsmModem&) = delete;
    GsmModem& operator=(const GsmModem&) = delete;

    SmsConnection connect(const QString& port) override;
    bool isConnected() const override { return connected_; }
    bool send(const QString& phone, const QString& text) override;

    // Why the last connect or send failed (for the log and the status line's tool tip).
    QString lastError() const;

  private:
    class Link;
    template <class F> void onModemThread(F&& work);

    ModemLimits limits_;
    QThread thread_;
    Link* link_;
    std::atomic<bool> connected_ = false;
    std::atomic<unsigned> reference_; // ties the parts of a long message together
    mutable QMutex mutex_;
    QString lastError_;
};

// The serial device for the settings value `icom`. Numbers keep the meaning the counter has
// always given them (0 the infrared port, 1, 2, 3, ... the first, second, third serial port; also
// written "COM1"); anything else is a device path or name such as /dev/ttyUSB0.
QString serialPortName(const QString& icom);
