/*
 * Plays the modem's side of an AT dialogue over a pseudo-terminal and records what it receives.
 * The constructor opens the terminal pair and starts a thread. Its run loop polls the master end
 * and passes each byte to feed. feed builds command lines for answer, or, after AT+CMGS, collects
 * a hex PDU until Ctrl-Z and then calls submit, which checks the PDU with decode. The script,
 * commands_ and parts_ are shared with the test thread under mutex_.
 */
#include "fake_modem.h"

#include <QMap>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The GSM default alphabet by septet value, and the characters behind an escape.
const QString& gsmTable() {
    // Indexed by septet value. The assertion checks there are 128 entries, one for every 7-bit
    // value.
    static const QString table = QString::fromUtf8("@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞ\x1b"
                                                   "ÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
                                                   "¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿"
                                                   "abcdefghijklmnopqrstuvwxyzäöñüà");
    Q_ASSERT(table.size() == 128);
    return table;
}
// Maps the septet that follows an escape to its character; any code not listed reads as '?'.
QChar gsmExtension(int code) {
    switch (code) {
    case 0x14:
        return '^';
    case 0x28:
        return '{';
    case 0x29:
        return '}';
    case 0x2F:
        return '\\';
    case 0x3C:
        return '[';
    case 0x3D:
        return '~';
    case 0x3E:
        return ']';
    case 0x40:
        return '|';
    case 0x65:
        return QChar(0x20AC);
    default:
        return '?';
    }
}

} // namespace

FakeModem::FakeModem(Script script) : script_(std::move(script)) {
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    // If openpty fails the constructor returns with path_ empty and no thread started, which
    // callers detect through path().
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) return;
    path_ = QString::fromLocal8Bit(name);
    thread_ = std::thread([this] { run(); });
}

// stop_ is set before the join, so run sees it within one 20 ms poll. The descriptors are closed
// only after the thread has ended.
FakeModem::~FakeModem() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

QStringList FakeModem::commands() const {
    QMutexLocker lock(&mutex_);
    return commands_;
}

QList<FakeModem::Part> FakeModem::parts() const {
    QMutexLocker lock(&mutex_);
    return parts_;
}

// Parts with a reference are grouped by phone and reference and keyed by sequence, so they join in
// sequence order whatever order they arrive in. A message is listed once its group holds total
// parts, for example at the third part of a 3-part message.
QStringList FakeModem::messages() const {
    QStringList out;
    QMap<QPair<QString, int>, QMap<int, QString>> pending;
    for (const Part& p : parts()) {
        if (p.reference < 0) {
            out << p.phone + ": " + p.text;
            continue;
        }
        auto& got = pending[{p.phone, p.reference}];
        got[p.sequence] = p.text;
        if (got.size() == p.total) out << p.phone + ": " + QStringList(got.values()).join(QString());
    }
    return out;
}

void FakeModem::setSilent(bool silent) {
    QMutexLocker lock(&mutex_);
    script_.silent = silent;
}

void FakeModem::setNoPrompt(bool noPrompt) {
    QMutexLocker lock(&mutex_);
    script_.noPrompt = noPrompt;
}

void FakeModem::run() {
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[512];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        // A failed or empty read backs off for 10 ms instead of spinning.
        if (n <= 0) {
            ::usleep(10000);
            continue;
        }
        for (ssize_t i = 0; i < n; ++i)
            feed(buf[i]);
    }
}

// Retries on EAGAIN and EINTR until every byte is written. Any other error drops the rest without
// a report.
void FakeModem::writeRaw(const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(master_, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        if (n > 0) done += n;
    }
}

void FakeModem::reply(const QByteArray& line) {
    writeRaw("\r\n" + line + "\r\n");
}

// silent is checked for every byte, so a silent modem also ignores its input and keeps its partial
// line.
void FakeModem::feed(char c) {
    {
        QMutexLocker lock(&mutex_);
        if (script_.silent) return;
    }
    // During PDU entry bytes are not echoed or parsed: Ctrl-Z submits, ESC drops the PDU, and
    // every other byte is appended.
    if (entering_) {
        if (c == 0x1A) {
            entering_ = false;
            submit();
        } else if (c == 0x1B) {
            entering_ = false;
            pdu_.clear();
        } else {
            pdu_ += c;
        }
        return;
    }
    if (echo_) writeRaw(QByteArray(1, c));
    if (c == '\r') {
        const QByteArray line = line_.trimmed();
        line_.clear();
        // A command ends at CR and blank lines are ignored. LF is dropped, so CR LF endings also
        // work.
        if (!line.isEmpty()) answer(line);
    } else if (c == 0x1B || c == 0x1A) {
        line_.clear();
    } else if (c != '\n') {
        line_ += c;
    }
}

void FakeModem::answer(const QByteArray& line) {
    Script script;
    {
        QMutexLocker lock(&mutex_);
        commands_ << QString::fromLatin1(line);
        script = script_;
    }
    if (onCommand) onCommand(QString::fromLatin1(line));
    const QByteArray cmd = line.toUpper();
    // Each bare AT uses up one of sleepyAts on the live script, with no reply and no notices. With
    // 2, the third AT gets OK.
    if (cmd == "AT" && script.sleepyAts > 0) {
        QMutexLocker lock(&mutex_);
        --script_.sleepyAts;
        return;
    }
    // This is checked before the mode test and the notices, so the modem accepts AT+CMGS here even
    // in text mode and sends nothing back.
    if (cmd.startsWith("AT+CMGS=") && script.noPrompt) {
        // The prompt is lost: the modem takes what follows as the message until Ctrl-Z or ESC.
        expected_ = cmd.mid(8).toInt();
        pdu_.clear();
        entering_ = true;
        return;
    }
    // The notices come before every answer, ERROR answers included.
    for (const QByteArray& notice : script.notices)
        reply(notice);
    if (cmd == "AT" || cmd == "AT+CMEE=1") {
        reply("OK");
    } else if (cmd == "ATE0" || cmd == "ATE1") {
        echo_ = cmd == "ATE1";
        reply("OK");
    } else if (cmd == "AT+CPIN?") {
        if (script.pin.isEmpty()) {
            reply("+CME ERROR: 10");
        } else {
            reply("+CPIN: " + script.pin);
            reply("OK");
        }
    } else if (cmd == "AT+CMGF=0" || cmd == "AT+CMGF=1") {
        pduMode_ = cmd.endsWith('0');
        reply("OK");
    } else if (cmd == "AT+CGMM" || cmd == "AT+CGMI") {
        const QByteArray name = cmd == "AT+CGMM" ? script.model : script.manufacturer;
        if (name.isEmpty()) {
            reply("ERROR");
        } else {
            reply(name);
            reply("OK");
        }
    } else if (cmd.startsWith("AT+CMGS=") && pduMode_) {
        expected_ = cmd.mid(8).toInt();
        pdu_.clear();
        entering_ = true;
        writeRaw("\r\n> ");
    } else {
        reply("ERROR");
    }
}

void FakeModem::submit() {
    Part part = decode(pdu_);
    part.cmgsLength = expected_;
    part.pdu = pdu_;
    pdu_.clear();
    const QByteArray bytes = QByteArray::fromHex(part.pdu);
    // This is the length the AT+CMGS number must match: all octets except the length byte and the
    // service centre it counts. For example, 26 octets starting with 0 give 25.
    const int tpdu = bytes.isEmpty() ? 0 : int(bytes.size()) - 1 - quint8(bytes[0]);
    QStringList refused;
    int delayMs = 0;
    {
        QMutexLocker lock(&mutex_);
        refused = script_.refused;
        delayMs = script_.submitDelayMs;
    }
    // The delay runs on the modem thread, so no input is read while it lasts.
    if (delayMs > 0) ::usleep(useconds_t(delayMs) * 1000);
    // A length mismatch or an unreadable number is rejected before refusal is checked. Rejected
    // parts are never recorded and never reach onPart.
    if (part.phone.isEmpty() || tpdu != expected_) {
        reply("+CMS ERROR: 304"); // invalid PDU mode parameter
        return;
    }
    if (refused.contains(part.phone)) {
        reply("+CMS ERROR: 500");
        return;
    }
    {
        QMutexLocker lock(&mutex_);
        parts_ << part;
    }
    if (onPart) onPart(part);
    // References count from 0, go up only for accepted parts, and wrap at 256.
    reply("+CMGS: " + QByteArray::number(reference_++ % 256));
    reply("OK");
}

FakeModem::Part FakeModem::decode(const QByteArray& hex) {
    Part part;
    const QByteArray b = QByteArray::fromHex(hex);
    int i = 0;
    // Returns -1 past the end, so a short PDU gives an incomplete part with an empty phone instead
    // of reading out of range.
    auto at = [&](int k) { return k < b.size() ? int(quint8(b[k])) : -1; };
    if (at(0) < 0) return part;
    i = 1 + at(0); // service centre
    const int first = at(i++);
    ++i; // message reference
    const int digits = at(i++);
    const int type = at(i++);
    if (first < 0 || digits <= 0 || type < 0) return part;
    QString phone = type == 0x91 ? "+" : "";
    for (int k = 0; k < digits; ++k) {
        const int octet = at(i + k / 2);
        if (octet < 0) return part;
        // Digits are semi-octets with the low nibble first: the octet 0x31 gives "13".
        phone += QChar('0' + ((k % 2 == 0) ? (octet & 0xF) : (octet >> 4)));
    }
    // Rounds an odd digit count up: 11 digits take 6 octets.
    i += (digits + 1) / 2;
    ++i; // protocol identifier
    part.coding = at(i++);
    const int vpf = (first >> 3) & 3;
    // The validity period format decides what to skip: nothing for 0, one octet for 2, and seven
    // otherwise.
    i += vpf == 2 ? 1 : (vpf == 0 ? 0 : 7);
    const int udl = at(i++);
    if (udl < 0) return part;
    const QByteArray ud = b.mid(i);
    int headerOctets = 0;
    // Bit 0x40 means the user data starts with a header whose first octet is its length. Only a
    // concatenation element of type 0 and length 3 fills in reference, total and sequence.
    if (first & 0x40) {
        headerOctets = 1 + quint8(ud[0]);
        if (ud.size() >= 6 && ud[1] == 0 && ud[2] == 3) {
            part.reference = quint8(ud[3]);
            part.total = quint8(ud[4]);
            part.sequence = quint8(ud[5]);
        }
    }
    // For UCS2, udl counts octets, so the characters are read as big-endian pairs after the
    // header. An odd final octet is ignored.
    if (part.coding == 8) {
        for (int k = headerOctets; k + 1 < udl && k + 1 < ud.size(); k += 2)
            part.text += QChar((quint8(ud[k]) << 8) | quint8(ud[k + 1]));
    } else {
        // Septets are counted from the start of the user data, header included.
        const int skip = (headerOctets * 8 + 6) / 7;
        bool escaped = false;
        // A 6-octet header gives (48 + 6) / 7 = 7 septets to skip. Septet s is taken from bit 7s
        // across the two octets that hold it.
        for (int s = skip; s < udl; ++s) {
            const int bit = s * 7;
            const int lo = bit / 8 < ud.size() ? quint8(ud[bit / 8]) : 0;
            const int hi = bit / 8 + 1 < ud.size() ? quint8(ud[bit / 8 + 1]) : 0;
            const int septet = (((hi << 8) | lo) >> (bit % 8)) & 0x7F;
            if (escaped) {
                part.text += gsmExtension(septet);
                escaped = false;
            } else if (septet == 0x1B) {
                escaped = true;
            } else {
                part.text += gsmTable().at(septet);
            }
        }
    }
    // phone is set only here, so every early return leaves it empty, and submit treats that as
    // unreadable.
    part.phone = phone;
    return part;
}
