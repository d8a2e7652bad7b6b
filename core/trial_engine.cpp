// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/trial_engine.h"

namespace corvanel {

std::uint32_t DrawIndex(std::int32_t poolSize, std::int32_t value) {
    const std::uint32_t product = static_cast<std::uint32_t>(poolSize) * static_cast<std::uint32_t>(value);
    return product / 0x7FFFu;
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
