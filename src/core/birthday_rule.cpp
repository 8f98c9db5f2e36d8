/*
 * Turns a calendar day into the stored birthday texts celebrated on it, and into a parameterized
 * SQL "in" condition over those texts.
 */
#include "core/birthday_rule.h"

QStringList birthdaysCelebratedOn(const QDate& day) {
    if (!day.isValid()) return {};
    QStringList texts{day.toString("MM-dd")};
    if (day.month() == 2 && day.day() == 28 && !QDate::isLeapYear(day.year()))
        texts << QStringLiteral("02-29");
    return texts;
}

QString birthdayCondition(const QDate& day, Params& params, const QString& column) {
    const QStringList texts = birthdaysCelebratedOn(day);
    QStringList names;
    for (int i = 0; i < texts.size(); ++i) {
        const QString name = QString(":csrq%1").arg(i);
        params.insert(name, texts[i]);
        names << name;
    }
    // An invalid day yields no texts, so the condition "1=0" matches no row.
    if (names.isEmpty()) return QStringLiteral("1=0");
    return column + " in (" + names.join(",") + ")";
}
