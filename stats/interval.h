// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace corvanel {

struct TInterval { double Low = 0, High = 1; };

// Wilson score interval for a hit ratio. Zero trials say nothing: [0, 1].
// A confidence of 1 or more (or NaN) gives [0, 1], one of 0 or less the
// ratio itself; hits are clamped to 0..trials.
TInterval WilsonInterval(std::int64_t hits, std::int64_t trials, double confidence);

} // namespace corvanel
