#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// SMS-SUBMIT messages in PDU form (GSM 03.40 / 03.38), as a modem in PDU mode (AT+CMGF=0) takes
// them: plain Latin text in the GSM 7-bit alphabet, anything else (Chinese) in UCS2. A text too
// long for one message goes out as a concatenated message whose parts carry a user data header.
namespace smspdu {

enum class Coding { Gsm7, Ucs2 };

inline constexpr int kGsm7Single = 160; // septets in one message
inline constexpr int kGsm7Part = 153;   // septets in one part after the 6-octet header
inline constexpr int kUcs2Single = 70;  // UTF-16 units in one message
inline constexpr int kUcs2Part = 67;

// GSM 7-bit when every character is in the default alphabet or its extension table.
Coding codingFor(const QString& text);

// The septets of a text in the GSM default alphabet; extension characters take an escape (0x1B)
// and their code. Characters outside the alphabet make `ok` false.
QByteArray gsm7Septets(const QString& text, bool* ok = nullptr);

// Packs septets into octets, least significant bit first, after `fillBits` zero bits (the padding
// that puts the first character on a septet boundary after a user data header).
QByteArray packSeptets(const QByteArray& septets, int fillBits = 0);

// The text cut into the parts of one message: a single part when it fits one message, else parts
// that fit one concatenated part each, never splitting an escape from its character nor a
// surrogate pair.
QStringList splitMessage(const QString& text, Coding coding);

// The destination address: digit count, type (0x91 international for a leading "+", else 0x81)
// and the digits as swapped semi-octets. Spaces, "-" and brackets are dropped; empty when the
// phone holds anything else or no digit.
QByteArray encodeAddress(const QString& phone);

struct Concat {
    quint8 reference = 0;
    quint8 total = 1;
    quint8 sequence = 1;
};

struct Pdu {
    QByteArray hex;     // the PDU as the modem takes it after the "> " prompt
    int tpduLength = 0; // octets after the service centre field: the number AT+CMGS wants
};

// One SMS-SUBMIT: default service centre, relative validity (4 days), the part with a
// concatenation header when `concat` is given. Empty hex when the address or a character cannot
// be encoded.
Pdu submitPdu(const QString& phone, const QString& part, Coding coding, const Concat* concat = nullptr);

// Every PDU of a message; empty when the phone or the text cannot be sent. `reference` ties the
// parts of a long message together.
QList<Pdu> submitPdus(const QString& phone, const QString& text, quint8 reference);

} // namespace smspdu
