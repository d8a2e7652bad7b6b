// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// FieldInt on arbitrary bytes: two int32 fallbacks and the field text, taken
// off the input by FuzzedDataProvider.

#include "fuzz/fuzz_support.h"
#include "text/number_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace corvanel {
namespace {

bool AllOf(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

// A second reading of the field grammar, built differently from the real one:
// the form is checked by character classes, the C library converts it, and the
// range is judged on the whole value instead of digit by digit. Leading zeros
// never raise the value, so "no step past the limit" is the same as "the value
// fits".
std::optional<std::int32_t> ExpectedFieldInt(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string body(text.substr(start));

    std::size_t hexDigitsAt = 0;
    if (body.rfind("0x", 0) == 0 || body.rfind("0X", 0) == 0) {
        hexDigitsAt = 2;
    } else if (body[0] == '$' || body[0] == 'x' || body[0] == 'X') {
        hexDigitsAt = 1;
    }
    if (hexDigitsAt > 0) {
        const std::string digits = body.substr(hexDigitsAt);
        if (digits.empty() || !AllOf(digits, "0123456789abcdefABCDEF")) {
            return std::nullopt;
        }
        errno = 0;
        const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 16);
        if (errno == ERANGE || value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
        const long long pattern = static_cast<long long>(value);
        return static_cast<std::int32_t>(pattern > 0x7FFFFFFF ? pattern - 0x100000000ll : pattern);
    }

    const std::size_t digitsAt = body[0] == '+' || body[0] == '-' ? 1 : 0;
    if (body.size() == digitsAt || !AllOf(std::string_view(body).substr(digitsAt), "0123456789")) {
        return std::nullopt;
    }
    errno = 0;
    const long long value = std::strtoll(body.c_str(), nullptr, 10);
    if (errno == ERANGE || value < -2147483648ll || value > 2147483647ll) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string Describe(std::string_view text, std::int32_t fallback, std::int32_t result) {
    std::string out = "text (" + std::to_string(text.size()) + " bytes): \"";
    out.append(text.substr(0, 200));
    out += "\"\nfallback " + std::to_string(fallback) + " gave " + std::to_string(result);
    return out;
}

// The integer is written plainly and reads back to itself, whatever the fallback.
void CheckRoundTrip(std::int32_t value) {
    const std::string text = IntText(value);
    Require(StrictInteger(text) == value, "IntText writes the value in plain decimal",
            [&] { return std::to_string(value) + " written as \"" + text + "\""; });
    const std::int32_t otherFallback = ~value;
    Require(FieldInt(text, otherFallback) == value, "FieldInt(IntText(v)) == v",
            [&] { return Describe(text, otherFallback, FieldInt(text, otherFallback)); });
}

void CheckField(std::int32_t fallback, std::int32_t otherFallback, std::string_view text) {
    if (otherFallback == fallback) {
        otherFallback = ~fallback;
    }
    const std::int32_t result = FieldInt(text, fallback);
    const std::int32_t otherResult = FieldInt(text, otherFallback);

    // The fallback only shows through when the text spells nothing.
    if (result != otherResult) {
        Require(result == fallback && otherResult == otherFallback, "results differ only when both are their fallbacks",
                [&] { return Describe(text, fallback, result) + "\n" + Describe(text, otherFallback, otherResult); });
    }
    CheckRoundTrip(result);
    CheckRoundTrip(otherResult);

    const auto expected = ExpectedFieldInt(text);
    Require(result == expected.value_or(fallback), "FieldInt agrees with the reference grammar", [&] {
        return Describe(text, fallback, result) + "\nexpected " +
            (expected ? std::to_string(*expected) : std::string("the fallback"));
    });
    Require(otherResult == expected.value_or(otherFallback), "FieldInt agrees with the reference grammar",
            [&] { return Describe(text, otherFallback, otherResult); });
}

} // namespace
} // namespace corvanel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto fallback = input.ConsumeIntegral<std::int32_t>();
    const auto otherFallback = input.ConsumeIntegral<std::int32_t>();
    corvanel::CheckField(fallback, otherFallback, input.ConsumeRemainingBytesAsString());
    return 0;
}
