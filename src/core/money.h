#pragma once

#include <QString>
#include <optional>

// Money, quantities and points are doubles. These are the only ways to show and compare them.

// Shortest decimal text of the value to 8 decimal places and 15 significant digits:
// 1200 → "1200", 0.5 → "0.5", 0.1 + 0.2 → "0.3".
QString shortestText(double value);
// Two decimals: 1200 → "1200.00".
QString twoDecimals(double value);

// Compares to the cent, so that sums drifting by 1e-14 still compare as the amounts they are.
// Values too large to count in cents compare as they are.
int compareMoney(double a, double b);
inline bool moneyEqual(double a, double b) {
    return compareMoney(a, b) == 0;
}
inline bool moneyLess(double a, double b) {
    return compareMoney(a, b) < 0;
}
inline bool moneyGreater(double a, double b) {
    return compareMoney(a, b) > 0;
}
inline bool moneyIsZero(double a) {
    return compareMoney(a, 0) == 0;
}

// Rounds to n places (0 to 8), halves to the even neighbour, a half being read on the decimal
// text of the value (2.675 → 2.68, 0.125 → 0.12). Every "0.00" printout rounds through this.
double roundToPlaces(double value, int places);
// Nearest whole number, halves to the even neighbour.
long long roundHalfEven(double value);

// Parses what a number field holds; false for empty text or text such as "1.2.3".
bool parseNumber(const QString& text, double* out);

// The largest amount any money field takes, either sign: what receipts, vouchers and exported
// workbooks show to the cent, and far below where a double stops holding whole cents.
constexpr double kMaxMoney = 99999999.99;
QString maxMoneyText(); // "99999999.99"

// Parses a typed amount of money: plain decimal notation ("12", "12.5", "-3.25" where negatives
// are allowed), at most two decimals, no exponent, finite, within kMaxMoney. Empty text is not an
// amount. Every money field goes through this one parser, so what is stored is exactly what was
// shown.
enum class MoneySign { NonNegative, Any };
std::optional<double> parseMoney(const QString& text, MoneySign sign = MoneySign::NonNegative);
// The refusal for an amount that parseMoney refused, naming the field: "<caption>不能超过
// 99999999.99：<text>" for a well-formed amount above the bound, otherwise "<caption>不是有效的金
// 额：<text>".
QString moneyRefusal(const QString& caption, const QString& text);
// True when the value is a finite amount of whole cents within kMaxMoney (what parseMoney can
// return).
bool isMoneyValue(double value);

// An amount in Chinese capital numerals, as printed under "(大写)" on vouchers.
QString capitalAmount(const QString& decimalText);
QString capitalAmount(double value);
