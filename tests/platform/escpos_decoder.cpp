/*
 * Turns captured ESC/POS bytes into named commands and styled text lines, so tests can check what
 * a receipt would print. decodeEscPos reads the bytes once and keeps bold and large flags, which
 * style each line when an LF ends it. texts() and controls() are views over the result.
 * printedColumns measures the width of a text for layout checks.
 */
#include "escpos_decoder.h"

#include <QStringDecoder>

QStringList DecodedReceipt::texts() const {
    QStringList out;
    for (const auto& l : lines)
        out << l.text;
    return out;
}

QStringList DecodedReceipt::controls() const {
    QStringList out;
    for (const auto& c : commands)
        if (c != "LF") out << c;
    return out;
}

// Code points below 0x80 count one column and all others two, so "A收" gives 1 + 2 = 3. Counting
// UCS-4 values means a surrogate pair counts once.
int printedColumns(const QString& text) {
    int n = 0;
    for (const char32_t c : text.toUcs4())
        n += c < 0x80 ? 1 : 2;
    return n;
}

DecodedReceipt decodeEscPos(const QByteArray& bytes, const QString& encoding) {
    DecodedReceipt out;
    // Bytes are gathered raw and decoded only when a line ends, so a multi-byte character is never
    // split inside a line.
    QStringDecoder decoder(encoding.toUtf8().constData());
    QByteArray text;
    bool bold = false;
    bool large = false;
    // Reading past the end gives -1 instead of a byte. A command cut short at the end of the
    // capture is still recorded, with -1 in its arguments, and the loop ends because i has passed
    // the size.
    auto arg = [&](qsizetype i) { return i < bytes.size() ? int(uchar(bytes.at(i))) : -1; };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int b = arg(i);
        if (b == 0x0a) {
            out.lines.append({decoder.decode(text), bold, large});
            text.clear();
            out.commands << "LF";
            ++i;
        } else if (b == 0x1b) {
            const int c = arg(i + 1);
            if (c == '@') {
                out.commands << "ESC @";
                // ESC @ resets the printer, so the lines after it start plain.
                bold = large = false;
                i += 2;
            } else if (c == 'E' || c == 'd' || c == 'a' || c == '!') {
                out.commands << QString("ESC %1 %2").arg(QChar(c)).arg(arg(i + 2));
                // Only the lowest bit of the argument counts: 1 and 3 turn bold on, 0 and 2 turn
                // it off.
                if (c == 'E') bold = arg(i + 2) & 1;
                i += 3;
            } else if (c == 'p') {
                out.commands << QString("ESC p %1 %2 %3").arg(arg(i + 2)).arg(arg(i + 3)).arg(arg(i + 4));
                i += 5;
            } else {
                out.unknown << QByteArray(1, char(b)).toHex() + QByteArray(1, char(c)).toHex();
                i += 2;
            }
        } else if (b == 0x1d) {
            const int c = arg(i + 1);
            if (c == '!') {
                out.commands << QString("GS ! %1").arg(arg(i + 2));
                // Any nonzero low nibble counts as large: GS ! 0x11 is large, GS ! 0x10 is not.
                large = (arg(i + 2) & 0x0f) > 0;
                i += 3;
            } else if (c == 'V') {
                const int m = arg(i + 2);
                // Modes 65 and 66 carry one more argument byte, so they take four bytes. Every
                // other mode takes three.
                if (m == 65 || m == 66) {
                    out.commands << QString("GS V %1 %2").arg(m).arg(arg(i + 3));
                    i += 4;
                } else {
                    out.commands << QString("GS V %1").arg(m);
                    i += 3;
                }
            } else {
                out.unknown << "1d" + QByteArray(1, char(c)).toHex();
                i += 2;
            }
        } else if (b == 0x1c) {
            const int c = arg(i + 1);
            if (c == '&' || c == '.')
                out.commands << QString("FS %1").arg(QChar(c));
            else
                out.unknown << "1c" + QByteArray(1, char(c)).toHex();
            i += 2;
        } else if (b == 0x10 && arg(i + 1) == 0x04) {
            out.commands << QString("DLE EOT %1").arg(arg(i + 2));
            i += 3;
        } else if (b < 0x20) {
            out.unknown << QByteArray(1, char(b)).toHex();
            ++i;
        } else {
            text.append(char(b));
            ++i;
        }
    }
    // Text left after the last LF still becomes a line, styled with the flags in force at the end.
    if (!text.isEmpty()) out.lines.append({decoder.decode(text), bold, large});
    return out;
}
