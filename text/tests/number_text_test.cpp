// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "text/number_text.h"
#include "text/tests/test_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>

namespace corvanel {
namespace {

// Pins how numbers are read from fields and how each kind of figure is written. The larger formats
// are driven by tables: a case struct holds the input and the expected result, its stream operator
// describes a failing row, and a parameterised test compares the two. Two further tests draw
// 100,000 values from a seeded generator and check round trips, IntText through FieldInt and
// ShortestText through std::from_chars. Plain tests cover the few remaining rules of IntText,
// CountText and FixedText.
struct FieldCase {
    std::string_view text;
    std::int32_t fallback;
    std::int32_t expected;
};

std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
    return out << '"' << c.text << "\" fallback " << c.fallback;
}

class FieldIntCases : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldIntCases, ReadsTextOrFallsBack) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(FieldInt(c.text, c.fallback), c.expected) << '"' << c.text << '"';
    // Where the fallback differs from what a valid text spells, the parse must say "none".
    const std::optional<std::int32_t> parsed = ParseFieldInt(c.text);
    EXPECT_EQ(parsed.value_or(c.fallback), c.expected) << '"' << c.text << '"';
    // A second call with ~fallback, which differs from the fallback in every bit, shows where the
    // result came from. "007" still gives 7 when the fallback changes from 0 to -1.
    if (parsed) {
        EXPECT_EQ(FieldInt(c.text, ~c.fallback), *parsed) << '"' << c.text << '"';
    } else {
        // An invalid text must follow the fallback: "+" gives 3, then ~3 = -4. This matters for
        // rows such as "12 " with fallback 0, where 0 alone could also be a number that was read.
        EXPECT_EQ(FieldInt(c.text, ~c.fallback), ~c.fallback) << '"' << c.text << '"';
    }
}

// Decimals stop at the signed range, but hex takes any 32-bit pattern: 4294967295 is rejected,
// while $FFFFFFFF, the same bits, reads as -1. The limit is on the value and not on the number of
// digits, so $000000000FFFFFFFF still fits. 4294967296 would wrap to 0 in 32 bits, so accepting it
// would show up as 0 instead of the fallback 1.
INSTANTIATE_TEST_SUITE_P(
    Grammar, FieldIntCases,
    testing::Values(
        // blanks and empty
        FieldCase{"", 99, 99}, FieldCase{"   ", 1, 1}, FieldCase{" 12", 0, 12}, FieldCase{"12 ", 0, 0},
        FieldCase{"\t12", 0, 0}, FieldCase{"   -7", 0, -7},
        // decimal
        FieldCase{"+5", 0, 5}, FieldCase{"-0", 9, 0}, FieldCase{"007", 0, 7}, FieldCase{"+", 3, 3},
        FieldCase{"-", 3, 3}, FieldCase{"--1", 3, 3}, FieldCase{"- 1", 3, 3}, FieldCase{"2147483647", 1, 2147483647},
        FieldCase{"2147483648", 1, 1}, FieldCase{"-2147483648", 1, INT32_MIN}, FieldCase{"-2147483649", 1, 1},
        FieldCase{"4294967295", 1, 1}, FieldCase{"4294967296", 1, 1}, FieldCase{"21474836470", 1, 1},
        FieldCase{"0000000000002147483647", 1, 2147483647}, FieldCase{"2.5", 0, 0}, FieldCase{"1e3", 0, 0},
        FieldCase{"1,000", 0, 0}, FieldCase{"１２", 0, 0}, FieldCase{"12\n", 0, 0},
        // hexadecimal
        FieldCase{"$1F", 0, 31}, FieldCase{"x1F", 0, 31}, FieldCase{"X1f", 0, 31}, FieldCase{"0x1f", 0, 31},
        FieldCase{"0X1F", 0, 31}, FieldCase{"  $10", 0, 16}, FieldCase{"-$1F", 0, 0}, FieldCase{"+$1F", 0, 0},
        FieldCase{"$-1F", 0, 0}, FieldCase{"-0x1F", 0, 0}, FieldCase{"$", 5, 5}, FieldCase{"0x", 5, 5},
        FieldCase{"$G", 5, 5}, FieldCase{"$1F ", 5, 5}, FieldCase{"$FFFFFFFF", 0, -1},
        FieldCase{"$7FFFFFFF", 0, 2147483647}, FieldCase{"$80000000", 0, INT32_MIN}, FieldCase{"$100000000", 7, 7},
        FieldCase{"$000000000FFFFFFFF", 7, -1}, FieldCase{"0x0", 7, 0}, FieldCase{"$$1", 7, 7}),
    [](const testing::TestParamInfo<FieldCase>& param) {
    // The fallback is part of the name, so one text can be listed with two fallbacks and the names
    // still differ.
    return NameForText(param.param.text) + "_or_" + NameForText(std::to_string(param.param.fallback));
    });

TEST(FieldInt, ReadsBackEveryIntText) {
    // The fixed seed repeats the same values from run to run. The distribution's algorithm is left
    // to the standard library, so another library may draw different ones.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    // Besides the ends of the range, these sit around INT32_MAX / 10 = 214748364, where a reader
    // that multiplies by ten meets its overflow check: 214748364 can still take a digit up to 7,
    // 214748365 can take none.
    std::vector<std::int32_t> values{INT32_MIN, INT32_MIN + 1, -214748365,    -1,       0, 1, 9, 10,
                                     214748364, 214748365,     INT32_MAX - 1, INT32_MAX};
    for (int i = 0; i < 100000; ++i) {
        values.push_back(any(random));
    }
    for (const std::int32_t value : values) {
        // The fallback must differ from the value, or a rejected text would pass by returning the
        // right number; 42 itself therefore gets 43.
        const std::int32_t fallback = value == 42 ? 43 : 42;
        ASSERT_EQ(FieldInt(IntText(value), fallback), value) << IntText(value);
    }
}

TEST(IntText, PlainDecimal) {
    EXPECT_EQ(IntText(0), "0");
    EXPECT_EQ(IntText(250), "250");
    EXPECT_EQ(IntText(-7), "-7");
    EXPECT_EQ(IntText(INT32_MAX), "2147483647");
    // The magnitude 2147483648 does not fit in 32 signed bits, so a writer that negates the value
    // first would overflow here.
    EXPECT_EQ(IntText(INT32_MIN), "-2147483648");
}

struct RatioCase {
    double value;
    std::string_view text;
};

std::ostream& operator<<(std::ostream& out, const RatioCase& c) {
    return out << c.text;
}

class RatioTextCases : public testing::TestWithParam<RatioCase> {};

TEST_P(RatioTextCases, GeneralFormatWithFifteenDigits) {
    const RatioCase& c = GetParam();
    // The stream prints the value with six digits by default, so close values look alike in the
    // message; the case name carries the full one.
    EXPECT_EQ(RatioText(c.value), c.text) << c.value;
}

// Both switches to scientific form are bracketed: 0.0001 stays fixed while 0.000099999 does not,
// and the fifteen digits of 123456789012345 stay whole while 1e15 does not. The literal 5e-324 is
// stored as the smallest subnormal, so fifteen digits show 4.94065645841247E-324, where
// ShortestText gives 5e-324 for the same double.
INSTANTIATE_TEST_SUITE_P(
    Values, RatioTextCases,
    testing::Values(RatioCase{0.0, "0"}, RatioCase{1.0, "1"}, RatioCase{0.25, "0.25"}, RatioCase{0.5, "0.5"},
                    RatioCase{1.0 / 3, "0.333333333333333"}, RatioCase{2.0 / 3, "0.666666666666667"},
                    RatioCase{1.0 / 7, "0.142857142857143"}, RatioCase{0.0001, "0.0001"}, RatioCase{0.00005, "5E-5"},
                    RatioCase{1.0 / 30000, "3.33333333333333E-5"}, RatioCase{0.00012, "0.00012"},
                    RatioCase{0.000099999, "9.9999E-5"},
                    // The 16th of 18 digits decides, so these differ from a direct 15-digit rounding.
                    RatioCase{4819707.0 / 8619938, "0.55913476407835"},
                    RatioCase{683241.0 / 789113, "0.865834170771487"},
                    RatioCase{0.99999999999999989, "1"}, // carries out of the first digit
                    RatioCase{1e-300, "1E-300"}, RatioCase{5e-324, "4.94065645841247E-324"},
                    RatioCase{123456789012345.0, "123456789012345"}, RatioCase{1e15, "1E15"},
                    RatioCase{1234.5, "1234.5"}, RatioCase{100.0, "100"}, RatioCase{-0.25, "-0.25"}),
    // Named by the value, which is unique where the expected texts are not.
    [](const testing::TestParamInfo<RatioCase>& param) { return NameForText(ShortestText(param.param.value)); });

TEST(RatioText, UsesTheGivenSeparator) {
    EXPECT_EQ(RatioText(0.25, ","), "0,25");
    // Only the point is replaced; the exponent keeps its form, and a text without a point, like
    // "1" below, shows no separator.
    EXPECT_EQ(RatioText(1.0 / 30000, ","), "3,33333333333333E-5");
    EXPECT_EQ(RatioText(1.0, ","), "1");
    EXPECT_EQ(RatioText(0.5, "٫"), "0٫5"); // a separator of more than one byte
}

struct TextCase {
    std::string_view name;
    std::string_view input;
    std::string_view text;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c) {
    return out << c.input;
}

// GoogleTest takes only letters, digits and underscores in a case name, so this table carries
// names of its own instead of deriving them from texts full of points and signs.
std::string CaseName(const testing::TestParamInfo<TextCase>& param) {
    return std::string(param.param.name);
}

// Every figure's power of ten reads one way, whichever writer made the digits.
class FigureExponentCases : public testing::TestWithParam<TextCase> {};

TEST_P(FigureExponentCases, LowerCaseNoPlusNoLeadingZeros) {
    EXPECT_EQ(FigureExponent(GetParam().input), GetParam().text);
}

// Only leading zeros of the exponent go: "1e-10" keeps its zero, and "1.5e+00" keeps one so that
// the exponent is not left empty. Everything before the e is untouched, including a comma
// separator and the trailing zeros of "1,50000".
INSTANTIATE_TEST_SUITE_P(
    Texts, FigureExponentCases,
    testing::Values(TextCase{"ToCharsPadded", "1e-05", "1e-5"}, TextCase{"ToCharsPlus", "1e+20", "1e20"},
                    TextCase{"ToCharsPlusZero", "1.5e+00", "1.5e0"}, TextCase{"ToCharsMinusZero", "2e-00", "2e0"},
                    TextCase{"TensKept", "1e-10", "1e-10"}, TextCase{"HundredsKept", "2.5e-300", "2.5e-300"},
                    TextCase{"RatioTextUpperCase", "3.33333333333333E-5", "3.33333333333333e-5"},
                    TextCase{"RatioTextLarge", "1E15", "1e15"}, TextCase{"NegativeValue", "-3e-07", "-3e-7"},
                    TextCase{"SeparatorKept", "1,50000e-20", "1,50000e-20"},
                    TextCase{"NoExponent", "0.000123", "0.000123"}, TextCase{"Zero", "0", "0"}),
    CaseName);

struct ShortestCase {
    std::string_view name;
    double value;
    std::string_view text;
};

std::ostream& operator<<(std::ostream& out, const ShortestCase& c) {
    return out << c.text;
}

class ShortestTextCases : public testing::TestWithParam<ShortestCase> {};

TEST_P(ShortestTextCases, FewestDigitsThatReadBack) {
    const ShortestCase& c = GetParam();
    const std::string text = ShortestText(c.value);
    EXPECT_EQ(text, c.text);
    double back = 0;
    // std::from_chars ignores the C locale and gives the nearest double, so the comparison below
    // can be exact, with no tolerance.
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, c.value) << text;
}

// The layout differs from RatioText's as well as the digits: 1e-4 is written in scientific form
// here, while RatioText writes 0.0001. One third needs sixteen digits, one more than RatioText
// would show.
INSTANTIATE_TEST_SUITE_P(
    Values, ShortestTextCases,
    testing::Values(ShortestCase{"Zero", 0.0, "0"}, ShortestCase{"One", 1.0, "1"},
                    ShortestCase{"Quarter", 0.25, "0.25"}, ShortestCase{"Third", 1.0 / 3, "0.3333333333333333"},
                    ShortestCase{"JustUnderOne", 0.9999999999999999, "0.9999999999999999"},
                    ShortestCase{"TenThousandth", 1e-4, "1e-4"}, ShortestCase{"Small", 1.5e-5, "1.5e-5"},
                    ShortestCase{"SmallestResolved", SmallestResolved, "1e-300"},
                    ShortestCase{"Subnormal", 5e-324, "5e-324"}, ShortestCase{"Huge", 1e20, "1e20"},
                    ShortestCase{"Count", 2147483647.0, "2147483647"}),
    [](const testing::TestParamInfo<ShortestCase>& param) { return std::string(param.param.name); });

// Whatever the double, the text reads back as it: the exponent's rewriting
// drops no digit that matters ("1e-10" is not "1e-1").
TEST(ShortestText, ReadsBackEveryDouble) {
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 100000; ++i) {
        double value = 0;
        // Random bits reach all exponents, subnormals included, which a uniform distribution over
        // values would hardly do. Clearing bit 63, the sign, keeps the values non-negative.
        const std::uint64_t bits = random() & ~(std::uint64_t{1} << 63);
        std::memcpy(&value, &bits, sizeof value);
        // Patterns with all exponent bits set are infinities or NaNs, about 1 draw in 2048, and
        // have no digits to read back.
        if (!std::isfinite(value)) {
            continue;
        }
        const std::string text = ShortestText(value);
        // No drawn value is negative, so -1 can't pass for a result if the parse fails and leaves
        // this untouched.
        double back = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
        // The end pointer is checked too, because std::from_chars succeeds on a valid prefix and
        // would silently ignore anything after it.
        ASSERT_TRUE(error == std::errc() && end == text.data() + text.size() && back == value) << text;
        // The search matches either character, so neither an upper-case E nor a plus may appear
        // anywhere in the text.
        ASSERT_EQ(text.find_first_of("E+"), std::string::npos) << text;
    }
}

struct SignificantCase {
    std::string_view name;
    double value;
    int digits;
    std::string_view text;
};

std::ostream& operator<<(std::ostream& out, const SignificantCase& c) {
    return out << c.text;
}

class SignificantTextCases : public testing::TestWithParam<SignificantCase> {};

TEST_P(SignificantTextCases, RoundsToTheDigitsAsked) {
    EXPECT_EQ(SignificantText(GetParam().value, GetParam().digits), GetParam().text);
}

// 212594393186.997 has twelve digits before the point, so rounding to twelve carries the .997 into
// the last one and gives ...187. The row with seventeen digits is past the fifteen that
// RatioText's form covers, so it gets the shortest text, sixteen nines.
INSTANTIATE_TEST_SUITE_P(
    Values, SignificantTextCases,
    testing::Values(SignificantCase{"TenDigits", 0.5165277969459503, 10, "0.5165277969"},
                    SignificantCase{"Quarter", 0.25, 10, "0.25"},
                    SignificantCase{"SmallWithTheFiguresExponent", 4.3613e-25, 3, "4.36e-25"},
                    SignificantCase{"SmallestResolved", 1e-300, 10, "1e-300"},
                    SignificantCase{"WholePartKept", 212594393186.997, 12, "212594393187"},
                    // Ten digits round a double short of 1 to 1; callers ask for more.
                    SignificantCase{"ShortOfOneAtTen", 0.99999999999999989, 10, "1"},
                    SignificantCase{"ShortOfOneAtSeventeen", 0.99999999999999989, 17, "0.9999999999999999"}),
    [](const testing::TestParamInfo<SignificantCase>& param) { return std::string(param.param.name); });

struct IntervalCase {
    std::string_view name;
    double low, high;
    std::string_view lowText, highText;
};

std::ostream& operator<<(std::ostream& out, const IntervalCase& c) {
    return out << c.lowText << " to " << c.highText;
}

class IntervalTextsCases : public testing::TestWithParam<IntervalCase> {};

// Two digits of the width, the low end rounded down and the high end up, so
// the texts hold the interval.
TEST_P(IntervalTextsCases, TwoDigitsOfTheWidthRoundedOutward) {
    const IntervalCase& c = GetParam();
    EXPECT_EQ(IntervalTexts(c.low, c.high), std::pair(std::string(c.lowText), std::string(c.highText)));
}

// Narrower intervals get more decimals: a width of 0.7308 gets three, 0.0619 gets four. The low
// end 0.20765... becomes 0.207, since the nearest value, 0.208, would shut it out. Ends that
// already fit, such as 0.25 and 0.75, must not move a step outward. Both ends share the same
// number of decimals, which is why a low end of 0 is written with eleven zeros after the point.
INSTANTIATE_TEST_SUITE_P(
    Values, IntervalTextsCases,
    testing::Values(IntervalCase{"Wide", 0.20765960080204765, 0.9385080552796037, "0.207", "0.939"},
                    IntervalCase{"Narrow", 0.4670312, 0.5289701, "0.4670", "0.5290"},
                    IntervalCase{"ExactEndsNotRoundedUp", 0.25, 0.75, "0.250", "0.750"},
                    IntervalCase{"TinyFromZero", 0, 1.78881865721721e-09, "0.00000000000", "0.00000000179"},
                    IntervalCase{"NoWidth", 0.5, 0.5, "0.5", "0.5"},
                    IntervalCase{"OutsideZeroToOne", -0.1, 0.2, "-0.1", "0.2"}),
    [](const testing::TestParamInfo<IntervalCase>& param) { return std::string(param.param.name); });

struct ProbabilityCase {
    std::string_view name;
    double probability;
    std::optional<TSureness> sureness; // nothing: a run's ratio, not an exact value
    std::string_view text;
};

std::ostream& operator<<(std::ostream& out, const ProbabilityCase& c) {
    // ShortestText keeps a value such as 0.9999999999999999 from being printed as 1, as the
    // stream's default six digits would do.
    return out << ShortestText(c.probability);
}

class ProbabilityTextCases : public testing::TestWithParam<ProbabilityCase> {};

// A computed probability that a double cannot tell from 1 (or from 0) is not
// written as if it could; 1 and 0 only where the settings make them so. A
// run's ratio keeps six significant digits and never reads as a false 1.
// Written the same whatever the C library's LC_NUMERIC: only the style's
// separator changes.
TEST_P(ProbabilityTextCases, SixDigitsAndHonestEnds) {
    const ProbabilityCase& c = GetParam();
    const TNumberStyle comma{",", "."};
    std::string withComma(c.text);
    // The comma version is derived from the expected text. This works because a row has at most
    // one point, the decimal one, and these texts have no grouping.
    std::replace(withComma.begin(), withComma.end(), '.', ',');
    // A sureness selects the overload for computed probabilities, which treats the ends
    // differently: 1.0 reads "1" as a ratio, but "> 0.999999999" when computed with Neither.
    if (c.sureness) {
        EXPECT_EQ(ProbabilityText(c.probability, *c.sureness), c.text);
        EXPECT_EQ(ProbabilityText(c.probability, *c.sureness, comma), withComma);
    } else {
        EXPECT_EQ(ProbabilityText(c.probability), c.text);
        EXPECT_EQ(ProbabilityText(c.probability, comma), withComma);
    }
}

constexpr auto Neither = TSureness::Neither;

// Six digits would turn 0.99999987 into 1, so a seventh is kept; 2147483646 / 2147483647 is about
// 4.7e-10 short of 1 and needs ten decimals. At fifteen decimals the last double before 1 still
// rounds to 1, hence the ">" form. Among the exact rows, 0.9999999997 lies within 1e-9 of 1 and
// gets the bound, while 0.9999999986 lies 1.4e-9 away and is written out. The two exact rows at
// 1.0 differ only in their sureness.
INSTANTIATE_TEST_SUITE_P(
    Values, ProbabilityTextCases,
    testing::Values(ProbabilityCase{"DefaultQuestion", 0.51652812345, std::nullopt, "0.516528"},
                    ProbabilityCase{"SixDigitsAfterTheZeros", 0.000123456789, std::nullopt, "0.000123457"},
                    ProbabilityCase{"Small", 1.5e-20, std::nullopt, "1.50000e-20"},
                    ProbabilityCase{"SmallRoundsUp", 3.3333e-5, std::nullopt, "3.33330e-5"},
                    ProbabilityCase{"JustUnderOne", 0.99999987, std::nullopt, "0.9999999"},
                    ProbabilityCase{"RoundsUpButIsNotOne", 0.9999996, std::nullopt, "0.9999996"},
                    ProbabilityCase{"Zero", 0.0, std::nullopt, "0"}, ProbabilityCase{"One", 1.0, std::nullopt, "1"},
                    ProbabilityCase{"OneMissInTheMostTrials", 2147483646.0 / 2147483647.0, std::nullopt,
                                    "0.9999999995"},
                    ProbabilityCase{"ADoubleShortOfOne", 0.99999999999999989, std::nullopt, "> 0.999999999999999"},
                    ProbabilityCase{"ExactDefaultQuestion", 0.51652812345, Neither, "0.516528"},
                    ProbabilityCase{"ExactComputedOne", 1.0, Neither, "> 0.999999999"},
                    ProbabilityCase{"ExactADoubleShortOfOne", 0.99999999999999989, Neither, "> 0.999999999"},
                    ProbabilityCase{"ExactCloserThanResolved", 0.9999999997, Neither, "> 0.999999999"},
                    ProbabilityCase{"ExactResolvedNearOne", 0.9999999986, Neither, "0.999999999"},
                    ProbabilityCase{"ExactSure", 1.0, TSureness::Sure, "1"},
                    ProbabilityCase{"ExactComputedZero", 0.0, Neither, "< 1e-300"},
                    ProbabilityCase{"ExactUnderResolved", 1e-310, Neither, "< 1e-300"},
                    ProbabilityCase{"ExactSmall", 2.5e-200, Neither, "2.50000e-200"},
                    ProbabilityCase{"ExactImpossible", 0.0, TSureness::Impossible, "0"}),
    [](const testing::TestParamInfo<ProbabilityCase>& param) { return std::string(param.param.name); });

TEST(CountText, GroupsByThousandsWithTheStylesSeparator) {
    const TNumberStyle comma{",", "."};
    EXPECT_EQ(CountText(959312, comma), "959.312");
    EXPECT_EQ(CountText(-1234567, {".", ","}), "-1,234,567");
    EXPECT_EQ(CountText(999, comma), "999");
    EXPECT_EQ(CountText(1234, {".", ""}), "1234");
    // The magnitude 2^63 does not fit in a signed 64-bit integer, so the sign can't be removed by
    // plain negation. Groups are counted from the right, which leaves a single digit in front of
    // the nineteen.
    EXPECT_EQ(CountText(INT64_MIN, {".", " "}), "-9 223 372 036 854 775 808");
}

TEST(FixedText, NoSignOnAZeroAndAPlusWhenAsked) {
    const TNumberStyle comma{",", "."};
    // At two decimals -0.001 rounds to zero, and a zero takes neither the minus of the original
    // value nor the requested plus. The sign therefore has to follow from the rounded figure.
    EXPECT_EQ(FixedText(-0.001, 2, comma, true), "0,00");
    EXPECT_EQ(FixedText(1.3, 2, comma, true), "+1,30");
    EXPECT_EQ(FixedText(-1.3, 2, comma, true), "-1,30");
    EXPECT_EQ(FixedText(1.3, 2, comma), "1,30");
}

} // namespace
} // namespace corvanel
