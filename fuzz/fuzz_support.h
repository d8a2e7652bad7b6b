// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// Small helpers shared by the fuzz targets: a check that stops the run with a
// readable message, a strict reader for the decimal integers the texts
// contain, and the plain texts the parsers' results are written back in. The targets take their values off the input with libFuzzer's own
// FuzzedDataProvider.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace corvanel {

// On failure prints what was expected and aborts, which libFuzzer reports as a
// crash and saves the input. The description is only built on failure.
template <typename TDescribe>
void Require(bool ok, const char* check, TDescribe&& describe) {
    if (ok) {
        return;
    }
    const std::string detail = describe();
    std::fprintf(stderr, "\ncheck failed: %s\n%s\n", check, detail.c_str());
    std::abort();
}

inline void Require(bool ok, const char* check) {
    Require(ok, check, [] { return std::string(); });
}

// Reads a literal or a strictly written decimal integer ("-" only for
// negatives, no leading zeros, no "-0") off the front of a text.
class TTextCursor {
public:
    explicit TTextCursor(std::string_view text) : rest_(text) {}

    bool Literal(std::string_view expected) {
        if (rest_.substr(0, expected.size()) != expected) {
            return false;
        }
        rest_.remove_prefix(expected.size());
        return true;
    }

    std::optional<std::int64_t> Integer() {
        std::int64_t value = 0;
        const char* const begin = rest_.data();
        const auto [end, error] = std::from_chars(begin, begin + rest_.size(), value);
        if (error != std::errc{}) {
            return std::nullopt;
        }
        const bool negative = *begin == '-';
        const char* const firstDigit = begin + (negative ? 1 : 0);
        if ((end - firstDigit > 1 && *firstDigit == '0') || (negative && value == 0)) {
            return std::nullopt;
        }
        rest_.remove_prefix(static_cast<std::size_t>(end - begin));
        return value;
    }

    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

// The whole text is one strictly written decimal integer.
inline std::optional<std::int64_t> StrictInteger(std::string_view text) {
    TTextCursor cursor(text);
    const auto value = cursor.Integer();
    if (!value || !cursor.Rest().empty()) {
        return std::nullopt;
    }
    return value;
}

// A double in plain decimal, the shortest text that reads back to it ("0.9",
// "1", "0.000...5"): the form a person types for a target or an amount.
inline std::string ShortestFixedText(double value) {
    char buffer[1100]; // the longest is denorm_min's 1074 places
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    Require(error == std::errc{}, "a double fits its fixed text's buffer");
    return std::string(buffer, end);
}

// A chance of `billionths` / 10^9 as a plain fraction ("1", "0.0075", "0")
// or, with `percent`, as a percentage ("100%", "0.75%"): no trailing zeros.
inline std::string ChanceCanonicalText(std::uint32_t billionths, bool percent) {
    const std::uint32_t unit = percent ? 10'000'000 : 1'000'000'000;
    const int places = percent ? 7 : 9;
    std::string text = std::to_string(billionths / unit);
    std::string fraction = std::to_string(billionths % unit);
    fraction.insert(0, static_cast<std::size_t>(places) - fraction.size(), '0');
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (!fraction.empty()) {
        text += "." + fraction;
    }
    return percent ? text + "%" : text;
}

} // namespace corvanel
