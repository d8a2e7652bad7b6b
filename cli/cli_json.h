// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The one JSON writer of corvanel-cli: every object it writes (a run,
// --target) is built here, so that every output is JSON of the same form.

#include "core/draw_model.h"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace corvanel {

// One object on one line, its keys in the order added. Numbers are the
// shortest text that reads back as the same value ("." whatever the locale);
// a missing value, and a double that is no number, is null.
class TJsonObject {
public:
    TJsonObject& Add(std::string_view key, std::nullopt_t);
    TJsonObject& Add(std::string_view key, std::string_view value);
    TJsonObject& Add(std::string_view key, double value);
    TJsonObject& Add(std::string_view key, std::integral auto value) {
        Key(key);
        AppendInteger(static_cast<long long>(value));
        return *this;
    }
    template <typename T>
    TJsonObject& Add(std::string_view key, const std::optional<T>& value) {
        return value ? Add(key, *value) : Add(key, std::nullopt);
    }

    // The object and a newline.
    std::string Line() const { return (text_.empty() ? "{" : text_) + "}\n"; }

private:
    void Key(std::string_view key);
    void AppendInteger(long long value);

    std::string text_;
};

// The draw model's keys: none for the plain pool, so that its objects stay
// as they always were; else "model" and that model's values, the chances as
// fractions and the exchange as 0 and 0 when there is none.
void AddModelKeys(TJsonObject& json, const TDrawModel& model);

} // namespace corvanel
