/*
 * Turns report documents into receipt-printer output and delivers it. PrinterAddress::parse reads
 * the settings text as a device file or a TCP host and port, and sendToPrinter writes bytes to
 * either under one deadline, returning an empty string on success or the reason for the operator.
 * Converter flattens a ReportDocument into escpos::Receipt lines, with table column widths fixed
 * once from the widest amounts. ReceiptOutput reads settings on every call and sends each receipt
 * to the report renderer or to the printer. Printer jobs wait in a queue and run one worker thread
 * at a time; each finished thread starts the next job from the event loop.
 */
#include "platform/receipt_printer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

#include "platform/prompt.h"
#include "platform/texts.h"

namespace {

// Milliseconds left, clamped at zero, so poll and the socket waits return at once after expiry
// instead of getting a negative timeout, which poll takes as waiting forever.
int remaining(const QDeadlineTimer& deadline) {
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

// Each write waits for poll to report the device writable, so the single deadline bounds the whole
// transfer. The descriptor is closed on every path after a successful open.
QString sendToDevice(const QString& path, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    // Non-blocking, so a printer that is off cannot hold the worker past its time limit.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // errno is read straight after the failed open, before any other call can change it.
    if (fd < 0) return tr("无法打开打印机 %1（%2）").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    qsizetype done = 0;
    QString error;
    // A write may accept only part of what it is offered: with 300 bytes and 100 taken, `done`
    // becomes 100 and the next write starts at that offset.
    while (done < bytes.size()) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, remaining(deadline));
        // Zero means the time ran out before the device was writable; the expiry check also
        // catches a poll that returned just as time ran out.
        if (ready == 0 || deadline.hasExpired()) {
            error = tr("打印机没有应答");
            break;
        }
        // A signal interrupted poll; looping again waits only for the time still left.
        if (ready < 0 && errno == EINTR) continue;
        // Error, hang-up or invalid descriptor ends the job at once instead of retrying until the
        // deadline.
        if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            error = tr("打印机 %1 出错").arg(path);
            break;
        }
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            // The device buffer filled between poll and write, or a signal interrupted it; go back
            // to poll.
            if (errno == EAGAIN || errno == EINTR) continue;
            error = tr("写入打印机 %1 失败（%2）").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
        done += n;
    }
    ::close(fd);
    // Empty means every byte was written.
    return error;
}

// Connects, asks for the paper status and waits for one answer byte, refuses to print when that
// byte reports no paper, then writes and waits for the socket buffer to drain. Each blocking wait
// gets only what is left of the shared deadline.
QString sendToNetwork(const QString& host, quint16 port, const QByteArray& bytes,
                      const QDeadlineTimer& deadline) {
    const QString where = host + ':' + QString::number(port);
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(remaining(deadline))) {
        // A timeout is reported as no answer; any other failure, such as a refused connection or
        // unknown host, carries the socket's own error text.
        if (socket.error() == QAbstractSocket::SocketTimeoutError) return tr("打印机 %1 没有应答").arg(where);
        return tr("无法连接打印机 %1（%2）").arg(where, socket.errorString());
    }
    // The paper status answers whether the printer is alive and has paper, before anything prints.
    socket.write(escpos::paperStatusRequest());
    QByteArray answer;
    // Loops until one byte arrives; only the first byte of the reply is examined, and the rest is
    // never read.
    while (answer.isEmpty()) {
        if (!socket.waitForReadyRead(remaining(deadline))) return tr("打印机 %1 没有应答").arg(where);
        answer = socket.read(1);
    }
    // A byte that paperStatusAnswer does not recognise as a status reply does not stop printing;
    // only a recognised reply saying the paper is out does.
    if (escpos::paperStatusAnswer(answer.at(0)) && escpos::paperStatusIsOut(answer.at(0)))
        return tr("打印机 %1 缺纸").arg(where);
    socket.write(bytes);
    // bytesToWrite counts what is still in Qt's buffer; the loop ends once all of it has been
    // handed to the system.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remaining(deadline))) return tr("打印机 %1 没有应答").arg(where);
    }
    socket.disconnectFromHost();
    // Waits only when the disconnect did not finish at once; its result is ignored because the
    // data is already sent.
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(remaining(deadline));
    return {};
}

} // namespace

std::optional<PrinterAddress> PrinterAddress::parse(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    PrinterAddress a;
    if (!t.startsWith("tcp://", Qt::CaseInsensitive)) {
        a.kind = Kind::Device;
        a.path = t;
        return a;
    }
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const int port = url.port(9100);
    if (port < 1 || port > 65535) return std::nullopt;
    a.kind = Kind::Network;
    a.host = url.host();
    a.port = quint16(port);
    return a;
}

QString PrinterAddress::normalise(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.startsWith('/') || t.startsWith("tcp://", Qt::CaseInsensitive)) return t;
    return "tcp://" + (t.contains(':') ? t : t + ":9100");
}

QString sendToPrinter(const PrinterAddress& address, const QByteArray& bytes, int timeoutMs) {
    // One deadline covers connecting, the status check and the writes together, so timeoutMs
    // bounds the whole job, not each step.
    const QDeadlineTimer deadline(timeoutMs);
    if (address.kind == PrinterAddress::Kind::Device) return sendToDevice(address.path, bytes, deadline);
    return sendToNetwork(address.host, address.port, bytes, deadline);
}

// ---- a report document as receipt lines

namespace {

// Pads to `width` printer columns as the encoder measures them. Example: width 10 and a text of 4
// columns leaves room 6; Center gives 3 spaces each side, and room 5 gives 2 left and 3 right. A
// text already too wide gets room 0 and comes back unchanged, never cut.
QString padded(const QString& text, int width, ReportAlign align, const escpos::TextEncoder& encoder) {
    const int room = qMax(0, width - encoder.columns(text));
    switch (align) {
    case ReportAlign::Right:
        return QString(room, ' ') + text;
    case ReportAlign::Center:
        return QString(room / 2, ' ') + text + QString(room - room / 2, ' ');
    case ReportAlign::Left:
        break;
    }
    return text + QString(room, ' ');
}

// A cell's text: '\r' only breaks a name to fit a page column, so the pieces join again here; '\n'
// is a line of its own.
QStringList cellLines(const QString& text) {
    // An empty text still gives one empty line, so every cell yields at least one row.
    QString t = text;
    t.remove('\r');
    return t.split('\n');
}

// "收款金额:160.00" as label and amount; a text with digits before its colon (a time) stays whole.
std::pair<QString, QString> labelAndValue(const QString& text) {
    // The scan stops at the first digit, so "12:30" stays whole; both the ASCII and the full-width
    // colon split, and the label keeps its colon. With no colon the whole text is the label and
    // the value is empty.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit()) break;
        if (c == ':' || c == QChar(0xFF1A)) return {text.left(i + 1), text.mid(i + 1)};
    }
    return {text, {}};
}

// Walks a document in page order, appending escpos lines to out_. widths_ is computed once in the
// constructor from every detail row, so the heads and all rows share the same column positions.
class Converter {
  public:
    Converter(const ReportDocument& doc, int columns, const escpos::TextEncoder& encoder)
        : doc_(doc), columns_(columns), encoder_(encoder) {
        widths_ = cellWidths();
    }

    // The receipt takes the title and rollOnly bands once, with no page breaks, and the heads once
    // above the detail.
    escpos::Receipt run() {
        band(doc_.pageHeader);
        band(doc_.title);
        band(doc_.rollOnly);
        if (!doc_.columns.isEmpty()) {
            if (doc_.rulesAroundHeads) out_.lines << escpos::Line::rule();
            QStringList heads;
            for (const auto& c : doc_.columns)
                heads << c.caption;
            cells(heads, doc_.headStyle.bold);
            if (doc_.rulesAroundHeads) out_.lines << escpos::Line::rule();
        }
        for (const auto& line : doc_.detail) {
            add(line);
            if (doc_.ruleBelowEachDetail) out_.lines << escpos::Line::rule();
        }
        band(doc_.summary);
        band(doc_.pageFooter);
        // A page may rule off a box just above the rule over the column heads; a roll needs one.
        QList<escpos::Line> lines;
        // Drops a rule that directly follows another: rule, rule, text, rule becomes rule, text,
        // rule. A blank line between two rules keeps both.
        for (const auto& line : out_.lines) {
            const bool rule = line.kind == escpos::Line::Kind::Rule;
            if (rule && !lines.isEmpty() && lines.last().kind == escpos::Line::Kind::Rule) continue;
            lines << line;
        }
        out_.lines = lines;
        return out_;
    }

  private:
    void band(const QList<ReportLine>& lines) {
        for (const auto& l : lines)
            add(l);
    }

    // Maps each report line kind to receipt lines; a page number is dropped.
    void add(const ReportLine& line) {
        const bool bold = line.style.bold;
        switch (line.kind) {
        case ReportLine::Kind::Rule:
            out_.lines << escpos::Line::rule();
            return;
        case ReportLine::Kind::Space:
            out_.lines << escpos::Line::blank();
            return;
        case ReportLine::Kind::PageNumber:
            return; // a roll has no pages
        case ReportLine::Kind::Cells: {
            QStringList texts;
            for (const auto& s : line.segments)
                texts << s.text;
            cells(texts, bold);
            return;
        }
        // Each non-blank field goes on its own receipt line, split so its value sits flush right.
        case ReportLine::Kind::Fields:
            for (const auto& s : line.segments) {
                if (s.text.trimmed().isEmpty()) continue;
                const auto [label, value] = labelAndValue(s.text.trimmed());
                out_.lines << escpos::Line::text(label, value, bold);
            }
            return;
        case ReportLine::Kind::Segments:
            // Label and value pairs, the value flush right.
            for (qsizetype i = 0; i < line.segments.size(); i += 2) {
                const QString label = line.segments.at(i).text;
                const QString value = i + 1 < line.segments.size() ? line.segments.at(i + 1).text : QString();
                if (label.trimmed().isEmpty() && value.trimmed().isEmpty()) continue;
                out_.lines << escpos::Line::text(label, value, bold);
            }
            return;
        case ReportLine::Kind::Text:
            break;
        }
        // Only the first segment of a text line is printed, each '\n' piece on its own line.
        if (line.segments.isEmpty()) return;
        const ReportSegment& s = line.segments.first();
        for (const QString& text : cellLines(s.text)) {
            if (text.trimmed().isEmpty()) continue; // an empty shop line takes no paper
            // Point size 14 or more counts as large and is centred whatever the segment's
            // alignment.
            const bool large = line.style.pointSize >= 14;
            if (s.align == ReportAlign::Center || large)
                out_.lines << escpos::Line::centre(text, bold, large);
            else if (s.align == ReportAlign::Right)
                out_.lines << escpos::Line::text({}, text, bold);
            else
                out_.lines << escpos::Line::text(text, {}, bold);
        }
    }

    // Amount columns (right-aligned or centred) as wide as their widest text; text columns share the
    // rest by their stretch, one space between columns.
    QList<int> cellWidths() const {
        // Example: 32 columns with Left stretch 2, Left stretch 1 and a Right column whose widest
        // text takes 8. fixed is 8, room is 32 - 2 - 8 = 22, the text columns get int(22*2/3)=14
        // and int(22/3)=7, and the 1 lost to rounding goes to the last text column: 14, 8, 8 plus
        // two spaces makes 32.
        const qsizetype n = doc_.columns.size();
        QList<int> widths(n, 0);
        if (n == 0) return widths;
        int fixed = 0;
        double weights = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const auto& c = doc_.columns.at(i);
            if (c.align == ReportAlign::Left) {
                // A zero or negative stretch still counts as 0.01, so a left column always gets a
                // share and weights is never zero when one exists.
                weights += qMax(0.01, c.stretch);
                continue;
            }
            int w = encoder_.columns(c.caption);
            for (const auto& line : doc_.detail)
                if (line.kind == ReportLine::Kind::Cells && i < line.segments.size())
                    for (const QString& t : cellLines(line.segments.at(i).text))
                        w = qMax(w, encoder_.columns(t));
            widths[i] = w;
            fixed += w;
        }
        const int room = qMax(0, columns_ - int(n - 1) - fixed);
        int given = 0;
        qsizetype lastText = -1;
        for (qsizetype i = 0; i < n; ++i) {
            const auto& c = doc_.columns.at(i);
            if (c.align != ReportAlign::Left) continue;
            // Each text column gets at least 4, even when the room shared out is smaller.
            widths[i] = qMax(4, int(room * qMax(0.01, c.stretch) / weights));
            given += widths[i];
            lastText = i;
        }
        if (lastText >= 0 && given < room) widths[lastText] += room - given;
        return widths;
    }

    // Every cell is wrapped to its column's width; the row count is the tallest cell's, and
    // shorter cells print blank in the extra rows. Texts past the last column are ignored and
    // missing ones print empty.
    void cells(const QStringList& texts, bool bold) {
        QList<QStringList> wrapped;
        qsizetype rows = 1;
        for (qsizetype i = 0; i < widths_.size(); ++i) {
            QStringList lines;
            for (const QString& t : cellLines(texts.value(i)))
                lines << escpos::wrap(t, widths_.at(i), encoder_);
            wrapped << lines;
            rows = qMax(rows, lines.size());
        }
        for (qsizetype r = 0; r < rows; ++r) {
            QStringList parts;
            for (qsizetype i = 0; i < widths_.size(); ++i)
                parts << padded(wrapped.at(i).value(r), widths_.at(i), doc_.columns.at(i).align, encoder_);
            QString row = parts.join(' ');
            // Trailing padding is dropped, so a row ending in a left-aligned cell takes no extra
            // columns.
            while (row.endsWith(' '))
                row.chop(1);
            escpos::Line line = escpos::Line::text(row, {}, bold);
            // Flagged preformatted because its spaces already place every column.
            line.preformatted = true;
            out_.lines << line;
        }
    }

    // References to the caller's document and encoder; the Converter lives only inside
    // receiptFromReport, within their lifetime.
    const ReportDocument& doc_;
    int columns_;
    const escpos::TextEncoder& encoder_;
    QList<int> widths_;
    escpos::Receipt out_;
};

} // namespace

escpos::Receipt receiptFromReport(const ReportDocument& document, int columns,
                                  const escpos::TextEncoder& encoder) {
    return Converter(document, columns, encoder).run();
}

// ---- the output

ReceiptOutput::ReceiptOutput(SettingsSource settings, ReportRenderer& reports, Prompt& prompt,
                             QObject* parent)
    : QObject(parent), settings_(std::move(settings)), reports_(reports), prompt_(prompt) {}

// Queued jobs are dropped; only the job already running is waited for, a wait its own deadline
// bounds.
ReceiptOutput::~ReceiptOutput() {
    queue_.clear();
    if (running_) {
        running_->wait();
        delete running_;
    }
}

// Calls the settings source each time, so a changed mode takes effect on the next receipt.
bool ReceiptOutput::usesPrinter() const {
    return settings_().escpos;
}

// In printer mode there is no preview, so print() keeps the receipt as last; in report mode it is
// kept here before the preview.
void ReceiptOutput::preview(const ReportDocument& receipt) {
    if (usesPrinter()) {
        print(receipt);
        return;
    }
    last_ = receipt;
    reports_.preview(receipt);
}

void ReceiptOutput::print(const ReportDocument& receipt) {
    // Kept before either path, so reprintLast works in both modes.
    last_ = receipt;
    if (!usesPrinter()) {
        reports_.print(receipt);
        return;
    }
    // The receipt is encoded here on the calling thread with the column count for the paper width;
    // only the sending runs on the worker.
    const ReceiptPrinterSettings s = settings_();
    const escpos::TextEncoder encoder(s.encoding);
    const int columns = escpos::columnsForWidth(s.widthMm);
    enqueue(
        s.device,
        escpos::encodeReceipt(receiptFromReport(receipt, columns, encoder), columns, encoder, receipt.copies),
        tr("小票打印失败：%1，交易已保存。"));
}

bool ReceiptOutput::reprintLast() {
    if (!last_) return false;
    print(*last_);
    return true;
}

// Queued like receipts, so the drawer opens only after every job queued before it.
void ReceiptOutput::openDrawer() {
    const ReceiptPrinterSettings s = settings_();
    if (!s.escpos || !s.drawer) return;
    enqueue(s.device, escpos::drawerKick(), tr("小票打印失败：%1，交易已保存。"));
}

// Uses the settings passed in, not settings_, so unsaved edits can be tried. The ruler repeats
// digits 1 to 0, so 32 columns print "12345678901234567890123456789012" for counting characters
// per line; the next line holds half as many copies of one CJK character as columns, showing how
// wide characters fill the same line.
void ReceiptOutput::printTestPage(const ReceiptPrinterSettings& s, const QString& shopName) {
    const escpos::TextEncoder encoder(s.encoding);
    const int columns = escpos::columnsForWidth(s.widthMm);
    escpos::Receipt page;
    page.lines << escpos::Line::centre(shopName, true, true);
    page.lines << escpos::Line::centre(tr("打印测试页"));
    page.lines << escpos::Line::rule();
    page.lines << escpos::Line::text(tr("纸宽"), QString::number(s.widthMm) + " mm");
    page.lines << escpos::Line::text(tr("每行字数"), QString::number(columns));
    page.lines << escpos::Line::text(tr("编码"), s.encoding);
    QString ruler;
    for (int i = 1; i <= columns; ++i)
        ruler += QString::number(i % 10);
    page.lines << escpos::Line::text(ruler);
    page.lines << escpos::Line::text(QString(columns / 2, QChar(0x4E2D)));
    page.lines << escpos::Line::text(tr("金额合计"), "1234.56", true);
    page.lines << escpos::Line::rule();
    // Unlike receipts, the test page carries a success message, so the operator hears back either
    // way.
    enqueue(s.device, escpos::encodeReceipt(page, columns, encoder), tr("小票打印失败：%1。"),
            tr("测试页已发送到小票打印机。"));
}

// Starts at once only when no thread is running; otherwise the running job's finished handler
// picks it up.
void ReceiptOutput::enqueue(const QString& device, const QByteArray& bytes, const QString& failure,
                            const QString& success) {
    queue_.append({device, bytes, failure, success});
    if (!running_) startNext();
}

// A job with an unreadable address is reported and skipped, and the next one tried. The worker
// gets copies of the address, the bytes and the timeout, and writes its reason into a shared
// string that the finished handler reads on this object's thread once the worker has stopped.
// running_ is cleared before startNext so the next job can start; deleteLater is used because the
// handler runs from that thread's own signal.
void ReceiptOutput::startNext() {
    if (queue_.isEmpty()) return;
    const Job job = queue_.takeFirst();
    const auto address = PrinterAddress::parse(job.device);
    if (!address) {
        prompt_.error(job.failure.arg(tr("没有设置小票打印机的连接")));
        startNext();
        return;
    }
    auto result = std::make_shared<QString>();
    // Copied now, so setTimeout during a job affects only later jobs.
    const int timeout = timeoutMs_;
    running_ = QThread::create([result, address = *address, bytes = job.bytes, timeout] {
        *result = sendToPrinter(address, bytes, timeout);
    });
    connect(running_, &QThread::finished, this, [this, result, job] {
        running_->deleteLater();
        running_ = nullptr;
        if (!result->isEmpty())
            prompt_.error(job.failure.arg(*result));
        else if (!job.success.isEmpty())
            prompt_.info(job.success);
        startNext();
    });
    running_->start();
}

// Processing events lets the queued finished handler run, which clears running_ and starts the
// next job; without it the loop would only end by timing out when called on this object's thread.
bool ReceiptOutput::waitForIdle(int ms) {
    const QDeadlineTimer deadline(ms);
    while (running_ || !queue_.isEmpty()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}
