// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// ParseTarget on arbitrary text (the whole input), as --target takes it.

#include "cli/cli_options.h"
#include "fuzz/fuzz_support.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace corvanel {
namespace {

bool DigitsOnly(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A second reading of the grammar: the form by character classes, the range
// on the digits (a decimal is over 0 when a digit is not 0, at most 1 when its
// whole part is at most 1 and a whole part of 1 has a zero fraction), and the
// value from the C library's correctly rounded strtod. Digits under 1 that
// round to 1 are refused: they would be answered as a target of 1.
std::optional<double> ExpectedTarget(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    if (!DigitsOnly(whole) || !DigitsOnly(fraction) || whole.size() + fraction.size() == 0 || negative) {
        return std::nullopt;
    }
    const std::size_t firstWhole = whole.find_first_not_of('0');
    const std::string_view wholeValue = firstWhole == std::string_view::npos ? "" : whole.substr(firstWhole);
    const bool fractionZero = fraction.find_first_not_of('0') == std::string_view::npos;
    if ((wholeValue.empty() && fractionZero) || wholeValue.size() > 1 || (wholeValue == "1" && !fractionZero) ||
        (!wholeValue.empty() && wholeValue != "1")) {
        return std::nullopt;
    }
    const std::string plain(text);
    const double value = std::strtod(plain.c_str(), nullptr);
    if (value == 1.0 && wholeValue.empty()) {
        return std::nullopt;
    }
    // Under the smallest double the target is that double.
    return value == 0 ? std::numeric_limits<double>::denorm_min() : value;
}

std::string Describe(std::string_view text, std::optional<double> value) {
    std::string out = "text (" + std::to_string(text.size()) + " bytes): \"" + std::string(text.substr(0, 400)) + "\"";
    if (value) {
        std::array<char, 64> buffer{};
        std::snprintf(buffer.data(), buffer.size(), "%.17g (%a)", *value, *value);
        out += "\nread as " + std::string(buffer.data());
    } else {
        out += "\nrefused";
    }
    return out;
}

void CheckTarget(std::string_view text) {
    const std::optional<double> target = ParseTarget(text);
    const std::optional<double> expected = ExpectedTarget(text);
    Require(target.has_value() == expected.has_value(), "accepted exactly as the reference grammar accepts",
            [&] { return Describe(text, target); });
    if (!target) {
        return;
    }
    Require(std::isfinite(*target) && *target > 0.0 && *target <= 1.0, "the target lies in (0, 1]",
            [&] { return Describe(text, target); });
    Require(*target == *expected, "the correctly rounded double of the digits",
            [&] { return Describe(text, target) + "\nexpected " + Describe(text, expected); });
    const std::string canonical = ShortestFixedText(*target);
    const std::optional<double> again = ParseTarget(canonical);
    Require(again == target, "the target's shortest plain text reads back to it",
            [&] { return Describe(text, target) + "\nwritten \"" + canonical + "\", " + Describe(canonical, again); });
}

} // namespace
} // namespace corvanel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvanel::CheckTarget(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
