// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "text/escaped_text.h"

#include <optional>
#include <utility>

namespace corvanel {

namespace {

// The code point of the UTF-8 sequence `text` starts with, and its length;
// nothing for a byte that starts no well-formed sequence (overlong forms and
// surrogates included).
std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8(std::string_view text) {
    // The text must hold at least one byte; the loop in EscapedText calls this only while some is
    // left.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return std::pair{char32_t{lead}, std::size_t{1}};
    }
    std::size_t length = 0;
    char32_t point = 0;
    // C0 and C1 could only start overlong forms of ASCII, and a lead above F4 would pass 10FFFF,
    // so neither has a branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07u;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) {
        return std::nullopt;
    }
    // Each following byte adds six bits: E2 80 AE goes from 0x2 to 0x80 to 0x202E.
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u) {
            return std::nullopt;
        }
        point = (point << 6) | (next & 0x3Fu);
    }
    // Indexed by length: the smallest code point that needs that many bytes. E0 80 AF decodes to
    // 0x2F, below 0x800, and is refused as overlong.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return std::nullopt;
    }
    return std::pair{point, length};
}

// C0 and C1 controls, DEL, and the marks and overrides that reorder text.
bool IsControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x061C || point == 0x200E || point == 0x200F ||
        (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

} // namespace

std::string EscapedText(std::string_view text) {
    static constexpr char HexDigits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        const auto decoded = DecodeUtf8(text);
        // A byte that does not decode is consumed alone, so reading resumes at the very next byte
        // and a broken sequence cannot swallow a good character after it.
        const std::size_t length = decoded ? decoded->second : 1;
        if (decoded && !IsControl(decoded->first)) {
            // Doubling the backslash keeps a typed backslash and 'n' distinct from an escaped line
            // break.
            escaped.append(decoded->first == U'\\' ? "\\\\" : text.substr(0, length));
        } else if (decoded && decoded->first == U'\n') {
            escaped += "\\n";
        } else if (decoded && decoded->first == U'\r') {
            escaped += "\\r";
        } else if (decoded && decoded->first == U'\t') {
            escaped += "\\t";
        } else {
            // A control of several bytes is written byte by byte, so U+202E becomes \xe2\x80\xae.
            for (const char c : text.substr(0, length)) {
                const auto byte = static_cast<unsigned char>(c);
                escaped += "\\x";
                escaped += HexDigits[byte >> 4];
                escaped += HexDigits[byte & 0x0Fu];
            }
        }
        text.remove_prefix(length);
    }
    return escaped;
}

} // namespace corvanel
