#pragma once

#include <QDate>
#include <QString>

// Dates as people type them: "2024-3-5" and "2024-03-05" are the same day; "2024-02-30" and any
// other text is no date (an invalid QDate). Every typed date field reads through this.
QDate parseTypedDate(const QString& text);

// A birthday is a real month and day written "MM-DD" (or "M-D"); 02-29 is a real birthday.
bool isBirthdayText(const QString& text);
// The birthday as stored: "MM-DD" with two digits each; empty for what isBirthdayText refuses.
QString normalizedBirthday(const QString& text);
