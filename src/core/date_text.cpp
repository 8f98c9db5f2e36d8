/*
 * Parses typed dates and birthday texts with regular expressions, then lets QDate decide whether
 * the numbers make a real day.
 */
#include "core/date_text.h"

#include <QRegularExpression>

QDate parseTypedDate(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const auto m = shape.match(text.trimmed());
    if (!m.hasMatch()) return {};
    // The shape alone admits impossible days: "2024-02-30" matches but gives an invalid QDate,
    // while "2024-3-5" gives 2024-03-05.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QString normalizedBirthday(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2})-(\\d{1,2})$"));
    const auto m = shape.match(text.trimmed());
    if (!m.hasMatch()) return {};
    const int month = m.captured(1).toInt();
    const int day = m.captured(2).toInt();
    // A leap year accepts every real month and day, 02-29 included.
    if (!QDate::isValid(2000, month, day)) return {};
    // Pads each part to two digits, so "2-9" becomes "02-09".
    return QString("%1-%2").arg(month, 2, 10, QChar('0')).arg(day, 2, 10, QChar('0'));
}

bool isBirthdayText(const QString& text) {
    return !normalizedBirthday(text).isEmpty();
}
