#pragma once

#include <QString>

// Surnames whose reading as a surname starts with another letter than the character's first
// reading (曾 zēng, not céng; 单 shàn, not dān), and compound surnames whose letters differ from
// those of their characters read one by one (尉迟 yùchí, 万俟 mòqí).
struct SurnameReading {
    QString initials;     // empty: the name does not start with such a surname
    qsizetype length = 0; // characters of the surname
};

// The surname at the very start of the name (compound surnames first), or an empty reading.
SurnameReading leadingSurnameReading(QStringView name);
