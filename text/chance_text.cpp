// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "text/chance_text.h"

#include <cstdint>

namespace corvanel {
namespace {

// Turns a typed chance into exact billionths with integer arithmetic alone, so no floating-point
// rounding can enter. ReadChance strips the sign and the percent sign, checks the digits, then
// scales them, and returns at the first problem it meets. ParseChance and ChanceTextProblem both
// run it and each keep one half of its result, so the two cannot disagree about a text.
struct TChanceRead {
    TChance Chance;
    TChanceTextProblem Problem = TChanceTextProblem::None;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

TChanceRead ReadChance(std::string_view text) {
    if (text.empty()) {
        return {{}, TChanceTextProblem::Empty};
    }
    // A '-' reads like a number, so the message says "negative" rather than
    // "not a number" when the rest is one.
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') {
        text.remove_prefix(1);
    }
    const bool percent = !text.empty() && text.back() == '%';
    if (percent) {
        text.remove_suffix(1);
    }
    const std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view places = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // The search stops at the first '.', so a second one lands in the places and fails here:
    // "1.2.3" leaves "2.3".
    const bool digitsOnly = [&] {
        for (const char c : whole) {
            if (!IsDigit(c)) {
                return false;
            }
        }
        for (const char c : places) {
            if (!IsDigit(c)) {
                return false;
            }
        }
        return true;
    }();
    const bool pointWithoutPlaces = point != std::string_view::npos && places.empty();
    if (!digitsOnly || pointWithoutPlaces || (whole.empty() && places.empty())) {
        return {{}, TChanceTextProblem::Malformed};
    }
    if (negative) {
        return {{}, TChanceTextProblem::Negative};
    }

    // Billionths per unit of the whole part and the places a billionth allows.
    const std::uint64_t unit = percent ? ChanceDenominator / 100 : ChanceDenominator;
    const std::size_t maxPlaces = percent ? 7 : 9;
    while (places.size() > maxPlaces && places.back() == '0') {
        places.remove_suffix(1);
    }
    if (places.size() > maxPlaces) {
        return {{}, TChanceTextProblem::TooManyPlaces};
    }
    // Without this "0001" would count as four digits and be called over one; the last zero stays,
    // so "000" becomes "0".
    while (whole.size() > 1 && whole.front() == '0') {
        whole.remove_prefix(1);
    }
    // Three digits hold the largest whole part allowed (100 %); more are over one
    // and would overflow below.
    if (whole.size() > 3) {
        return {{}, TChanceTextProblem::OverOne};
    }
    std::uint64_t wholeValue = 0;
    for (const char c : whole) {
        wholeValue = wholeValue * 10 + static_cast<std::uint64_t>(c - '0');
    }
    std::uint64_t placesValue = 0;
    // Padding the places with zeros to maxPlaces makes them billionths directly: "0.75%" pads 75
    // to 7500000, and "0.0075" pads 0075 to 007500000, the same number.
    for (std::size_t i = 0; i < maxPlaces; ++i) {
        placesValue = placesValue * 10 + (i < places.size() ? static_cast<std::uint64_t>(places[i] - '0') : 0);
    }
    const std::uint64_t billionths = wholeValue * unit + placesValue;
    // "100.0000001%" comes to 1000000001 and is refused here. What passes is at most the
    // denominator, so the cast below loses nothing.
    if (billionths > ChanceDenominator) {
        return {{}, TChanceTextProblem::OverOne};
    }
    return {TChance{static_cast<std::uint32_t>(billionths)}, TChanceTextProblem::None};
}

} // namespace

std::optional<TChance> ParseChance(std::string_view text) {
    const TChanceRead read = ReadChance(text);
    if (read.Problem != TChanceTextProblem::None) {
        return std::nullopt;
    }
    return read.Chance;
}

TChanceTextProblem ChanceTextProblem(std::string_view text) {
    return ReadChance(text).Problem;
}

} // namespace corvanel
