// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <cstdint>
#include <string>

namespace corvanel {

// A number as part of a parameterised test's name, which takes only letters,
// digits and underscores: -7 is "Minus7".
inline std::string NumberName(std::int64_t value) {
    // The magnitude in unsigned arithmetic, so that the most negative value has one.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return (value < 0 ? "Minus" : "") + std::to_string(magnitude);
}

} // namespace corvanel
