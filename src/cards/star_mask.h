#pragma once

#include <QLineEdit>

namespace cards {

// Password fields show one "*" per typed character, whatever the platform's own mask is.
inline void maskWithStars(QLineEdit* edit) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

} // namespace cards
