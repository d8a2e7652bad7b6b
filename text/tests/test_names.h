// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace corvanel {

// A test name for a text, in the letters, digits and underscores that test
// names allow: letters and digits stay, every other byte becomes a word.
inline std::string NameForText(std::string_view text) {
    if (text.empty()) {
        return "Empty";
    }
    std::string name;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case ' ': name += "Blank"; break;
        case '\t': name += "Tab"; break;
        case '\n': name += "Newline"; break;
        case '+': name += "Plus"; break;
        case '-': name += "Minus"; break;
        case '$': name += "Dollar"; break;
        case '.': name += "Point"; break;
        case ',': name += "Comma"; break;
        case '%': name += "Percent"; break;
        default:
            if (byte < 0x80 && std::isalnum(byte) != 0) {
                name += c;
            } else {
                constexpr char hex[] = "0123456789ABCDEF";
                name += 'x';
                name += hex[byte >> 4];
                name += hex[byte & 0xF];
            }
        }
    }
    return name;
}

} // namespace corvanel
