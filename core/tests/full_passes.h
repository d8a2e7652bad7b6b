// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

namespace corvanel {

// Unoptimised and sanitizer builds skip the tests' whole passes over the
// generator's cycle: there they would take minutes.
#ifdef NDEBUG
inline constexpr bool FullPasses = true;
#else
inline constexpr bool FullPasses = false;
#endif

} // namespace corvanel
