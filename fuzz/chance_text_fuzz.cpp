// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// ParseChance and ChanceTextProblem on arbitrary text (the whole input), as
// --rate-a/b/c take it.

#include "core/draw_model.h"
#include "fuzz/fuzz_support.h"
#include "text/chance_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvanel {
namespace {

// Compares the chance parser with a second, independently built reading of the same grammar. Each
// input is parsed as text, and both the problem reported and the billionths found must agree with
// that reference. An accepted chance is then written back as plain text, with and without a
// percent sign, and must parse to the same number. Inputs of four bytes or more also drive this
// write and read check directly with a number made from their first bytes.
struct TExpectedChance {
    TChanceTextProblem Problem = TChanceTextProblem::None;
    std::uint32_t Billionths = 0;
};

// True for empty text as well, so the caller has to check separately that there is a digit at all.
bool DigitsOnly(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A second reading of the grammar, built differently from the real one: the
// point is moved right by the places of a billionth on the digit string, so
// the value must leave no non-zero digit behind it, and the whole number left
// is compared with 10^9 as a text.
TExpectedChance ExpectedChance(std::string_view text) {
    if (text.empty()) {
        return {TChanceTextProblem::Empty};
    }
    // The sign is only noted here and reported after the form is checked: "-x" is Malformed, while
    // "-0" is Negative.
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') {
        text.remove_prefix(1);
    }
    const bool percent = !text.empty() && text.back() == '%';
    if (percent) {
        text.remove_suffix(1);
    }
    // Only the first point splits the text. A second one ends up in `places`, where DigitsOnly
    // refuses it.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view places = point == std::string_view::npos ? "" : text.substr(point + 1);
    // ".5" and "5" pass, but "5." does not, and neither does a lone sign, point or percent sign,
    // which leaves no digit.
    const bool wellFormed = DigitsOnly(whole) && DigitsOnly(places) &&
        (point == std::string_view::npos || !places.empty()) && !(whole.empty() && places.empty());
    if (!wellFormed) {
        return {TChanceTextProblem::Malformed};
    }
    if (negative) {
        return {TChanceTextProblem::Negative};
    }
    // One is 10^9 billionths and one percent is 10^7, so a percent moves the point two places
    // less.
    const std::size_t shift = percent ? 7 : 9;
    std::string digits = std::string(whole) + std::string(places);
    // "12.5%" gives the digits "125" and a new point at 2 + 7 = 9; padded with zeros they read
    // 125000000 billionths, which is 0.125.
    const std::size_t newPoint = whole.size() + shift;
    if (digits.size() < newPoint) {
        digits.append(newPoint - digits.size(), '0');
    }
    // Zeros past the last billionth do no harm, so "0.1234567890" is accepted. This test precedes
    // the size test, so "2.0000000001" is TooManyPlaces and not OverOne.
    if (digits.find_first_not_of('0', newPoint) != std::string::npos) {
        return {TChanceTextProblem::TooManyPlaces};
    }
    digits.resize(newPoint);
    // For a value of zero the search finds nothing and the minimum erases the whole string; the
    // return below turns empty digits into 0.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    constexpr std::string_view Billion = "1000000000";
    // Without leading zeros a longer number is larger, and at equal length text order is numeric
    // order. What passes is at most 10^9, so the conversion fits in 32 bits.
    if (digits.size() > Billion.size() || (digits.size() == Billion.size() && digits > Billion)) {
        return {TChanceTextProblem::OverOne};
    }
    return {TChanceTextProblem::None, digits.empty() ? 0u : static_cast<std::uint32_t>(std::stoul(digits))};
}

std::string Describe(std::string_view text) {
    return "text (" + std::to_string(text.size()) + " bytes): \"" + std::string(text.substr(0, 200)) + "\"";
}

void CheckCanonical(std::uint32_t billionths) {
    for (const bool percent : {false, true}) {
        const std::string text = ChanceCanonicalText(billionths, percent);
        const std::optional<TChance> again = ParseChance(text);
        Require(again && again->Billionths == billionths, "the chance's plain text reads back to it",
                [&] { return std::to_string(billionths) + " billionths written " + Describe(text); });
    }
}

void CheckChanceText(std::string_view text) {
    const std::optional<TChance> chance = ParseChance(text);
    const TChanceTextProblem problem = ChanceTextProblem(text);
    Require(chance.has_value() == (problem == TChanceTextProblem::None), "a problem exactly when there is no chance",
            [&] { return Describe(text) + "\nproblem " + std::to_string(static_cast<int>(problem)); });

    const TExpectedChance expected = ExpectedChance(text);
    Require(problem == expected.Problem, "the problem the reference grammar names", [&] {
        return Describe(text) + "\nproblem " + std::to_string(static_cast<int>(problem)) + ", expected " +
            std::to_string(static_cast<int>(expected.Problem));
    });
    // The checks above have already settled the refusal; the ones below need a chance to read.
    if (!chance) {
        return;
    }
    Require(chance->Billionths <= ChanceDenominator, "at most 10^9 billionths",
            [&] { return Describe(text) + "\nbillionths " + std::to_string(chance->Billionths); });
    Require(chance->Billionths == expected.Billionths, "the exact billionths the digits spell", [&] {
        return Describe(text) + "\nbillionths " + std::to_string(chance->Billionths) + ", expected " +
            std::to_string(expected.Billionths);
    });
    Require(chance->Value() >= 0.0 && chance->Value() <= 1.0, "the value lies in [0, 1]",
            [&] { return Describe(text); });
    CheckCanonical(chance->Billionths);
}

} // namespace
} // namespace corvanel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    corvanel::CheckChanceText(text);
    // The input's first four bytes as a chance, so every billionth is written too.
    if (size >= 4) {
        // Each byte is widened to unsigned before its shift, as a high byte of 0x80 or more would
        // not fit a signed int after moving by 24. The first byte is the lowest.
        const std::uint32_t bits = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
            static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
        // The + 1 makes the remainder run from 0 to the denominator itself, so a chance of exactly
        // 1 is reached too.
        corvanel::CheckCanonical(bits % (corvanel::ChanceDenominator + 1));
    }
    return 0;
}
