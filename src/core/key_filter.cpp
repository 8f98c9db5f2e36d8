/*
 * Restricts what can be typed into number and password fields. The validator rejects any input
 * that holds a character its filter does not allow, so the whole edit is refused rather than
 * trimmed.
 */
#include "core/key_filter.h"

#include <QLineEdit>

KeyFilterValidator::KeyFilterValidator(KeyFilter kind, QObject* parent) : QValidator(parent), kind_(kind) {}

bool KeyFilterValidator::allows(KeyFilter kind, QChar c) {
    // Only ASCII 0–9 pass for every filter, so full-width digits and digits of other scripts are
    // refused.
    if (c.isDigit() && c.unicode() < 128) return true;
    switch (kind) {
    case KeyFilter::Numeric:
    case KeyFilter::Decimal:
        return c == '.';
    case KeyFilter::Signed:
    case KeyFilter::SignedDecimal:
        return c == '.' || c == '-';
    case KeyFilter::Digits:
        return false;
    }
    return false;
}

QValidator::State KeyFilterValidator::validate(QString& input, int&) const {
    for (QChar c : input)
        if (!allows(kind_, c)) return Invalid;
    return Acceptable;
}

void installKeyFilter(QLineEdit* edit, KeyFilter kind) {
    edit->setValidator(new KeyFilterValidator(kind, edit));
}

void maskWithStars(QLineEdit* edit) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}
