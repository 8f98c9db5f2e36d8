/*
 * Turns a phone number and a message text into hex SMS-SUBMIT PDUs for a modem. codingFor() picks
 * the GSM 7-bit alphabet when every character fits and UCS-2 otherwise, and splitMessage() cuts
 * the text into parts. submitPdu() builds each part from the encoded address, an optional
 * concatenation header and the packed or UCS-2 user data. submitPdus() runs these steps in order
 * and returns an empty list when any step fails.
 */
#include "platform/sms_pdu.h"

#include <QHash>

namespace smspdu {
namespace {

// The GSM 03.38 default alphabet, by septet value.
constexpr char16_t kDefault[128] = {
    u'@', u'£', u'$', u'¥', u'è', u'é', u'ù', u'ì',  u'ò', u'Ç', u'\n', u'Ø',    u'ø', u'\r', u'Å', u'å',
    u'Δ', u'_', u'Φ', u'Γ', u'Λ', u'Ω', u'Π', u'Ψ',  u'Σ', u'Θ', u'Ξ',  u'\x1b', u'Æ', u'æ',  u'ß', u'É',
    u' ', u'!', u'"', u'#', u'¤', u'%', u'&', u'\'', u'(', u')', u'*',  u'+',    u',', u'-',  u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',  u'8', u'9', u':',  u';',    u'<', u'=',  u'>', u'?',
    u'¡', u'A', u'B', u'C', u'D', u'E', u'F', u'G',  u'H', u'I', u'J',  u'K',    u'L', u'M',  u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W',  u'X', u'Y', u'Z',  u'Ä',    u'Ö', u'Ñ',  u'Ü', u'§',
    u'¿', u'a', u'b', u'c', u'd', u'e', u'f', u'g',  u'h', u'i', u'j',  u'k',    u'l', u'm',  u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w',  u'x', u'y', u'z',  u'ä',    u'ö', u'ñ',  u'ü', u'à'};

// The extension table: characters written as escape + code.
struct Extension {
    char16_t ch;
    quint8 code;
};
constexpr Extension kExtension[] = {{u'^', 0x14}, {u'{', 0x28}, {u'}', 0x29}, {u'\\', 0x2F}, {u'[', 0x3C},
                                    {u'~', 0x3D}, {u']', 0x3E}, {u'|', 0x40}, {u'€', 0x65}};

constexpr quint8 kEscape = 0x1B;

const QHash<char16_t, quint8>& defaultIndex() {
    // Built once on first use; the escape slot is left out, so a literal escape character never
    // encodes to the escape code.
    static const QHash<char16_t, quint8> index = [] {
        QHash<char16_t, quint8> h;
        for (int i = 0; i < 128; ++i)
            if (i != kEscape) h.insert(kDefault[i], quint8(i));
        return h;
    }();
    return index;
}

// Septets of one character (1 or 2), or 0 when it has no place in the alphabet.
int gsm7Cost(char16_t ch, quint8* out = nullptr) {
    const auto& index = defaultIndex();
    if (auto it = index.find(ch); it != index.end()) {
        // out must have room for two codes; callers pass a two-byte array or nothing.
        if (out) out[0] = it.value();
        return 1;
    }
    for (const Extension& e : kExtension)
        if (e.ch == ch) {
            if (out) {
                out[0] = kEscape;
                out[1] = e.code;
            }
            return 2;
        }
    return 0;
}

// Cuts `text` into pieces of at most `limit` units, where each character (one UTF-16 unit, or a
// surrogate pair) costs what `cost` says and is never divided.
template <class Cost> QStringList cut(const QString& text, int limit, Cost cost) {
    QStringList parts;
    QString current;
    int used = 0;
    for (int i = 0; i < text.size();) {
        const int width =
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const int c = cost(QStringView(text).mid(i, width));
        // A part closes only when it is non-empty, so a single character that costs more than
        // limit still goes into a part of its own.
        if (used + c > limit && !current.isEmpty()) {
            parts << current;
            current.clear();
            used = 0;
        }
        current += QStringView(text).mid(i, width);
        used += c;
        i += width;
    }
    // Empty text still yields one empty part, so callers always get at least one part to send.
    if (!current.isEmpty() || parts.isEmpty()) parts << current;
    return parts;
}

int gsm7Length(QStringView s) {
    int n = 0;
    for (QChar c : s)
        n += gsm7Cost(c.unicode());
    return n;
}

QByteArray ucs2(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        // High byte first. A character outside the basic plane goes out as its two surrogate
        // units.
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

} // namespace

Coding codingFor(const QString& text) {
    for (QChar c : text)
        if (gsm7Cost(c.unicode()) == 0) return Coding::Ucs2;
    return Coding::Gsm7;
}

QByteArray gsm7Septets(const QString& text, bool* ok) {
    QByteArray out;
    bool good = true;
    for (QChar c : text) {
        quint8 codes[2];
        const int n = gsm7Cost(c.unicode(), codes);
        // An unencodable character adds no septets but marks the result bad; submitPdu then drops
        // the part.
        if (n == 0) good = false;
        for (int k = 0; k < n; ++k)
            out.append(char(codes[k]));
    }
    if (ok) *ok = good;
    return out;
}

QByteArray packSeptets(const QByteArray& septets, int fillBits) {
    // Example: fillBits 1 and two septets give 15 bits, so two bytes; the first septet sits at bit
    // 1 with shift 1 and fits in byte 0, and the second starts byte 1 at shift 0.
    const int bits = fillBits + 7 * int(septets.size());
    QByteArray out((bits + 7) / 8, '\0');
    int bit = fillBits;
    for (char s : septets) {
        const unsigned value = quint8(s) & 0x7F;
        const int byte = bit / 8;
        const int shift = bit % 8;
        out[byte] = char(quint8(out[byte]) | quint8(value << shift));
        // A shift of 0 or 1 keeps the septet inside one byte; above 1 its top bits spill into the
        // next byte.
        if (shift > 1) out[byte + 1] = char(quint8(out[byte + 1]) | quint8(value >> (8 - shift)));
        bit += 7;
    }
    return out;
}

QStringList splitMessage(const QString& text, Coding coding) {
    if (coding == Coding::Gsm7) {
        // Only a text over the single-message limit is cut, and then by the per-part limit.
        if (gsm7Length(text) <= kGsm7Single) return {text};
        return cut(text, kGsm7Part, [](QStringView c) { return gsm7Length(c); });
    }
    if (text.size() <= kUcs2Single) return {text};
    return cut(text, kUcs2Part, [](QStringView c) { return int(c.size()); });
}

QByteArray encodeAddress(const QString& phone) {
    QString digits;
    bool international = false;
    for (int i = 0; i < phone.size(); ++i) {
        const QChar c = phone.at(i);
        // Spaces, dashes and brackets are ignored; a '+' counts only before the first digit and
        // only once, and any other character rejects the number.
        if (c.isSpace() || c == '-' || c == '(' || c == ')') continue;
        if (c == '+' && digits.isEmpty() && !international) {
            international = true;
            continue;
        }
        if (c < '0' || c > '9') return {};
        digits += c;
    }
    if (digits.isEmpty() || digits.size() > 20) return {};
    QByteArray out;
    out.append(char(digits.size()));
    out.append(char(international ? 0x91 : 0x81));
    // Digits go two per byte, first digit in the low nibble, with F padding an odd count: "123"
    // becomes 0x21 0xF3 after the length byte 3 and the type byte.
    if (digits.size() % 2) digits += 'F';
    for (int i = 0; i < digits.size(); i += 2) {
        const int lo = digits.at(i).unicode() - '0';
        const int hi = digits.at(i + 1) == 'F' ? 0xF : digits.at(i + 1).unicode() - '0';
        out.append(char((hi << 4) | lo));
    }
    return out;
}

Pdu submitPdu(const QString& phone, const QString& part, Coding coding, const Concat* concat) {
    const QByteArray address = encodeAddress(phone);
    if (address.isEmpty()) return {};
    QByteArray header;
    if (concat)
        header = QByteArray::fromHex("050003") + char(concat->reference) + char(concat->total) +
                 char(concat->sequence);

    int udl = 0;
    QByteArray userData = header;
    if (coding == Coding::Gsm7) {
        bool ok = false;
        const QByteArray septets = gsm7Septets(part, &ok);
        if (!ok) return {};
        // The header is followed by fill bits up to the next septet boundary.
        const int headerBits = int(header.size()) * 8;
        // Example: a concatenation header is 6 bytes, 48 bits; 48 % 7 is 6, so fill is 1 and the
        // header takes (48 + 1) / 7 = 7 septets of udl.
        const int fill = (7 - headerBits % 7) % 7;
        udl = (headerBits + fill) / 7 + int(septets.size());
        userData += packSeptets(septets, fill);
    } else {
        userData += ucs2(part);
        // For UCS-2 the length counts bytes, header included.
        udl = int(userData.size());
    }

    QByteArray tpdu;
    // SMS-SUBMIT, relative validity period, user data header indicator for a part.
    tpdu.append(char(concat ? 0x51 : 0x11));
    tpdu.append('\0'); // message reference: the modem sets it
    tpdu += address;
    tpdu.append('\0');                                       // protocol identifier
    tpdu.append(char(coding == Coding::Gsm7 ? 0x00 : 0x08)); // data coding scheme
    tpdu.append(char(0xAA));                                 // valid for 4 days
    tpdu.append(char(udl));
    tpdu += userData;

    Pdu pdu;
    // Counts the TPDU only, without the leading "00" added to hex.
    pdu.tpduLength = int(tpdu.size());
    pdu.hex = "00" + tpdu.toHex().toUpper(); // "00": the SIM's own service centre
    return pdu;
}

QList<Pdu> submitPdus(const QString& phone, const QString& text, quint8 reference) {
    const Coding coding = codingFor(text);
    const QStringList parts = splitMessage(text, coding);
    // The total and sequence are single bytes, so more than 255 parts cannot be numbered.
    if (parts.size() > 255) return {};
    QList<Pdu> out;
    for (int i = 0; i < parts.size(); ++i) {
        // Every part of one text shares the reference; the sequence counts from 1.
        Concat concat{reference, quint8(parts.size()), quint8(i + 1)};
        const Pdu pdu = submitPdu(phone, parts.at(i), coding, parts.size() > 1 ? &concat : nullptr);
        // One bad part drops the whole message, so a long text is never sent in part.
        if (pdu.hex.isEmpty()) return {};
        out << pdu;
    }
    return out;
}

} // namespace smspdu
