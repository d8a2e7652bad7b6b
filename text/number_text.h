// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

} // namespace corvanel
