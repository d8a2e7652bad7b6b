// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// RatioText on every double from 0 to 1, on hits/trials quotients, and on any
// other double. Input, through FuzzedDataProvider: a double's 64-bit pattern,
// then a trial count and a hit count.

#include "fuzz/fuzz_support.h"
#include "text/number_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace corvanel {
namespace {

// The significant digits (no trailing zeros) and the exponent E with
// value = 0.d1d2d3... * 10^E.
struct TRatioDigits {
    std::string Digits;
    int Exponent = 0;
    bool Scientific = false;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t DigitRun(std::string_view text) {
    std::size_t count = 0;
    while (count < text.size() && IsDigit(text[count])) {
        ++count;
    }
    return count;
}

// "separator, then digits ending in a non-zero", or nothing at all.
std::optional<std::string> Fraction(std::string_view& rest, std::string_view separator) {
    if (rest.substr(0, separator.size()) != separator) {
        return std::string();
    }
    rest.remove_prefix(separator.size());
    const std::size_t count = DigitRun(rest);
    if (count == 0 || rest[count - 1] == '0') {
        return std::nullopt;
    }
    std::string digits(rest.substr(0, count));
    rest.remove_prefix(count);
    return digits;
}

// Reads an unsigned magnitude's text, fixed or scientific, strictly.
std::optional<TRatioDigits> ParseRatioText(std::string_view text, std::string_view separator) {
    if (text == "0") {
        return TRatioDigits{};
    }
    std::string_view rest = text;
    const std::size_t wholeCount = DigitRun(rest);
    if (wholeCount == 0 || (wholeCount > 1 && rest[0] == '0')) {
        return std::nullopt;
    }
    const std::string whole(rest.substr(0, wholeCount));
    rest.remove_prefix(wholeCount);
    const auto fraction = Fraction(rest, separator);
    if (!fraction) {
        return std::nullopt;
    }

    TRatioDigits parts;
    if (!rest.empty()) {
        // Scientific: one non-zero digit, then "E", "-" if negative, the exponent.
        if (whole.size() != 1 || whole == "0" || rest[0] != 'E') {
            return std::nullopt;
        }
        rest.remove_prefix(1);
        const bool negative = !rest.empty() && rest[0] == '-';
        if (negative) {
            rest.remove_prefix(1);
        }
        const auto exponent = StrictInteger(rest);
        if (!exponent || *exponent < 0 || *exponent > 400) {
            return std::nullopt;
        }
        parts.Scientific = true;
        parts.Digits = whole + *fraction;
        parts.Exponent = static_cast<int>(negative ? -*exponent : *exponent) + 1;
        return parts;
    }
    if (whole == "0") {
        if (fraction->empty()) {
            return std::nullopt;
        }
        const std::size_t zeros = fraction->find_first_not_of('0');
        parts.Digits = fraction->substr(zeros);
        parts.Exponent = -static_cast<int>(zeros);
        return parts;
    }
    parts.Digits = whole + *fraction;
    parts.Digits.erase(parts.Digits.find_last_not_of('0') + 1);
    parts.Exponent = static_cast<int>(whole.size());
    return parts;
}

// The digits the text must show, from the C library's exact expansion to 18
// digits, rounded to 15 as an integer. Ties at the 18th digit may go either
// way: that choice can never reach the 16th digit.
TRatioDigits ExpectedDigits(double magnitude) {
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.17e", magnitude); // d.ddddddddddddddddde-XX
    std::uint64_t leading = 0;
    int count = 0;
    const char* at = buffer.data();
    char sixteenth = '0';
    for (; *at != 'e'; ++at) {
        if (!IsDigit(*at)) {
            continue;
        }
        ++count;
        if (count <= 15) {
            leading = leading * 10 + static_cast<std::uint64_t>(*at - '0');
        } else if (count == 16) {
            sixteenth = *at;
        }
    }
    int exponent = std::atoi(at + 1) + 1;
    if (sixteenth >= '5') {
        ++leading;
    }
    if (leading == 1000000000000000ull) {
        leading = 100000000000000ull;
        ++exponent;
    }
    TRatioDigits expected;
    expected.Digits = std::to_string(leading);
    expected.Digits.erase(expected.Digits.find_last_not_of('0') + 1);
    expected.Exponent = exponent;
    expected.Scientific = exponent > 15 || exponent < -3;
    return expected;
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string Describe(double value, const std::string& text) {
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.17g (%a)", value, value);
    return std::string("value ") + buffer.data() + "\ntext \"" + text + "\"";
}

void CheckMagnitude(double value) {
    const std::string text = RatioText(value, ".");
    const auto parts = ParseRatioText(text, ".");
    Require(parts.has_value(), "fixed or scientific notation", [&] { return Describe(value, text); });
    if (value == 0.0) {
        Require(text == "0", "zero is written 0", [&] { return Describe(value, text); });
        return;
    }

    const TRatioDigits expected = ExpectedDigits(value);
    Require(parts->Digits == expected.Digits && parts->Exponent == expected.Exponent,
            "15 significant digits after rounding to 18", [&] {
                return Describe(value, text) + "\nexpected digits " + expected.Digits + " exponent " +
                    std::to_string(expected.Exponent);
            });
    Require(parts->Scientific == expected.Scientific, "scientific exactly when E > 15 or E < -3",
            [&] { return Describe(value, text); });

    // Reads back within the 15 digits: half a unit in the 15th digit, a little
    // for the first rounding to 18 digits and for the reading's own rounding.
    // strtold, because the 15-digit text of the largest doubles lies beyond
    // the double range (1.79769313486232E308).
    const long double readBack = std::strtold(text.c_str(), nullptr);
    const long double error = std::fabs(readBack - static_cast<long double>(value));
    const long double allowed =
        0.65L * std::pow(10.0L, parts->Exponent - 15) + std::numeric_limits<double>::denorm_min();
    Require(error <= allowed, "reads back with strtod within 15 digits",
            [&] { return Describe(value, text) + "\nread back " + std::to_string(static_cast<double>(readBack)); });

    for (const std::string_view separator : {",", "\u066B"}) {
        const std::string separated = RatioText(value, separator);
        Require(separated == Replaced(text, ".", separator), "the given separator, and nothing else changes", [&] {
            return Describe(value, text) + "\nwith separator \"" + std::string(separator) + "\": \"" + separated + "\"";
        });
    }
}

void CheckAnyDouble(double value) {
    const std::string text = RatioText(value, ".");
    if (std::isnan(value)) {
        Require(text == "NAN", "NaN is written NAN", [&] { return Describe(value, text); });
    } else if (std::isinf(value)) {
        Require(text == (value > 0 ? "INF" : "-INF"), "infinities are written INF and -INF",
                [&] { return Describe(value, text); });
    } else if (value < 0) {
        Require(text == "-" + RatioText(-value, "."), "a negative value is its magnitude with a leading -",
                [&] { return Describe(value, text); });
        CheckMagnitude(-value);
    } else {
        CheckMagnitude(value);
    }
}

// Every double in [0, 1]: positive doubles are ordered like their bit
// patterns, so the patterns 0 to that of 1.0 are exactly these values.
double UnitInterval(std::uint64_t bits) {
    constexpr std::uint64_t One = std::bit_cast<std::uint64_t>(1.0);
    return std::bit_cast<double>(bits % (One + 1));
}

void CheckQuotient(std::uint32_t trials, std::uint32_t hits) {
    const double ratio = static_cast<double>(hits) / static_cast<double>(trials);
    CheckMagnitude(ratio);
    const std::string text = RatioText(ratio, ".");
    if (hits == 0 || hits == trials) {
        Require(text == (hits == 0 ? "0" : "1"), "no hits give 0, all hits give 1",
                [&] { return std::to_string(hits) + " of " + std::to_string(trials) + ": \"" + text + "\""; });
    }
}

} // namespace
} // namespace corvanel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto bits = input.ConsumeIntegral<std::uint64_t>();
    const auto trials = input.ConsumeIntegralInRange<std::uint32_t>(1, 2147483647u);
    const auto hits = input.ConsumeIntegralInRange<std::uint32_t>(0, trials);
    corvanel::CheckAnyDouble(corvanel::UnitInterval(bits));
    corvanel::CheckAnyDouble(std::bit_cast<double>(bits));
    corvanel::CheckQuotient(trials, hits);
    return 0;
}
