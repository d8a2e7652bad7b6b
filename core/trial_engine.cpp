// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/trial_engine.h"

namespace corvanel {

std::uint32_t DrawIndex(std::int32_t poolSize, std::int32_t value) {
    const std::uint32_t product = static_cast<std::uint32_t>(poolSize) * static_cast<std::uint32_t>(value);
    return product / 0x7FFFu;
}

TCardValueCounts CardValueCounts(std::int32_t poolSize) {
    // Counted, not derived: wrapped products and negative pools follow no
    // simple formula, and 32768 steps cost microseconds.
    TCardValueCounts counts;
    for (std::int32_t value = 0; value < static_cast<std::int32_t>(GeneratorValueCount); ++value) {
        switch (DrawIndex(poolSize, value)) {
        case 0: ++counts.A; break;
        case 1: ++counts.B; break;
        case 2: ++counts.C; break;
        default: break;
        }
    }
    return counts;
}

TTrialTally RunTrialReference(TDrawGenerator& generator, const TTrialSettings& settings) {
    TTrialTally tally;
    for (std::int32_t i = 0; settings.DrawsPerTrial > i; ++i) {
        switch (DrawIndex(settings.PoolSize, generator.Next())) {
        case 0: ++tally.A; break;
        case 1: ++tally.B; break;
        case 2: ++tally.C; break;
        default: break;
        }
    }
    return tally;
}

} // namespace corvanel
