// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "text/number_text.h"
#include "text/tests/test_names.h"

#include <gtest/gtest.h>

#include <charconv>
#include <ostream>
#include <random>
#include <string>

namespace corvanel {
namespace {

std::string ShortestText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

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
    if (parsed) {
        EXPECT_EQ(FieldInt(c.text, ~c.fallback), *parsed) << '"' << c.text << '"';
    } else {
        EXPECT_EQ(FieldInt(c.text, ~c.fallback), ~c.fallback) << '"' << c.text << '"';
    }
}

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
    return NameForText(param.param.text) + "_or_" + NameForText(std::to_string(param.param.fallback));
    });

TEST(FieldInt, ReadsBackEveryIntText) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    std::vector<std::int32_t> values{INT32_MIN, INT32_MIN + 1, -214748365,    -1,       0, 1, 9, 10,
                                     214748364, 214748365,     INT32_MAX - 1, INT32_MAX};
    for (int i = 0; i < 100000; ++i) {
        values.push_back(any(random));
    }
    for (const std::int32_t value : values) {
        const std::int32_t fallback = value == 42 ? 43 : 42;
        ASSERT_EQ(FieldInt(IntText(value), fallback), value) << IntText(value);
    }
}

TEST(IntText, PlainDecimal) {
    EXPECT_EQ(IntText(0), "0");
    EXPECT_EQ(IntText(250), "250");
    EXPECT_EQ(IntText(-7), "-7");
    EXPECT_EQ(IntText(INT32_MAX), "2147483647");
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
    EXPECT_EQ(RatioText(c.value), c.text) << c.value;
}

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
    EXPECT_EQ(RatioText(1.0 / 30000, ","), "3,33333333333333E-5");
    EXPECT_EQ(RatioText(1.0, ","), "1");
    EXPECT_EQ(RatioText(0.5, "٫"), "0٫5"); // a separator of more than one byte
}

} // namespace
} // namespace corvanel
