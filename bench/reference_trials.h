// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/draw_model.h"
#include "core/trial_engine.h"

#include <cstdint>

namespace corvanel {

// Hits of `trials` trials from a run seeded with `seed`, made the plain way:
// one draw at a time, a generator step, the card index and a branch on it.
// Built at -O2 in its own library: the yardstick of the batch benchmark.
std::int64_t ReferenceHits(std::uint32_t seed, const TTrialSettings& settings, std::int64_t trials);

// The same for the chances and the deck (core/model_trial.h): each draw reads
// its values, rejects, and branches on the card; each trial starts a stride
// after the last. The deck works out each draw's scale by a division, as the
// rule is written.
std::int64_t ReferenceModelHits(std::uint32_t seed, const TTrialSettings& settings, const TDrawModel& model,
                                std::int64_t trials);

} // namespace corvanel
