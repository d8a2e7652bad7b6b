// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

namespace corvanel {

// Whole seconds since 1970-01-01 00:00:00 UTC, reduced to 32 bits: a run's seed.
using TSecondsClock = std::function<std::uint32_t()>;

std::uint32_t SystemSeconds();

} // namespace corvanel
