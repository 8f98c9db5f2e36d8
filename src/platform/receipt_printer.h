#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "platform/escpos.h"
#include "platform/report.h"

class Prompt;
class QThread;

// How this counter prints receipts, from its settings file.
struct ReceiptPrinterSettings {
    bool escpos = false; // the thermal printer; otherwise the report engine
    QString device;      // /dev/usb/lp0 or tcp://host:port
    int widthMm = 58;    // 58 or 80
    QString encoding = QStringLiteral("GB18030");
    bool drawer = true; // open the cash drawer after a cash payment
};

// Where a receipt printer is reached: a device file (/dev/usb/lp0) or a network printer
// (tcp://host:port, port 9100 when none is given).
struct PrinterAddress {
    enum class Kind { Device, Network };
    Kind kind = Kind::Device;
    QString path; // Device
    QString host; // Network
    quint16 port = 9100;

    // "tcp://host[:port]" or a path; nothing for an empty text or a bad port.
    static std::optional<PrinterAddress> parse(const QString& text);
    // What the settings file stores for what the operator typed: "host[:port]" becomes
    // "tcp://host:port", a path stays as it is.
    static QString normalise(const QString& typed);
};

// Sends the bytes to the printer, giving up once `timeoutMs` has passed. A network printer is asked
// for its paper status first, so one that is off, unplugged or out of paper is told from one that
// printed. Empty when the printer took everything; otherwise the reason, for the operator. Blocks:
// run it off the window thread.
QString sendToPrinter(const PrinterAddress& address, const QByteArray& bytes, int timeoutMs);

// A receipt laid out for the report engine, as the lines of a receipt printer: the large centred
// title (the shop's name) in double height, labels with their amounts flush right, table rows fitted
// to the columns with the amount columns kept whole, rules as dashes, bold kept.
escpos::Receipt receiptFromReport(const ReportDocument& document, int columns,
                                  const escpos::TextEncoder& encoder);

// Where the program's receipts go: to the report engine as before (`[receipt] mode=report`) or to
// the thermal receipt printer (`mode=escpos`), as many copies as the document asks for. The printer
// is written to on a worker thread, one job after the other; a job that fails tells the operator
// "小票打印失败：…，交易已保存。" and changes nothing that was committed. Settings are read on every
// call, so a change in the parameters window takes effect at once.
class ReceiptOutput : public QObject {
    Q_OBJECT
  public:
    using SettingsSource = std::function<ReceiptPrinterSettings()>;
    ReceiptOutput(SettingsSource settings, ReportRenderer& reports, Prompt& prompt,
                  QObject* parent = nullptr);
    ~ReceiptOutput() override; // waits for the job on its way (its time limit bounds the wait)

    bool usesPrinter() const;
    // Prints a receipt and keeps it as this counter's last one.
    void print(const ReportDocument& receipt);
    // A receipt the page path shows on screen first (the operator prints from the preview); the
    // receipt printer prints it at once.
    void preview(const ReportDocument& receipt);
    // Prints the last receipt again; false when nothing has been printed since the program started.
    bool reprintLast();
    bool hasLast() const { return last_.has_value(); }
    // Opens the cash drawer after a cash payment, when the receipt printer is in use and the drawer
    // setting is on. Nothing otherwise.
    void openDrawer();
    // A page showing the columns, the encoding and a cut on the printer given (the settings being
    // edited, before they are saved); a message either way.
    void printTestPage(const ReceiptPrinterSettings& printer, const QString& shopName);

    // Time a printer has to take one job, in milliseconds.
    void setTimeout(int ms) { timeoutMs_ = ms; }
    // Runs events until every job has finished; false when `ms` passed first.
    bool waitForIdle(int ms);

  private:
    struct Job {
        QString device;
        QByteArray bytes;
        QString failure; // "%1" is the reason
        QString success; // shown when the job went through; empty: nothing shown
    };
    void enqueue(const QString& device, const QByteArray& bytes, const QString& failure,
                 const QString& success = {});
    void startNext();

    SettingsSource settings_;
    ReportRenderer& reports_;
    Prompt& prompt_;
    int timeoutMs_ = 8000;
    std::optional<ReportDocument> last_;
    QList<Job> queue_;
    QThread* running_ = nullptr;
};
