// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/draw_generator.h"

namespace corvanel {

void TDrawGenerator::Seed(std::uint32_t value) {
    // Seed(0) leaves state 1, so the first Next() steps to 0x015A4E36 and returns 346.
    state_ = Step(value);
}

std::int32_t TDrawGenerator::Next() {
    state_ = Step(state_);
    return Output(state_);
}

void TDrawGenerator::Advance(std::uint64_t steps) {
    // Zero steps give the identity map, so the state stays put.
    state_ = GeneratorJump(steps).Apply(state_);
}

} // namespace corvanel
