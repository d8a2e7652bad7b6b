// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "bench/reference_trials.h"

namespace corvanel {

std::int64_t ReferenceHits(std::uint32_t seed, const TTrialSettings& settings, std::int64_t trials) {
    std::uint32_t state = TDrawGenerator::Step(seed);
    const auto pool = static_cast<std::uint32_t>(settings.PoolSize);
    std::int64_t hits = 0;
    for (std::int64_t trial = 0; trial < trials; ++trial) {
        TTrialTally tally;
        for (std::int32_t i = 0; settings.DrawsPerTrial > i; ++i) {
            state = TDrawGenerator::Step(state);
            const auto value = static_cast<std::uint32_t>(TDrawGenerator::Output(state));
            // DrawIndex, written out so that it inlines as in a plain program.
            switch (pool * value / 0x7FFFu) {
            case 0: ++tally.A; break;
            case 1: ++tally.B; break;
            case 2: ++tally.C; break;
            default: break;
            }
        }
        hits += IsHit(settings, tally) ? 1 : 0;
    }
    return hits;
}

} // namespace corvanel
