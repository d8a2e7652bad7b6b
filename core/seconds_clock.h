// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <cstdint>

namespace corvanel {

// Whole seconds since 1970-01-01 00:00:00 UTC, reduced to 32 bits: the seed of
// a run started now, in the window or headless.
std::uint32_t SystemSeconds();

} // namespace corvanel
