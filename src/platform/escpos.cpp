/*
 * Turns receipt lines into ESC/POS bytes. Text passes through TextEncoder::printable, which swaps
 * control characters for spaces and unencodable ones for "?". It is then measured in columns (one
 * for ASCII, two otherwise), wrapped or padded to the paper's width by wrap and fitLine, and
 * framed with style, feed and cut commands by encodeReceipt. TextEncoder keeps only the encoding
 * name and whether Qt knows it, and each call builds its own stateless encoder. The paper-status
 * helpers judge the single byte answering the status request.
 */
#include "platform/escpos.h"

#include <QStringEncoder>

namespace escpos {

namespace {

constexpr char ESC = 0x1b;
constexpr char GS = 0x1d;
constexpr char FS = 0x1c;
constexpr char DLE = 0x10;
constexpr char EOT = 0x04;
constexpr char LF = 0x0a;
constexpr int kFeedBeforeCut = 4; // lines between the last text and the cutter

// Each int is cut to a char, so values up to 255 (such as 250 in drawerKick) come out as one byte
// each.
QByteArray command(std::initializer_list<int> bytes) {
    QByteArray out;
    for (const int b : bytes)
        out.append(char(b));
    return out;
}

// The code points of a text, an unpaired surrogate kept as itself (it encodes to nothing).
QList<QString> characters(const QString& text) {
    QList<QString> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair stays one element, so a character outside the basic plane is measured,
        // encoded and wrapped whole.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out << text.mid(i, 2);
            ++i;
        } else {
            out << QString(text.at(i));
        }
    }
    return out;
}

QString spaces(int n) {
    // A negative count, from text wider than the columns, gives an empty string rather than
    // failing.
    return QString(qMax(0, n), QLatin1Char(' '));
}

} // namespace

int columnsForWidth(int widthMm) {
    // 80 gives 48; 58, 57 or 0 all give 32.
    return widthMm == 80 ? 48 : 32;
}

// A blank name falls back to GB18030, and the name is trimmed first. When Qt does not know the
// encoding, valid_ is false: printable then turns every character into "?" or a space, and encode
// sends Latin-1.
TextEncoder::TextEncoder(const QString& encoding)
    : encoding_(encoding.trimmed().isEmpty() ? QStringLiteral("GB18030") : encoding.trimmed()) {
    valid_ = QStringEncoder(encoding_.toUtf8().constData()).isValid();
}

QString TextEncoder::printable(const QString& text) const {
    QStringEncoder encoder(encoding_.toUtf8().constData(), QStringConverter::Flag::Stateless);
    QString out;
    for (const QString& c : characters(text)) {
        const bool lone = c.size() == 1 && c.at(0).isSurrogate();
        // A control character would reach the printer as a command; a tab or newline is a space here.
        if (c.size() == 1 && c.at(0).unicode() < 0x20) {
            out += QLatin1Char(' ');
            continue;
        }
        if (lone || !valid_) {
            out += QLatin1Char('?');
            continue;
        }
        // Clears any error left by the previous character, so hasError speaks only of this one.
        encoder.resetState();
        const QByteArray bytes = encoder.encode(c);
        // A character that encodes to no bytes also becomes "?", so every shown character takes
        // room on the paper.
        out += (encoder.hasError() || bytes.isEmpty()) ? QStringLiteral("?") : c;
    }
    return out;
}

QByteArray TextEncoder::encode(const QString& text) const {
    const QString shown = printable(text);
    // Here the text holds only spaces and "?", which Latin-1 carries.
    if (!valid_) return shown.toLatin1();
    QStringEncoder encoder(encoding_.toUtf8().constData(), QStringConverter::Flag::Stateless);
    return encoder.encode(shown);
}

int TextEncoder::columns(const QString& text) const {
    int n = 0;
    // Counted after printable, so an unencodable character counts as the one column of its "?".
    // "Tea 茶" gives 3 + 1 + 2 = 6.
    for (const QString& c : characters(printable(text)))
        n += (c.size() == 1 && c.at(0).unicode() < 0x80) ? 1 : 2;
    return n;
}

Line Line::text(const QString& left, const QString& right, bool bold) {
    Line l;
    l.left = left;
    l.right = right;
    l.bold = bold;
    return l;
}

Line Line::centre(const QString& text, bool bold, bool large) {
    Line l;
    l.left = text;
    l.centred = true;
    l.bold = bold;
    l.large = large;
    return l;
}

Line Line::rule() {
    Line l;
    l.kind = Kind::Rule;
    return l;
}

Line Line::blank() {
    Line l;
    l.kind = Kind::Blank;
    return l;
}

QStringList wrap(const QString& text, int columns, const TextEncoder& encoder) {
    QStringList lines;
    QList<QString> line;
    int used = 0;
    // Emits the first upTo characters as a line and keeps the rest as the start of the next,
    // recounting `used` from them.
    auto flush = [&](qsizetype upTo) {
        QString s;
        for (qsizetype i = 0; i < upTo; ++i)
            s += line.at(i);
        lines << s;
        line.remove(0, upTo);
        used = 0;
        for (const QString& c : line)
            used += encoder.columns(c);
    };
    for (const QString& c : characters(encoder.printable(text))) {
        const int width = encoder.columns(c);
        // Only a non-empty line breaks, so a character wider than `columns` still gets a line of
        // its own.
        if (used + width > columns && !line.isEmpty()) {
            // A word of letters or digits moves whole to the next line when a space comes before it.
            qsizetype cut = line.size();
            const bool inWord = c != QStringLiteral(" ") && c.at(0).unicode() < 0x80;
            if (inWord) {
                // With 10 columns, "hello worlds" overflows at "d"; the space at index 5 gives cut
                // 6, so "hello" ends the line and "worl" carries on. The search stops at a
                // non-ASCII character, and index 0 is never a cut.
                for (qsizetype i = line.size() - 1; i > 0; --i) {
                    if (line.at(i) == QStringLiteral(" ")) {
                        cut = i + 1;
                        break;
                    }
                    if (line.at(i).at(0).unicode() >= 0x80) break;
                }
            }
            flush(cut);
            while (!line.isEmpty() && line.first() == QStringLiteral(" ")) {
                line.removeFirst();
                used -= 1;
            }
        }
        // Spaces opening a continuation line are dropped, but a leading space on the first line
        // stays.
        if (line.isEmpty() && c == QStringLiteral(" ") && !lines.isEmpty()) continue;
        line << c;
        used += width;
    }
    // An empty text still yields one empty line.
    if (!line.isEmpty() || lines.isEmpty()) flush(line.size());
    for (QString& l : lines)
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
    return lines;
}

namespace {

QStringList fitLine(const Line& line, int columns, const TextEncoder& encoder) {
    switch (line.kind) {
    case Line::Kind::Rule:
        return {QString(columns, QLatin1Char('-'))};
    case Line::Kind::Blank:
        return {QString()};
    case Line::Kind::Text:
        break;
    }
    QStringList out;
    // Only the first wrapped row is kept; anything past the columns is dropped.
    if (line.preformatted) return {wrap(line.left, columns, encoder).value(0)};
    if (line.centred) {
        for (const QString& l : wrap(line.left, columns, encoder))
            out << spaces((columns - encoder.columns(l)) / 2) + l;
        return out;
    }
    const QString left = encoder.printable(line.left).trimmed();
    const QString right = encoder.printable(line.right).trimmed();
    if (right.isEmpty()) return wrap(left, columns, encoder);
    const int lw = encoder.columns(left);
    const int rw = encoder.columns(right);
    // "Total" and "12.50" on 32 columns: 5 + 1 + 5 ≤ 32, so 22 spaces sit between them. A right
    // text alone may fill all columns.
    if (lw + 1 + rw <= columns || (left.isEmpty() && rw <= columns))
        return {left + spaces(columns - lw - rw) + right};
    // Too long for one line: the text first, the amount flush right below it.
    if (!left.isEmpty()) out << wrap(left, columns, encoder);
    // Each wrapped piece of the amount is padded flush right.
    for (const QString& r : wrap(right, columns, encoder))
        out << spaces(columns - encoder.columns(r)) + r;
    return out;
}

} // namespace

QStringList fitted(const Receipt& receipt, int columns, const TextEncoder& encoder) {
    QStringList out;
    for (const Line& line : receipt.lines)
        out << fitLine(line, columns, encoder);
    return out;
}

QByteArray encodeReceipt(const Receipt& receipt, int columns, const TextEncoder& encoder, int copies) {
    QByteArray one;
    one += command({ESC, '@'});
    one += command({FS, '&'});
    for (const Line& line : receipt.lines) {
        // Style is set before a line's rows and switched off after them, so the next line starts
        // plain.
        if (line.large) one += command({GS, '!', 0x01});
        if (line.bold) one += command({ESC, 'E', 1});
        for (const QString& text : fitLine(line, columns, encoder)) {
            one += encoder.encode(text);
            one += LF;
        }
        if (line.bold) one += command({ESC, 'E', 0});
        if (line.large) one += command({GS, '!', 0x00});
    }
    one += command({ESC, 'd', kFeedBeforeCut});
    one += command({GS, 'V', 1});
    QByteArray out;
    // A copies value of 0 or below still gives one copy.
    for (int i = 0; i < qMax(1, copies); ++i)
        out += one;
    return out;
}

QByteArray drawerKick() {
    // Pin 2, 50 ms on, 500 ms off: the pulse drawers sold with these printers expect.
    return command({ESC, 'p', 0, 25, 250});
}

QByteArray paperStatusRequest() {
    return command({DLE, EOT, 4});
}

bool paperStatusAnswer(char byte) {
    // Bits 1 and 4 are always set and bits 0 and 7 always clear in a status byte.
    return (uchar(byte) & 0x93) == 0x12;
}

bool paperStatusIsOut(char byte) {
    // True only when both masked bits are set; either alone reads as not out.
    return (uchar(byte) & 0x60) == 0x60;
}

} // namespace escpos
