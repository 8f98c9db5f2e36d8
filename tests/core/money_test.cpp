/*
 * Pins down the money and date helpers that screens use to read, round, compare and print amounts.
 * Amounts are written in capital numerals in sections of ten thousand and a hundred million, with
 * a zero sign for skipped places. Rounding treats the decimal digits as typed and sends exact
 * halves to the even digit. Parsing accepts only plain decimal text of whole cents within
 * ±99999999.99. Comparisons work to the cent, and typed dates and birthdays must name real days.
 */
#include "core/date_text.h"
#include "core/money.h"
#include <ostream>

#include <cmath>
#include <limits>
#include <optional>

#include "support/test_world.h"

#include <gtest/gtest.h>

struct CapitalCase {
    const char* input;
    const char* expected;
};

// gtest prints each parameter through these operators, so a failing case shows its input.
std::ostream& operator<<(std::ostream& os, const CapitalCase& c) {
    return os << c.input;
}

class CapitalAmountTest : public ::testing::TestWithParam<CapitalCase> {};

TEST_P(CapitalAmountTest, Writes) {
    EXPECT_EQ(capitalAmount(QString::fromLatin1(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

// A run of zero places inside a number is written as one zero sign, as in 10005 and 100500; a
// number with no integer digits starts at the yuan sign, as in 0.5 and 0; and an amount with no
// cents ends with the whole-amount sign.
INSTANTIATE_TEST_SUITE_P(
    Amounts, CapitalAmountTest,
    ::testing::Values(CapitalCase{"1234.56", "壹仟贰佰叁拾肆元伍角陆分"}, CapitalCase{"100", "壹佰元整"},
                      CapitalCase{"10005", "壹万零伍元整"}, CapitalCase{"100500", "壹拾万零伍佰元整"},
                      CapitalCase{"105.5", "壹佰零伍元伍角整"}, CapitalCase{"100.05", "壹佰元零伍分"},
                      CapitalCase{"0.5", "元伍角整"}, CapitalCase{"120000000", "壹亿贰仟万元整"},
                      CapitalCase{"0", "元整"}, CapitalCase{"0.05", "元零伍分"},
                      CapitalCase{"100010000", "壹亿零壹万元整"},
                      // Beyond the original nine digits, the sections carry on.
                      CapitalCase{"1000000000", "壹拾亿元整"}, CapitalCase{"1200000000", "壹拾贰亿元整"},
                      CapitalCase{"1000050000", "壹拾亿零伍万元整"},
                      // Negative amounts (reversals) and leading zeros.
                      CapitalCase{"-1500", "负壹仟伍佰元整"}, CapitalCase{"00100", "壹佰元整"}));

// The double is first turned into its shortest text, so 1e9 is read as "1000000000" and gets the
// same result as that text.
TEST(CapitalAmount, FromDoubleUsesShortestText) {
    EXPECT_EQ(capitalAmount(1500.0), QString("壹仟伍佰元整"));
    EXPECT_EQ(capitalAmount(1e9), QString("壹拾亿元整"));
}

struct RoundCase {
    double value;
    int places;
    double expected;
};

std::ostream& operator<<(std::ostream& os, const RoundCase& c) {
    return os << c.value << "@" << c.places;
}

class RoundToPlacesTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundToPlacesTest, HalvesGoToEven) {
    EXPECT_DOUBLE_EQ(roundToPlaces(GetParam().value, GetParam().places), GetParam().expected);
}

// Halves go to the even digit on the digits as typed: 2.675 ends in 7 after the cut, which is odd,
// so it rises to 2.68, while 2.665 ends in 6 and stays at 2.66. 1.005 keeps 1.00 because 0 is
// even, but 1.0051 is past the half and gives 1.01. 49.19999999999999 still gives 49.2.
INSTANTIATE_TEST_SUITE_P(Cases, RoundToPlacesTest,
                         ::testing::Values(RoundCase{2.5, 0, 2}, RoundCase{3.5, 0, 4}, RoundCase{-2.5, 0, -2},
                                           RoundCase{0.125, 2, 0.12}, RoundCase{0.375, 2, 0.38},
                                           RoundCase{1.2345, 3, 1.234}, RoundCase{2.6, 0, 3},
                                           RoundCase{12.344, 2, 12.34}, RoundCase{7, 2, 7},
                                           // A half as typed is a half, though 2.675 is stored
                                           // a little below it.
                                           RoundCase{2.675, 2, 2.68}, RoundCase{2.665, 2, 2.66},
                                           RoundCase{-2.675, 2, -2.68}, RoundCase{1.005, 2, 1.0},
                                           RoundCase{1.0051, 2, 1.01}, RoundCase{0.5, 0, 0},
                                           RoundCase{49.19999999999999, 2, 49.2}));

// twoDecimals uses the same half-to-even rounding before printing.
TEST(Money, TwoDecimalsPrintsTheTypedHalfRoundedToEven) {
    EXPECT_EQ(twoDecimals(2.675), "2.68");
    EXPECT_EQ(twoDecimals(0.125), "0.12");
    EXPECT_EQ(twoDecimals(-2.675), "-2.68");
}

struct MoneyTextCase {
    const char* text;
    MoneySign sign;
    std::optional<double> expected;
};

std::ostream& operator<<(std::ostream& os, const MoneyTextCase& c) {
    return os << '"' << c.text << '"';
}

class ParseMoneyTest : public ::testing::TestWithParam<MoneyTextCase> {};

TEST_P(ParseMoneyTest, AcceptsPlainAmountsOfWholeCents) {
    const auto parsed = parseMoney(QString::fromUtf8(GetParam().text), GetParam().sign);
    ASSERT_EQ(parsed.has_value(), GetParam().expected.has_value());
    if (parsed) {
        EXPECT_DOUBLE_EQ(*parsed, *GetParam().expected);
        // Parsing "-0" with any sign must give plain zero, not negative zero.
        EXPECT_FALSE(std::signbit(*parsed) && *parsed == 0) << "negative zero";
    }
}

constexpr auto kNone = std::nullopt;
// Only optional minus, digits and at most one dot are accepted: exponents, inf, nan, a plus sign,
// thousands commas and full-width digits are refused. A fraction finer than a cent, such as 0.005,
// is refused rather than rounded. A minus sign needs MoneySign::Any, and magnitudes reach
// 99999999.99, with 100000000 already refused.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ParseMoneyTest,
    ::testing::Values(
        MoneyTextCase{"1200", MoneySign::NonNegative, 1200},
        MoneyTextCase{" 12.5 ", MoneySign::NonNegative, 12.5},
        MoneyTextCase{"0.05", MoneySign::NonNegative, 0.05}, MoneyTextCase{".5", MoneySign::NonNegative, 0.5},
        MoneyTextCase{"12.", MoneySign::NonNegative, 12}, MoneyTextCase{"0", MoneySign::NonNegative, 0},
        MoneyTextCase{"-0", MoneySign::Any, 0}, MoneyTextCase{"-500", MoneySign::NonNegative, kNone},
        MoneyTextCase{"-3.25", MoneySign::Any, -3.25}, MoneyTextCase{"0.005", MoneySign::NonNegative, kNone},
        MoneyTextCase{"1e-9", MoneySign::NonNegative, kNone},
        MoneyTextCase{"1E3", MoneySign::NonNegative, kNone},
        MoneyTextCase{"inf", MoneySign::NonNegative, kNone}, MoneyTextCase{"nan", MoneySign::Any, kNone},
        MoneyTextCase{"1.2.3", MoneySign::NonNegative, kNone},
        MoneyTextCase{"", MoneySign::NonNegative, kNone}, MoneyTextCase{".", MoneySign::NonNegative, kNone},
        MoneyTextCase{"+5", MoneySign::NonNegative, kNone},
        MoneyTextCase{"1,000", MoneySign::NonNegative, kNone},
        MoneyTextCase{"１００", MoneySign::NonNegative, kNone},
        MoneyTextCase{"99999999.99", MoneySign::NonNegative, 99999999.99},
        MoneyTextCase{"-99999999.99", MoneySign::Any, -99999999.99},
        MoneyTextCase{"100000000", MoneySign::NonNegative, kNone},
        MoneyTextCase{"-100000000", MoneySign::Any, kNone},
        MoneyTextCase{"90000000000000000", MoneySign::NonNegative, kNone}));

// Text that is no plain amount, including exponent forms such as 1e20, gets the invalid message; a
// plain amount past the range gets the limit message.
TEST(Money, RefusalsSayWhetherTheTextIsNoAmountOrTooLarge) {
    EXPECT_EQ(moneyRefusal("储值金额", "12a"), "储值金额不是有效的金额：12a");
    EXPECT_EQ(moneyRefusal("储值金额", "1e20"), "储值金额不是有效的金额：1e20");
    EXPECT_EQ(moneyRefusal("储值金额", "100000000"), "储值金额不能超过99999999.99：100000000");
    EXPECT_EQ(moneyRefusal("应收金额", "-100000000.5"), "应收金额不能超过99999999.99：-100000000.5");
}

TEST(Money, MoneyValuesAreFiniteWholeCents) {
    EXPECT_TRUE(isMoneyValue(12.34));
    // 0.1 + 0.2 is not exactly 0.3 in binary, yet it counts as whole cents.
    EXPECT_TRUE(isMoneyValue(0.1 + 0.2));
    EXPECT_TRUE(isMoneyValue(-5));
    EXPECT_FALSE(isMoneyValue(0.005));
    EXPECT_TRUE(isMoneyValue(-99999999.99));
    EXPECT_FALSE(isMoneyValue(100000000));
    EXPECT_FALSE(isMoneyValue(1e20));
    EXPECT_FALSE(isMoneyValue(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(isMoneyValue(std::numeric_limits<double>::quiet_NaN()));
}

struct DateTextCase {
    const char* text;
    QDate expected;
};

TEST(TypedDates, AcceptDaysWithOrWithoutLeadingZeros) {
    // Month and day may lack leading zeros, and surrounding spaces are trimmed; a slash, a
    // two-digit year, trailing text or a day that does not exist gives an invalid QDate.
    for (const DateTextCase& c :
         {DateTextCase{"2024-03-05", QDate(2024, 3, 5)}, DateTextCase{"2024-3-5", QDate(2024, 3, 5)},
          DateTextCase{" 2024-12-31 ", QDate(2024, 12, 31)}, DateTextCase{"2024-02-29", QDate(2024, 2, 29)},
          DateTextCase{"2023-02-29", QDate()}, DateTextCase{"2024-02-30", QDate()},
          DateTextCase{"2024-13-01", QDate()}, DateTextCase{"2024/03/05", QDate()},
          DateTextCase{"24-3-5", QDate()}, DateTextCase{"", QDate()}, DateTextCase{"2024-03-05x", QDate()}})
        EXPECT_EQ(parseTypedDate(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(TypedDates, BirthdaysAreRealMonthsAndDays) {
    // Birthdays are padded to MM-dd; 02-29 is kept because it exists in leap years, and text
    // without a hyphen gives an empty string.
    EXPECT_EQ(normalizedBirthday("3-9"), "03-09");
    EXPECT_EQ(normalizedBirthday("02-29"), "02-29");
    EXPECT_EQ(normalizedBirthday("02-30"), "");
    EXPECT_EQ(normalizedBirthday("13-01"), "");
    EXPECT_EQ(normalizedBirthday("0309"), "");
    EXPECT_TRUE(isBirthdayText("12-31"));
    EXPECT_FALSE(isBirthdayText(""));
}

TEST(Money, ShortestAndTwoDecimals) {
    // Float noise is dropped from the text, so 1000 * 1.1 prints as 1100 and 1500.1 - 1500 as 0.1,
    // small values never switch to an exponent, and negative zero prints without a sign.
    EXPECT_EQ(shortestText(1200), "1200");
    EXPECT_EQ(shortestText(0.5), "0.5");
    EXPECT_EQ(shortestText(1.25), "1.25");
    EXPECT_EQ(shortestText(-0.0), "0");
    EXPECT_EQ(shortestText(1e9), "1000000000");
    EXPECT_EQ(shortestText(0.1 + 0.2), "0.3");
    EXPECT_EQ(shortestText(1000 * 1.1), "1100");
    EXPECT_EQ(shortestText(1500.1 - 1500), "0.1");
    EXPECT_EQ(shortestText(123456.789), "123456.789");
    EXPECT_EQ(shortestText(0.000001), "0.000001");
    EXPECT_EQ(shortestText(-2.5), "-2.5");
    EXPECT_EQ(twoDecimals(1200), "1200.00");
    EXPECT_EQ(twoDecimals(0.1 + 0.2), "0.30");
    EXPECT_EQ(twoDecimals(-0.001), "0.00");
}

TEST(Money, ComparesToTheCent) {
    // A balance built from many small amounts still equals the amount due.
    double balance = 0;
    // Ten additions of 0.1 give a sum just under 1.0, which the cent comparison still treats as
    // equal.
    for (int i = 0; i < 10; ++i)
        balance += 0.1;
    EXPECT_NE(balance, 1.0);
    EXPECT_TRUE(moneyEqual(balance, 1.0));
    EXPECT_FALSE(moneyLess(balance, 1.0));
    EXPECT_TRUE(moneyLess(0.99, 1.0));
    EXPECT_TRUE(moneyGreater(1.01, 1.0));
    EXPECT_TRUE(moneyIsZero(1e-9));
    // Beyond whole cents the values compare as they are, without overflowing.
    EXPECT_TRUE(moneyGreater(1e20, 9.3e16));
    EXPECT_TRUE(moneyLess(-1e20, 1));
    EXPECT_TRUE(moneyEqual(1e20, 1e20));
}

TEST(Money, ParseNumberRefusesWhatTheKeyFilterLetsThrough) {
    double v = 0;
    // The key filter lets through digits, dots and spaces, so text like "1.2.3" or "." can reach
    // parseNumber and must be refused.
    EXPECT_TRUE(parseNumber("1.2", &v));
    EXPECT_DOUBLE_EQ(v, 1.2);
    EXPECT_TRUE(parseNumber(" 15 ", &v));
    EXPECT_FALSE(parseNumber("1.2.3", &v));
    EXPECT_FALSE(parseNumber("", &v));
    EXPECT_FALSE(parseNumber(".", &v));
    EXPECT_FALSE(parseNumber("inf", &v));
}
