#include "core/money.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

QString shortestText(double value) {
    // Eight decimal places and fifteen significant digits at most: what the arithmetic left in the
    // last binary places goes (1000 × 1.1 shows "1100", 1500.1 − 1500 shows "0.1").
    const double tidy = QString::number(QString::number(value, 'f', 8).toDouble(), 'g', 15).toDouble();
    if (tidy == 0) return "0"; // also turns -0 into 0
    return QString::number(tidy, 'f', QLocale::FloatingPointShortest);
}

QString twoDecimals(double value) {
    const double r = roundToPlaces(value, 2);
    return QString::number(r == 0 ? 0.0 : r, 'f', 2);
}

int compareMoney(double a, double b) {
    // Past 1e15 a double holds no cents any more, and llround would overflow past 9.2e16.
    constexpr double kCentLimit = 1e15;
    if (!(std::fabs(a) < kCentLimit && std::fabs(b) < kCentLimit)) return a < b ? -1 : (a > b ? 1 : 0);
    const long long ca = std::llround(a * 100.0);
    const long long cb = std::llround(b * 100.0);
    return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

long long roundHalfEven(double value) {
    return static_cast<long long>(std::nearbyint(value));
}

double roundToPlaces(double value, int places) {
    if (!std::isfinite(value)) return value;
    places = std::clamp(places, 0, 8);
    // Ties are decided on the decimal text a person reads, not on the binary value: 2.675 is
    // stored as 2.67499999... yet a cashier who typed 2.675 has a half, and the half goes to the
    // even neighbour (2.68; 0.125 gives 0.12).
    const QString text = shortestText(std::fabs(value));
    const int point = text.indexOf('.');
    if (point < 0 || text.size() - point - 1 <= places || text.contains('e')) {
        return value;
    }
    const QString kept = text.left(point) + text.mid(point + 1, places);
    const QString dropped = text.mid(point + 1 + places);
    long long units = kept.toLongLong();
    const int first = dropped.at(0).digitValue();
    const bool restNonZero = dropped.mid(1).contains(QRegularExpression("[1-9]"));
    if (first > 5 || (first == 5 && restNonZero) || (first == 5 && units % 2 == 1)) ++units;
    const double result = static_cast<double>(units) / std::pow(10.0, places);
    return value < 0 ? -result : result;
}

bool parseNumber(const QString& text, double* out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    if (out) *out = v;
    return true;
}

QString maxMoneyText() {
    return QString::number(kMaxMoney, 'f', 2);
}

namespace {

// Plain decimal notation of any size: digits with an optional point and up to two decimals.
std::optional<double> plainAmount(const QString& t) {
    static const QRegularExpression plain(QStringLiteral("^-?(\\d+(\\.\\d{0,2})?|\\.\\d{1,2})$"));
    if (!plain.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v == 0 ? 0.0 : v; // no negative zero
}

bool withinBound(double v) {
    return compareMoney(std::fabs(v), kMaxMoney) <= 0;
}

} // namespace

std::optional<double> parseMoney(const QString& text, MoneySign sign) {
    const QString t = text.trimmed();
    const std::optional<double> v = plainAmount(t);
    if (!v || !withinBound(*v)) return std::nullopt;
    if (sign == MoneySign::NonNegative && t.startsWith('-')) return std::nullopt;
    return v;
}

QString moneyRefusal(const QString& caption, const QString& text) {
    if (const auto v = plainAmount(text.trimmed()); v && !withinBound(*v))
        return QCoreApplication::translate("Money", "%1不能超过%2：%3").arg(caption, maxMoneyText(), text);
    return QCoreApplication::translate("Money", "%1不是有效的金额：%2").arg(caption, text);
}

bool isMoneyValue(double value) {
    if (!std::isfinite(value) || !withinBound(value)) return false;
    return std::fabs(value * 100.0 - std::nearbyint(value * 100.0)) < 1e-6;
}

namespace {

const QString kDigits[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};

// Units repeat every four places: 拾, 佰, 仟 within a section, then 万 and 亿 as section names.
QString unitFor(int p) {
    if (p == 0) return "元";
    switch (p % 4) {
    case 1:
        return "拾";
    case 2:
        return "佰";
    case 3:
        return "仟";
    default:
        return (p / 4) % 2 == 1 ? "万" : "亿";
    }
}

} // namespace

QString capitalAmount(const QString& decimalText) {
    QString t = decimalText.trimmed();
    QString sign;
    if (t.startsWith('-')) {
        sign = "负";
        t = t.mid(1);
    }
    QString intPart = t.section('.', 0, 0);
    const QString fracPart = t.contains('.') ? t.section('.', 1, 1) : QString();
    // Leading zeros carry no value.
    while (intPart.size() > 1 && intPart.startsWith('0'))
        intPart.remove(0, 1);
    if (intPart == "0") intPart.clear();

    QString result;
    bool pendingZero = false;
    const int n = intPart.size();
    for (int i = 0; i < n; ++i) {
        const int d = intPart[i].digitValue();
        const int p = n - 1 - i;
        if (d <= 0) {
            pendingZero = true;
            // A zero at a section boundary still names the section, unless nothing of it was said.
            if (p == 0) {
                result += "元";
            } else if (p % 4 == 0 && !result.isEmpty()) {
                const QString unit = unitFor(p);
                if (unit == "亿" || !result.endsWith("亿")) result += unit;
            }
            continue;
        }
        if (pendingZero) result += "零";
        result += kDigits[d] + unitFor(p);
        pendingZero = false;
    }
    if (n == 0) result += "元";
    for (int i = 0; i < fracPart.size(); ++i) {
        const int d = fracPart[i].digitValue();
        const QString unit = i == 0 ? "角" : (i == 1 ? "分" : "");
        if (d <= 0) {
            pendingZero = true;
            continue;
        }
        if (pendingZero && unit != "角") result += "零";
        result += kDigits[d] + unit;
        pendingZero = false;
    }
    if (!result.contains("分")) result += "整";
    return sign + result;
}

QString capitalAmount(double value) {
    return capitalAmount(shortestText(value));
}
