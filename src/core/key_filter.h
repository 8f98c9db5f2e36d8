#pragma once

#include <QValidator>

class QLineEdit;

// The four key filters of the number fields. A dropped character is simply not typed; the
// arrangement is not checked ("1.2.3" passes), the saving operation converts and reports.
enum class KeyFilter {
    Numeric,       // digits and "."
    Decimal,       // digits and "."
    Signed,        // digits, "." and "-"
    SignedDecimal, // digits, "." and "-"
    Digits,        // digits only (password fields)
};

class KeyFilterValidator : public QValidator {
    Q_OBJECT
  public:
    KeyFilterValidator(KeyFilter kind, QObject* parent);
    State validate(QString& input, int& pos) const override;
    static bool allows(KeyFilter kind, QChar c);

  private:
    KeyFilter kind_;
};

void installKeyFilter(QLineEdit* edit, KeyFilter kind);

// Password fields show one "*" per typed character, whatever the platform's own mask is.
void maskWithStars(QLineEdit* edit);
