// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/seconds_clock.h"

#include <chrono>

namespace corvanel {

std::uint32_t SystemSeconds() {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // Reduced modulo 2^32: the conversion to unsigned keeps the low 32 bits.
    return static_cast<std::uint32_t>(now.time_since_epoch().count());
}

} // namespace corvanel
