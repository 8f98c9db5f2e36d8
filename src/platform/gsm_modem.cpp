#include "platform/gsm_modem.h"

#include "platform/sms_pdu.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QRandomGenerator>
#include <QSerialPort>

#include <optional>

Q_LOGGING_CATEGORY(lcModem, "mulan.sms")

namespace {

constexpr char kEsc = 0x1B;
constexpr char kCtrlZ = 0x1A;

// A command's answer: the information lines and how it ended.
struct Reply {
    enum Result { Ok, Error, Timeout } result = Timeout;
    QList<QByteArray> lines;
    QByteArray final;
    bool ok() const { return result == Ok; }
    // The first line that starts with `prefix`.
    QByteArray line(const QByteArray& prefix) const {
        for (const QByteArray& l : lines)
            if (l.startsWith(prefix)) return l;
        return {};
    }
    QString describe() const {
        return result == Timeout ? QObject::tr("没有应答") : QString::fromLatin1(final);
    }
};

bool isFinal(const QByteArray& line) {
    return line == "OK" || line == "ERROR" || line.startsWith("+CME ERROR") || line.startsWith("+CMS ERROR");
}

// Lines a modem sends on its own (status reports, incoming calls and messages, start-up notices);
// they are never the answer to a command.
bool isUnsolicited(const QByteArray& line) {
    static const QList<QByteArray> words = {"RING",       "RDY",  "Call Ready", "SMS Ready",
                                            "NO CARRIER", "BUSY", "NO ANSWER",  "NORMAL POWER DOWN",
                                            "PB DONE"};
    return line.startsWith('^') || words.contains(line);
}

// The chip name in the answer to AT+CGMM or AT+CGMI: "+CGMM: SIM800" or the bare "SIM800".
QString chipName(const Reply& reply, const QByteArray& command) {
    if (!reply.ok()) return {};
    const QByteArray tag = command.mid(2) + ":"; // "+CGMM:"
    for (const QByteArray& l : reply.lines) {
        QByteArray name;
        if (l.startsWith(tag)) {
            name = l.mid(tag.size());
        } else if (!l.startsWith('+') && !isUnsolicited(l)) {
            name = l;
        } else {
            continue;
        }
        name = name.trimmed();
        if (name.startsWith('"') && name.endsWith('"') && name.size() >= 2)
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty()) return QString::fromLatin1(name).trimmed();
    }
    return {};
}

} // namespace

// The open port and the dialogue over it. Lives on the modem thread.
class GsmModem::Link : public QObject {
  public:
    explicit Link(const ModemLimits& limits) : limits_(limits) {}

    SmsConnection open(const QString& setting) {
        close();
        const QString name = serialPortName(setting);
        port_ = new QSerialPort(this);
        port_->setPortName(name);
        port_->setBaudRate(QSerialPort::Baud9600);
        port_->setDataBits(QSerialPort::Data8);
        port_->setParity(QSerialPort::NoParity);
        port_->setStopBits(QSerialPort::OneStop);
        port_->setFlowControl(QSerialPort::NoFlowControl);
        if (!port_->open(QIODevice::ReadWrite)) {
            const QString why = QObject::tr("无法打开串口%1：%2").arg(name, port_->errorString());
            close();
            return fail(why);
        }
        // The modem may still sit at a message prompt left over from before: leave it first.
        write(QByteArray(1, kEsc));
        if (!wake()) return fail(QObject::tr("调制解调器没有应答"));
        if (const Reply r = command("ATE0"); !r.ok()) return fail(QObject::tr("ATE0失败：") + r.describe());
        // Numeric error codes help the log; an older modem without them still works.
        if (command("AT+CMEE=1").result == Reply::Timeout) return fail(QObject::tr("调制解调器没有应答"));
        const Reply pin = command("AT+CPIN?", limits_.simMs);
        if (!pin.ok() || pin.line("+CPIN:").mid(6).trimmed() != "READY") {
            const QByteArray state = pin.line("+CPIN:");
            return fail(QObject::tr("SIM卡未就绪：") +
                        (state.isEmpty() ? pin.describe() : QString::fromLatin1(state)));
        }
        if (const Reply r = command("AT+CMGF=0"); !r.ok())
            return fail(QObject::tr("调制解调器不支持PDU模式：") + r.describe());
        QString chip = chipName(command("AT+CGMM"), "AT+CGMM");
        if (chip.isEmpty()) chip = chipName(command("AT+CGMI"), "AT+CGMI");
        if (chip.isEmpty()) chip = QStringLiteral("GSM");
        setting_ = setting;
        return {true, chip, {}};
    }

    bool send(const QString& phone, const QString& text, quint8 reference, QString* error) {
        const QList<smspdu::Pdu> pdus = smspdu::submitPdus(phone, text, reference);
        if (pdus.isEmpty()) return failed(error, QObject::tr("号码或内容无法编码：") + phone);
        if (!port_ || !port_->isOpen()) {
            // The port went away (a USB modem unplugged and back): open it again as connected.
            if (setting_.isEmpty() || !open(setting_).connected) return failed(error, lastOpenError_);
        }
        if (!command("AT", limits_.wakeMs).ok() && !resync())
            return failed(error, QObject::tr("调制解调器没有应答"));
        for (const smspdu::Pdu& pdu : pdus) {
            discardInput();
            write("AT+CMGS=" + QByteArray::number(pdu.tpduLength) + "\r");
            const std::optional<QByteArray> refused = awaitPrompt(limits_.promptMs);
            if (refused) {
                // No prompt: leave whatever state the modem is in and find it again.
                write(QByteArray(1, kEsc));
                resync();
                return failed(error, refused->isEmpty() ? QObject::tr("没有收到短信输入提示")
                                                        : QString::fromLatin1(*refused));
            }
            write(pdu.hex + kCtrlZ);
            const Reply r = awaitFinal(limits_.submitMs, {});
            if (r.result == Reply::Timeout) {
                write(QByteArray(1, kEsc));
                resync();
                return failed(error, QObject::tr("发送短信没有应答"));
            }
            if (!r.ok() || r.line("+CMGS:").isEmpty())
                return failed(error, QObject::tr("短信被拒绝：") + r.describe());
        }
        return true;
    }

    void close() {
        if (!port_) return;
        port_->close();
        delete port_;
        port_ = nullptr;
        buffer_.clear();
    }

  private:
    SmsConnection fail(const QString& why) {
        close();
        lastOpenError_ = why;
        return {false, {}, why};
    }
    static bool failed(QString* error, const QString& why) {
        if (error) *error = why;
        return false;
    }

    void write(const QByteArray& data) {
        if (!port_) return;
        port_->write(data);
        port_->waitForBytesWritten(limits_.commandMs);
    }

    // Forgets whatever the modem said unasked since the last exchange.
    void discardInput() {
        if (!port_) return;
        while (port_->waitForReadyRead(0))
            ;
        port_->readAll();
        buffer_.clear();
    }

    // Reads what has arrived, waiting at most until `deadline`; false when nothing came.
    bool readMore(const QDeadlineTimer& deadline) {
        if (!port_ || !port_->isOpen()) return false;
        if (port_->bytesAvailable() == 0) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0 || !port_->waitForReadyRead(int(left))) return false;
        }
        buffer_ += port_->readAll();
        return true;
    }

    // The next complete, non-empty line of the buffer.
    std::optional<QByteArray> takeLine() {
        while (true) {
            qsizetype end = 0;
            while (end < buffer_.size() && buffer_[end] != '\r' && buffer_[end] != '\n')
                ++end;
            if (end == buffer_.size()) return std::nullopt;
            const QByteArray line = buffer_.left(end).trimmed();
            buffer_.remove(0, end + 1);
            if (!line.isEmpty()) return line;
        }
    }

    // Lines up to a final result code; the echo of `sent` is dropped.
    Reply awaitFinal(int ms, const QByteArray& sent) {
        Reply reply;
        const QDeadlineTimer deadline(ms);
        while (true) {
            while (const std::optional<QByteArray> line = takeLine()) {
                if (!sent.isEmpty() && line->compare(sent, Qt::CaseInsensitive) == 0) continue;
                if (isFinal(*line)) {
                    reply.final = *line;
                    reply.result = *line == "OK" ? Reply::Ok : Reply::Error;
                    return reply;
                }
                reply.lines << *line;
            }
            if (!readMore(deadline)) return reply;
        }
    }

    Reply command(const QByteArray& cmd, int ms = -1) {
        discardInput();
        write(cmd + "\r");
        return awaitFinal(ms < 0 ? limits_.commandMs : ms, cmd);
    }

    // Waits for the "> " prompt after AT+CMGS. Nothing when it came; else the error the modem
    // gave instead (empty when it gave none within the limit).
    std::optional<QByteArray> awaitPrompt(int ms) {
        const QDeadlineTimer deadline(ms);
        while (true) {
            // Complete lines before the prompt are unsolicited notices, or the refusal.
            while (true) {
                qsizetype start = 0;
                while (start < buffer_.size() && (buffer_[start] == '\r' || buffer_[start] == '\n'))
                    ++start;
                if (start < buffer_.size() && buffer_[start] == '>') {
                    buffer_.remove(0, start + 1);
                    if (buffer_.startsWith(' ')) buffer_.remove(0, 1);
                    return std::nullopt;
                }
                const std::optional<QByteArray> line = takeLine();
                if (!line) break;
                if (isFinal(*line)) return *line;
            }
            if (!readMore(deadline)) return QByteArray();
        }
    }

    bool wake() {
        for (int i = 0; i < limits_.wakeTries; ++i)
            if (command("AT", limits_.wakeMs).ok()) return true;
        return false;
    }

    // Back to a known state after a lost prompt or answer: awake, no echo, PDU mode.
    bool resync() {
        write(QByteArray(1, kEsc));
        return wake() && command("ATE0").ok() && command("AT+CMGF=0").ok();
    }

    ModemLimits limits_;
    QSerialPort* port_ = nullptr;
    QByteArray buffer_;
    QString setting_;
    QString lastOpenError_;
};

GsmModem::GsmModem(ModemLimits limits)
    : limits_(limits), link_(new Link(limits)), reference_(QRandomGenerator::global()->bounded(256u)) {
    thread_.setObjectName("sms-modem");
    link_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, link_, &QObject::deleteLater);
    thread_.start();
}

GsmModem::~GsmModem() {
    onModemThread([this] { link_->close(); });
    thread_.quit();
    thread_.wait();
}

template <class F> void GsmModem::onModemThread(F&& work) {
    if (QThread::currentThread() == &thread_) {
        work();
        return;
    }
    QMetaObject::invokeMethod(link_, std::forward<F>(work), Qt::BlockingQueuedConnection);
}

SmsConnection GsmModem::connect(const QString& port) {
    SmsConnection result;
    onModemThread([&] { result = link_->open(port); });
    connected_ = result.connected;
    QMutexLocker lock(&mutex_);
    lastError_ = result.error;
    if (result.connected) {
        qCInfo(lcModem) << "modem on" << serialPortName(port) << "chip" << result.chip;
    } else {
        qCWarning(lcModem) << "modem on" << serialPortName(port) << "not connected:" << result.error;
    }
    return result;
}

bool GsmModem::send(const QString& phone, const QString& text) {
    if (!connected_) {
        QMutexLocker lock(&mutex_);
        lastError_ = QObject::tr("短信设备没有连接");
        return false;
    }
    bool sent = false;
    QString error;
    onModemThread([&] { sent = link_->send(phone, text, quint8(reference_++), &error); });
    QMutexLocker lock(&mutex_);
    lastError_ = error;
    if (!sent) qCWarning(lcModem) << "message to" << phone << "not sent:" << error;
    return sent;
}

QString GsmModem::lastError() const {
    QMutexLocker lock(&mutex_);
    return lastError_;
}

QString serialPortName(const QString& icom) {
    QString text = icom.trimmed();
    if (text.startsWith("COM", Qt::CaseInsensitive) && text.size() > 3) text = text.mid(3);
    bool number = false;
    const int n = text.toInt(&number);
    if (!number || n < 0) return icom.trimmed();
#ifdef Q_OS_WIN
    return n == 0 ? QStringLiteral("COM1") : QStringLiteral("COM%1").arg(n);
#else
    return n == 0 ? QStringLiteral("/dev/ircomm0") : QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}
