#pragma once

#include <QDate>
#include <QStringList>

#include "platform/database.h"

// Birthdays are stored as "MM-DD". A member born on 02-29 is celebrated on 02-28 in the years
// that have no 02-29. The reminder window, the card list's birthday filter and the birthday
// export all ask this one rule.

// The stored birthday texts celebrated on a day: the day's own "MM-DD", and on 02-28 of a year
// without 02-29 also "02-29".
QStringList birthdaysCelebratedOn(const QDate& day);

// The condition on `column` that matches the birthdays celebrated on the day; its parameters
// (":csrq0", ":csrq1", ...) are added to `params`.
QString birthdayCondition(const QDate& day, Params& params, const QString& column = QStringLiteral("csrq"));
