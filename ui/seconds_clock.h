// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/seconds_clock.h"

#include <cstdint>
#include <functional>

namespace corvanel {

// The clock a run's seed is read from: SystemSeconds, or a test's own.
using TSecondsClock = std::function<std::uint32_t()>;

} // namespace corvanel
