// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "text/chance_text.h"
#include "text/tests/test_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace corvanel {
namespace {

using enum TChanceTextProblem;

// Checks the chance grammar with a table of texts, each paired with the problem it should raise
// or, when there is none, its exact value in billionths. One parameterised test feeds a row to
// both ChanceTextProblem and ParseChance and requires them to agree: a value comes back exactly
// when the problem is None. Rows with a problem carry 0 as a filler that is not compared.
struct ChanceCase {
    std::string_view text;
    TChanceTextProblem problem;
    std::uint32_t billionths; // when the problem is None
};

// GoogleTest prints a failing row through this; the quotes make the blank in a text like " 3%"
// visible.
std::ostream& operator<<(std::ostream& out, const ChanceCase& c) {
    return out << '"' << c.text << '"';
}

class ChanceTextCases : public testing::TestWithParam<ChanceCase> {};

TEST_P(ChanceTextCases, ReadsExactBillionthsOrNamesTheProblem) {
    const ChanceCase& c = GetParam();
    EXPECT_EQ(ChanceTextProblem(c.text), c.problem);
    const std::optional<TChance> chance = ParseChance(c.text);
    ASSERT_EQ(chance.has_value(), c.problem == None);
    if (chance) {
        EXPECT_EQ(chance->Billionths, c.billionths);
    }
}

// 0.75% is 0.75 x 10^7 = 7,500,000, the same as 0.0075. A percentage can use seven places and a
// fraction nine, but zeros beyond them are harmless: 100.0000000000% passes, while 0.00000001%, a
// tenth of a billionth, does not. The twenty nines exceed even 64 bits and must still read as
// OverOne instead of wrapping. Case names come from the texts and must be unique, so a text can't
// be listed twice.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ChanceTextCases,
    testing::Values(
        // percentages: 1 % is 10^7 billionths
        ChanceCase{"0.75%", None, 7'500'000}, ChanceCase{"3%", None, 30'000'000},
        ChanceCase{"100%", None, 1'000'000'000}, ChanceCase{"0%", None, 0}, ChanceCase{"0.0000001%", None, 1},
        ChanceCase{"99.9999999%", None, 999'999'999}, ChanceCase{".5%", None, 5'000'000},
        ChanceCase{"+3%", None, 30'000'000}, ChanceCase{"0003.50%", None, 35'000'000},
        ChanceCase{"100.0000000000%", None, 1'000'000'000}, ChanceCase{"0.00000001%", TooManyPlaces, 0},
        ChanceCase{"0.12345675%", TooManyPlaces, 0}, ChanceCase{"100.0000001%", OverOne, 0},
        ChanceCase{"101%", OverOne, 0}, ChanceCase{"99999999999999999999%", OverOne, 0},
        // fractions: billionths as written
        ChanceCase{"0.0075", None, 7'500'000}, ChanceCase{"1", None, 1'000'000'000}, ChanceCase{"0", None, 0},
        ChanceCase{"0.000000001", None, 1}, ChanceCase{"0.999999999", None, 999'999'999},
        ChanceCase{"1.000000000000", None, 1'000'000'000}, ChanceCase{"0.0000000001", TooManyPlaces, 0},
        ChanceCase{"0.1234567891", TooManyPlaces, 0}, ChanceCase{"1.000000001", OverOne, 0},
        ChanceCase{"2", OverOne, 0}, ChanceCase{"1000", OverOne, 0},
        // not numbers
        ChanceCase{"", Empty, 0}, ChanceCase{"%", Malformed, 0}, ChanceCase{"+", Malformed, 0},
        ChanceCase{".", Malformed, 0}, ChanceCase{"5.", Malformed, 0}, ChanceCase{"1.2.3", Malformed, 0},
        ChanceCase{"0,5", Malformed, 0}, ChanceCase{"1e-3", Malformed, 0}, ChanceCase{"nan", Malformed, 0},
        ChanceCase{"inf", Malformed, 0}, ChanceCase{" 3%", Malformed, 0}, ChanceCase{"3 %", Malformed, 0},
        ChanceCase{"3%%", Malformed, 0}, ChanceCase{"%3", Malformed, 0}, ChanceCase{"++3", Malformed, 0},
        ChanceCase{"-", Malformed, 0}, ChanceCase{"0x1", Malformed, 0}, ChanceCase{"３%", Malformed, 0},
        // negatives, even zero and even when also over one
        ChanceCase{"-0.5", Negative, 0}, ChanceCase{"-0", Negative, 0}, ChanceCase{"-3%", Negative, 0},
        ChanceCase{"-5000", Negative, 0}),
    [](const testing::TestParamInfo<ChanceCase>& param) { return NameForText(param.param.text); });

} // namespace
} // namespace corvanel
