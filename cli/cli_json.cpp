// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "cli/cli_json.h"

#include "text/number_text.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace corvanel {

namespace {

// Builds one JSON object as text, key by key, in a single string. The Add overloads let Key write
// the brace or comma and the key, then append the value; strings pass through AppendString, which
// escapes what JSON does not allow raw. AddModelKeys uses the same calls for the draw model's
// values.
void AppendString(std::string& out, std::string_view text) {
    static constexpr char HexDigits[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += HexDigits[byte >> 4];
            out += HexDigits[byte & 0x0Fu];
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

void TJsonObject::Key(std::string_view key) {
    // An empty text marks the first key.
    text_ += text_.empty() ? "{" : ",";
    AppendString(text_, key);
    text_ += ':';
}

void TJsonObject::AppendInteger(long long value) {
    // Enough for the longest value, -9223372036854775808 at 20 characters, so to_chars cannot run
    // out of room.
    char digits[24];
    text_.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
}

TJsonObject& TJsonObject::Add(std::string_view key, std::nullopt_t) {
    Key(key);
    text_ += "null";
    return *this;
}

TJsonObject& TJsonObject::Add(std::string_view key, std::string_view value) {
    Key(key);
    AppendString(text_, value);
    return *this;
}

TJsonObject& TJsonObject::Add(std::string_view key, double value) {
    // Tested before Key, because the null overload writes the key itself.
    if (!std::isfinite(value)) {
        return Add(key, std::nullopt);
    }
    Key(key);
    text_ += ShortestText(value);
    return *this;
}

void AddModelKeys(TJsonObject& json, const TDrawModel& model) {
    if (IsPlainPool(model)) {
        return;
    }
    switch (model.Kind) {
    case TDrawModelKind::Pool: json.Add("model", "pool"); break;
    case TDrawModelKind::Chances:
        json.Add("model", "chances")
            .Add("rate_a", model.Chances[0].Value())
            .Add("rate_b", model.Chances[1].Value())
            .Add("rate_c", model.Chances[2].Value());
        break;
    case TDrawModelKind::Deck:
        json.Add("model", "deck")
            .Add("copies_a", model.Copies[0])
            .Add("copies_b", model.Copies[1])
            .Add("copies_c", model.Copies[2]);
        break; // a deck has no exchange: its keys read 0 and 0, as for none
    }
    json.Add("exchange", model.Exchange.Every).Add("exchange_progress", model.Exchange.Progress);
}

} // namespace corvanel
