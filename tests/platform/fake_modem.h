#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>

// A GSM modem played on a pseudo-terminal: the program opens the terminal's device path as its
// serial port and holds the AT dialogue with it. The script says how the modem behaves; what it
// received is recorded (commands, and each message decoded from its PDU).
class FakeModem {
  public:
    struct Script {
        QByteArray model = "SIM800C";           // answer to AT+CGMM; empty: ERROR
        QByteArray manufacturer = "SIMCOM_Ltd"; // answer to AT+CGMI; empty: ERROR
        QByteArray pin = "READY";               // +CPIN: state; empty: +CME ERROR: 10 (no SIM)
        bool silent = false;                    // never answers anything
        bool noPrompt = false;                  // AT+CMGS gets no "> ", though the modem waits for the PDU
        QStringList refused;                    // numbers whose messages get +CMS ERROR: 500
        QList<QByteArray> notices;              // unsolicited lines sent ahead of every answer
        int sleepyAts = 0;                      // the first "AT"s go unanswered (a modem waking up)
        int submitDelayMs = 0;                  // time the network takes to take a message
    };

    // One message part as the modem took it.
    struct Part {
        int cmgsLength = 0; // the number given with AT+CMGS
        QByteArray pdu;     // hex, as written after the prompt
        QString phone;      // destination, "+" for an international number
        int coding = 0;     // data coding scheme: 0 GSM 7-bit, 8 UCS2
        QString text;
        int reference = -1; // concatenation header, -1 when none
        int total = 1;
        int sequence = 1;
    };

    FakeModem() : FakeModem(Script()) {}
    explicit FakeModem(Script script);
    ~FakeModem();
    FakeModem(const FakeModem&) = delete;
    FakeModem& operator=(const FakeModem&) = delete;

    QString path() const { return path_; }
    QStringList commands() const;
    QList<Part> parts() const;
    // Whole messages, the parts of a long one put back together: "phone: text".
    QStringList messages() const;

    void setSilent(bool silent);
    void setNoPrompt(bool noPrompt);

    // Reads an SMS-SUBMIT PDU (hex, with its service centre field); phone empty when unreadable.
    static Part decode(const QByteArray& hex);

    // Called on the modem's thread with every command line and every message part (the demo's log).
    std::function<void(const QString&)> onCommand;
    std::function<void(const Part&)> onPart;

  private:
    void run();
    void feed(char c);
    void answer(const QByteArray& line);
    void submit();
    void reply(const QByteArray& line);
    void writeRaw(const QByteArray& data);

    mutable QMutex mutex_;
    Script script_;
    QStringList commands_;
    QList<Part> parts_;
    int master_ = -1;
    int slave_ = -1;
    QString path_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
    // Dialogue state, used on the modem thread only.
    QByteArray line_;
    QByteArray pdu_;
    bool echo_ = true;
    bool pduMode_ = false;
    bool entering_ = false; // between "> " and Ctrl-Z
    int expected_ = 0;
    int reference_ = 0;
};
