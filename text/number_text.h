// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// Numbers as text: the fields' grammar and the main window's ratio, then the
// figures beside a run (the analysis window, its CSV, corvanel-cli's own
// figures and JSON), which write numbers their own way, locale-free.

#include "core/card_needs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace corvanel {

// The integer a field's text spells, or `fallback` when it spells none.
// Accepted: leading spaces, then either an optionally signed run of decimal
// digits, or one of the prefixes $ x X 0x 0X and a run of hex digits, running
// to the end of the text. Anything else, trailing spaces included, is invalid.
std::int32_t FieldInt(std::string_view text, std::int32_t fallback);

// The same grammar, saying whether the text spells a number at all: nothing
// means FieldInt gives its fallback (and corvanel-cli rejects the text).
std::optional<std::int32_t> ParseFieldInt(std::string_view text);

// What the grammar reads before the number is narrowed to 32 signed bits: a
// hex pattern, or a decimal's sign and magnitude, each at most 32 bits wide.
// For corvanel-cli's seeds, which take the unsigned range too.
struct TFieldNumber {
    bool Hex = false;
    bool Negative = false;
    std::uint32_t Magnitude = 0;
};
std::optional<TFieldNumber> ParseFieldNumber(std::string_view text);

// Plain decimal: "-" for negatives, no grouping, no padding.
std::string IntText(std::int32_t value);

// General format with 15 significant digits: the value is first rounded to 18
// significant digits, then to 15 (a double rounding, kept on purpose), trailing
// zeros dropped, scientific ("5E-5") below 1E-4 and from 1E15 up.
std::string RatioText(double value, std::string_view decimalSeparator = ".");

// The one way a figure writes a power of ten: "1e-300", "2.5e-7", "1e20", a
// lower-case e, a minus only for a negative exponent, no plus, no leading
// zeros. `text` is a number as std::to_chars or RatioText writes it ("1e-05",
// "1e+20", "5E-5"); a text without an exponent comes back as it is.
std::string FigureExponent(std::string_view text);

// The shortest digits that read back as the same double, "." as the point,
// with the figures' exponent: the CSV's and the JSON's numbers.
std::string ShortestText(double value);

// `value` rounded to `digits` significant decimal digits (1 to 17), as the
// nearest double.
double RoundedToDigits(double value, int digits);

// `value` to `digits` significant digits: RatioText's form up to 15 digits,
// beyond that ShortestText, with the figures' exponent ("4.36e-25").
// corvanel-cli's exact figures are good to about 1e-9 relative, hence 10
// unless a reason calls for more.
std::string SignificantText(double value, int digits = 10);

// An interval's ends with two digits of its width, rounded outward so that
// the texts still hold the interval: 0.46703..0.52897 reads "0.4670",
// "0.5290". Ends outside [0, 1], or no width, are written in full.
std::pair<std::string, std::string> IntervalTexts(double low, double high);

// How the window writes numbers: ASCII digits with its locale's separators,
// never the C library's (which follow LC_NUMERIC).
struct TNumberStyle {
    std::string DecimalSeparator = ".";
    std::string GroupSeparator = ","; // empty: no grouping
};

// How far an exact (computed) probability is shown. The exact probability is
// good to well inside 1e-9 (stats/multinomial_tail.cpp), so it cannot tell a
// value closer to 1 than that from 1; near 0 it is good down to
// SmallestResolved. DeviationFromExact (stats/) claims no more than this.
inline constexpr int ExactDecimalsNearOne = 9;
inline constexpr double SmallestResolved = 1e-300;

// A probability with 6 significant digits: fixed from 0.0001 up ("0.516528"),
// with the figures' exponent below ("1.50000e-20"). A value just short of 1
// keeps enough digits not to read as 1, up to the 15 decimals a double holds;
// 0 and 1 are written as such.
std::string ProbabilityText(double probability, const TNumberStyle& style = {});

// An exact (computed) probability: "1" and "0" only when the settings make a
// hit sure or impossible. Otherwise a value closer to 1 than the calculation
// resolves reads "> 0.999999999", one under SmallestResolved "< 1e-300".
std::string ProbabilityText(double probability, TSureness sureness, const TNumberStyle& style = {});

// A whole number with the style's grouping: 936,794.
std::string CountText(std::int64_t value, const TNumberStyle& style = {});

// `value` with `decimals` digits after the separator; "+" before a positive
// one when `sign` is set.
std::string FixedText(double value, int decimals, const TNumberStyle& style = {}, bool sign = false);

} // namespace corvanel
