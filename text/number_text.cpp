// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "text/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>

namespace corvanel {

namespace {

// At least one digit, nothing but digits to the end, and a value that fits 32
// bits however many leading zeros come first. (from_chars takes no sign for
// an unsigned type and no prefix.)
std::optional<std::uint32_t> ParseDigits(std::string_view digits, int base) {
    std::uint32_t value = 0;
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value, base);
    // from_chars reports overflow and a missing first digit as errors, but stops at a later stray
    // character without one; only the end check refuses "12a".
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<TFieldNumber> ParseFieldNumber(std::string_view text) {
    // Only leading blanks are skipped. A trailing one reaches ParseDigits and makes the whole text
    // fail.
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return std::nullopt; // empty, or blanks only
    }
    text.remove_prefix(start);
    TFieldNumber number;
    // A prefix and a sign exclude each other: after either is removed, ParseDigits accepts digits
    // only, so "-$1F", "$-1F" and a bare "$" all fail.
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
        number.Hex = true;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        number.Hex = true;
        text.remove_prefix(2);
    } else if (text.front() == '+' || text.front() == '-') {
        number.Negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::optional<std::uint32_t> magnitude = ParseDigits(text, number.Hex ? 16 : 10);
    if (!magnitude) {
        return std::nullopt;
    }
    number.Magnitude = *magnitude;
    return number;
}

std::optional<std::int32_t> ParseFieldInt(std::string_view text) {
    const std::optional<TFieldNumber> number = ParseFieldNumber(text);
    if (!number) {
        return std::nullopt;
    }
    if (number->Hex) {
        return static_cast<std::int32_t>(number->Magnitude); // the 32-bit pattern, taken as signed
    }
    if (number->Negative) {
        // The negative side reaches one further than the positive: 2147483648 is allowed here
        // because -2147483648 is the smallest 32-bit value.
        if (number->Magnitude > 2147483648u) {
            return std::nullopt;
        }
        // 0 - magnitude in unsigned arithmetic is the two's-complement pattern.
        return static_cast<std::int32_t>(0u - number->Magnitude);
    }
    if (number->Magnitude > 2147483647u) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number->Magnitude);
}

namespace {

// The significant digits of a positive finite value (no trailing zeros) and
// the exponent E with value = 0.d1d2d3... * 10^E.
struct TDecimalDigits {
    // For 12.5 the digits are "125" and the exponent is 2, since 0.125 * 10^2 = 12.5.
    std::string Digits;
    int Exponent = 0;
};

// Rounding happens twice, to 18 digits and then to 15, which can differ from rounding once: when
// digits 16 to 19 are 4996, the first step makes them 500 and the second then rounds up.
// ExpandedDigits must stay above ShownDigits, because the digit after the shown ones is read.
constexpr int ExpandedDigits = 18;
constexpr int ShownDigits = 15;

TDecimalDigits SignificantDigits(double magnitude) {
    // Correctly rounded to 18 significant digits, independent of the C locale.
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                            std::chars_format::scientific, ExpandedDigits - 1);
    (void)error; // 64 bytes always hold "d.<17 digits>e-308"
    const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));

    const auto exponentAt = text.find('e');
    std::array<char, ExpandedDigits> expanded{};
    std::size_t count = 0;
    for (const char c : text.substr(0, exponentAt)) {
        if (c != '.' && count < expanded.size()) {
            expanded[count++] = c;
        }
    }
    int exponent = 0;
    // from_chars accepts a '-' but no '+', so a plus has to be stepped over.
    const char* exponentText = text.data() + exponentAt + 1;
    std::from_chars(*exponentText == '+' ? exponentText + 1 : exponentText, end, exponent);
    // The printed form is d.ddd and the struct's is 0.dddd, one power of ten apart: 1.25e+01
    // becomes exponent 2.
    exponent += 1;

    // Second rounding: 18 digits down to 15, half up on the 16th digit.
    std::string digits(expanded.data(), ShownDigits);
    if (expanded[ShownDigits] >= '5') {
        // The carry goes to the last digit that is not 9, and the nines after it become zeros.
        // When all fifteen are nines the number gains a digit: 999999999999999.875 becomes "1"
        // with exponent 16.
        auto i = digits.find_last_not_of('9');
        if (i == std::string::npos) {
            digits = "1";
            exponent += 1;
        } else {
            ++digits[i];
            std::fill(digits.begin() + static_cast<std::ptrdiff_t>(i) + 1, digits.end(), '0');
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, exponent};
}

std::string ScientificText(const TDecimalDigits& value, std::string_view separator) {
    // Needs at least one digit. The point follows the first digit here, so the exponent written is
    // one less than the stored one: "125" with 21 gives 1.25E20.
    std::string text(1, value.Digits.front());
    if (value.Digits.size() > 1) {
        text += separator;
        text.append(value.Digits, 1);
    }
    text += 'E';
    text += std::to_string(value.Exponent - 1); // "-" when negative, never "+"
    return text;
}

std::string PlainFixedText(const TDecimalDigits& value, std::string_view separator) {
    const int exponent = value.Exponent;
    // The value is below 1, and the negated exponent counts the zeros after the point: "75" with
    // -2 gives 0.0075.
    if (exponent <= 0) {
        std::string text = "0";
        if (!value.Digits.empty()) {
            text += separator;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text += value.Digits;
        }
        return text;
    }
    const auto whole = static_cast<std::size_t>(exponent);
    std::string text = value.Digits.substr(0, whole);
    // Trailing zeros were dropped from the digits, so a whole number may need them back: "12" with
    // exponent 4 gives 1200.
    if (text.size() < whole) {
        text.append(whole - text.size(), '0');
    }
    if (value.Digits.size() > whole) {
        text += separator;
        text.append(value.Digits, whole);
    }
    return text;
}

} // namespace

std::int32_t FieldInt(std::string_view text, std::int32_t fallback) {
    return ParseFieldInt(text).value_or(fallback);
}

std::string IntText(std::int32_t value) {
    std::array<char, 16> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string RatioText(double value, std::string_view decimalSeparator) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "INF" : "-INF";
    }
    // Negative zero compares equal to 0.0 and so loses its sign here. SignificantDigits also
    // relies on never being given a zero.
    if (value == 0.0) {
        return "0";
    }
    const std::string sign = value < 0 ? "-" : "";
    const TDecimalDigits digits = SignificantDigits(std::fabs(value));
    // The limits apply to the 0.ddd exponent: 0.0001 has -3 and stays plain, while 0.00001 has -4
    // and becomes 1E-5. At the upper end 999999999999999 has 15 and stays plain, while 10^15 has
    // 16 and becomes 1E15.
    const bool scientific = digits.Exponent > ShownDigits || digits.Exponent < -3;
    return sign + (scientific ? ScientificText(digits, decimalSeparator) : PlainFixedText(digits, decimalSeparator));
}

// Brings an exponent to one form, a lower-case 'e' with no plus and no leading zeros: "1.25E20"
// becomes "1.25e20" and "1e-05" becomes "1e-5". A text with no exponent comes back unchanged.
std::string FigureExponent(std::string_view text) {
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string_view::npos) {
        return std::string(text);
    }
    std::string_view exponent = text.substr(e + 1);
    const bool negative = exponent.starts_with('-');
    // An exponent of only signs and zeros gives npos, which min turns into the full length; the
    // exponent is then empty and is written as "0" below.
    exponent.remove_prefix(std::min(exponent.find_first_not_of("+-0"), exponent.size()));
    std::string figure(text.substr(0, e));
    figure += negative && !exponent.empty() ? "e-" : "e";
    figure += exponent.empty() ? "0" : exponent;
    return figure;
}

namespace {

// Locale-free, unlike printf: the C library's LC_NUMERIC never reaches a figure.
std::string CharsOf(double value, std::chars_format format, int precision) {
    std::array<char, 400> buffer{}; // room for any double's fixed digits
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    // When the digits do not fit the buffer the result is an empty string, not a cut-off number.
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

std::string WithSeparator(std::string text, const TNumberStyle& style) {
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        text.replace(point, 1, style.DecimalSeparator);
    }
    return text;
}

// "0.99999…9" with `nines` nines, as the bound of a value closer to 1.
std::string NinesText(int nines, const TNumberStyle& style) {
    return "0" + style.DecimalSeparator + std::string(static_cast<std::size_t>(nines), '9');
}

// 0 < probability < 1. Fixed with 6 significant digits, more near 1 up to
// `maxDecimals`; nothing when it still rounds to 1 there.
std::optional<std::string> DigitsText(double probability, int maxDecimals, const TNumberStyle& style) {
    constexpr double FixedFrom = 1e-4;
    if (probability < FixedFrom) {
        return WithSeparator(FigureExponent(CharsOf(probability, std::chars_format::scientific, 5)), style);
    }
    // Zeros right after the point are not significant, so they add to the six decimals: 0.0123 has
    // one, gets 7 decimals and prints as 0.0123000.
    const int leadingZeros = std::max(0, -static_cast<int>(std::floor(std::log10(probability))) - 1);
    int decimals = leadingZeros + 6;
    std::string text = CharsOf(probability, std::chars_format::fixed, decimals);
    // Close to 1, rounding gives "1.000000": show digits until it does not.
    while (text.starts_with('1') && decimals < maxDecimals) {
        ++decimals;
        text = CharsOf(probability, std::chars_format::fixed, decimals);
    }
    if (text.starts_with('1')) {
        return std::nullopt;
    }
    return WithSeparator(text, style);
}

} // namespace

// to_chars without a precision gives the fewest digits that read back as the same double, so
// nothing of the value is lost.
std::string ShortestText(double value) {
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? FigureExponent(std::string_view(buffer.data(), end)) : std::string();
}

// Rounds by printing the value in decimal and reading it back, which gives the double nearest to
// the rounded decimal. The digit count is held to 1 to 17, and a failed print leaves the value as
// it was.
double RoundedToDigits(double value, int digits) {
    std::array<char, 40> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::scientific, std::clamp(digits, 1, 17) - 1);
    double rounded = value;
    if (error == std::errc()) {
        std::from_chars(buffer.data(), end, rounded);
    }
    return rounded;
}

std::string SignificantText(double value, int digits) {
    // RatioText shows no more than ShownDigits digits, so a request for more goes to the shortest
    // exact text instead. With 3 digits, 1234567 is rounded to 1230000 and printed so.
    if (digits <= ShownDigits) {
        return FigureExponent(RatioText(RoundedToDigits(value, digits)));
    }
    return ShortestText(value);
}

namespace {

// A whole number of 10^-decimals for a value in [0, 1], rounded down or up
// from the value's decimal digits.
std::int64_t DecimalUnits(double value, int decimals, bool up) {
    const std::string text = CharsOf(value, std::chars_format::fixed, 30);
    std::int64_t units = 0;
    bool rest = false;
    int fraction = -1; // digits after the point so far; -1 before it
    for (const char c : text) {
        if (c == '.') {
            // Digits before the point always pass, as fraction is still -1. The kept digits form
            // one integer and the others only set rest: 0.1239 with 2 decimals gives 12, or 13
            // when rounding up. An exact 0.5 leaves rest false and is not raised. With values up
            // to 1 and at most 17 decimals, as IntervalTexts asks, units fits 64 bits.
            fraction = 0;
        } else if (fraction < decimals) {
            units = units * 10 + (c - '0');
            fraction += fraction >= 0 ? 1 : 0;
        } else {
            rest = rest || c != '0';
        }
    }
    return units + (up && rest ? 1 : 0);
}

// Built by concatenation: GCC 12 at -O3 warns falsely (-Wrestrict) on an insert.
std::string UnitsText(std::int64_t units, int decimals) {
    std::string digits = std::to_string(units);
    const auto places = static_cast<std::size_t>(decimals);
    // Pads until one digit stands before the point: 12 units with 3 decimals become "0012" and
    // then 0.012.
    if (digits.size() <= places) {
        digits = std::string(places + 1 - digits.size(), '0') + digits;
    }
    const std::size_t point = digits.size() - places;
    return digits.substr(0, point) + '.' + digits.substr(point);
}

} // namespace

std::pair<std::string, std::string> IntervalTexts(double low, double high) {
    const double width = high - low;
    // Written as a negation so that a NaN width also leaves here. The logarithm below needs a
    // positive width, and DecimalUnits expects values in [0, 1].
    if (!(width > 0) || low < 0 || high > 1) {
        return {ShortestText(low), ShortestText(high)};
    }
    // The width sets the decimals, so that about three of its digits show: 0.034 has a floored
    // logarithm of -2 and gets 4. Low is rounded down and high up, so the printed interval never
    // becomes narrower than the real one: 0.44364 and 0.47764 print as 0.4436 and 0.4777.
    const int decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(width))), 1, 17);
    return {UnitsText(DecimalUnits(low, decimals, false), decimals),
            UnitsText(DecimalUnits(high, decimals, true), decimals)};
}

std::string ProbabilityText(double probability, const TNumberStyle& style) {
    if (std::isnan(probability)) {
        return "?";
    }
    if (probability <= 0) {
        return "0";
    }
    if (probability >= 1) {
        return "1";
    }
    constexpr int DoubleDecimals = 15;
    // A value below 1 that still rounds to 1 at 15 decimals is shown as a lower bound, which keeps
    // a bare "1" for values that reach 1.
    return DigitsText(probability, DoubleDecimals, style).value_or("> " + NinesText(DoubleDecimals, style));
}

std::string ProbabilityText(double probability, TSureness sureness, const TNumberStyle& style) {
    // Sureness is tested before the number, so a bare "1" or "0" comes from it alone, whatever the
    // probability holds, even NaN. A computed value that reaches 1 is shown as a bound instead.
    if (sureness == TSureness::Sure) {
        return "1";
    }
    if (sureness == TSureness::Impossible) {
        return "0";
    }
    if (std::isnan(probability)) {
        return "?";
    }
    const std::string nearOne = "> " + NinesText(ExactDecimalsNearOne, style);
    if (probability >= 1) {
        return nearOne;
    }
    if (probability < SmallestResolved) {
        return "< " + WithSeparator(ShortestText(SmallestResolved), style);
    }
    return DigitsText(probability, ExactDecimalsNearOne, style).value_or(nearOne);
}

std::string CountText(std::int64_t value, const TNumberStyle& style) {
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string digits(buffer.data(), error == std::errc() ? end : buffer.data());
    const std::size_t first = digits.starts_with('-') ? 1 : 0;
    std::string text = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        // A separator goes in wherever the digits left are a multiple of three: 1234567 gets one
        // before the 2 and one before the 5. The test against first keeps -123456 from getting one
        // right after its sign.
        if (i > first && (digits.size() - i) % 3 == 0) {
            text += style.GroupSeparator;
        }
        text += digits[i];
    }
    return text;
}

// The sign flag asks for a '+' on positive values, decided on the rounded text: 0.004 at two
// decimals stays "0.00", while 0.006 becomes "+0.01".
std::string FixedText(double value, int decimals, const TNumberStyle& style, bool sign) {
    std::string text = CharsOf(value, std::chars_format::fixed, decimals);
    // A value that rounds to zero has no sign: "0.00", never "-0.00".
    const bool zero = text.find_first_of("123456789") == std::string::npos;
    if (zero && text.starts_with('-')) {
        text.erase(0, 1);
    }
    if (sign && !zero && value > 0) {
        text = '+' + text; // insert(0, "+") trips a false -Wrestrict in GCC 12 at -O3
    }
    return WithSeparator(text, style);
}

} // namespace corvanel
