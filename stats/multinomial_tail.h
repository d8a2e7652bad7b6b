// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <cstdint>
#include <span>

namespace corvanel {

// One named card of a draw: it comes up with probability Weight / total
// weight, and the question needs it at least Need times.
struct TCardNeed {
    std::uint64_t Weight = 0;
    std::int64_t Need = 0;
};

// P(every card comes up at least its Need times) in `draws` independent
// draws, each card with probability Weight / totalWeight and every other
// outcome with what is left. At most three cards; draws up to 2^31 - 1.
double MultinomialTail(std::int64_t draws, std::span<const TCardNeed> cards, std::uint64_t totalWeight);

// 1 - MultinomialTail: the chance that some card falls short of its Need,
// summed from the ways to fall short rather than subtracted from 1, so a
// miss of 1e-15 keeps its digits (down to about 1e-300, under which it may
// read 0).
double MultinomialMiss(std::int64_t draws, std::span<const TCardNeed> cards, std::uint64_t totalWeight);

// Both at once, for one evaluation's cost.
struct THitAndMiss {
    double Hit = 0, Miss = 1;
};
THitAndMiss MultinomialHitAndMiss(std::int64_t draws, std::span<const TCardNeed> cards, std::uint64_t totalWeight);

} // namespace corvanel
