// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/generator_cycle.h"

#include "core/draw_generator.h"

namespace corvanel {

namespace {

constexpr std::uint32_t LowCount = 0x10000u;
constexpr TGeneratorJump LowCycleJump = GeneratorJump(LowCount);

// The low 16 bits return after 2^16 steps; the jump is then 1 and 0 modulo 2^16.
static_assert((LowCycleJump.Mul & 0xFFFFu) == 1u && (LowCycleJump.Add & 0xFFFFu) == 0u);

// Inverse of an odd number modulo 2^32 by Newton's iteration; each round
// doubles the correct low bits (3, 6, 12, 24, 48).
constexpr std::uint32_t OddInverse(std::uint32_t odd) {
    std::uint32_t inverse = odd;
    for (int round = 0; round < 4; ++round) {
        inverse *= 2u - odd * inverse;
    }
    return inverse;
}

static_assert(OddInverse(TDrawGenerator::Multiplier) * TDrawGenerator::Multiplier == 1u);

} // namespace

std::uint32_t CycleState(std::uint32_t position) {
    return GeneratorJump(position).Apply(0u) & CycleMask;
}

std::uint32_t CyclePosition(std::uint32_t state) {
    return TCycleStructure::Get().Position(state);
}

const TCycleStructure& TCycleStructure::Get() {
    // Never destroyed: a thread still building a table while the program
    // exits may read it after every static object has gone.
    static const TCycleStructure& structure = *new TCycleStructure;
    return structure;
}

TCycleStructure::TCycleStructure() : lows_(LowCount) {
    std::uint32_t state = 0;
    for (std::uint32_t position = 0; position < LowCount; ++position) {
        TLow16& low = lows_[state & 0xFFFFu];
        low.FirstPosition = static_cast<std::uint16_t>(position);
        low.FirstValue = static_cast<std::uint16_t>((state >> 16) & 0x7FFFu);
        // 2^16 steps from low16 + 2^16 * v give low16 + 2^16 * (v + step): the
        // v part only gains 2^16 * v * (Mul - 1), a multiple of 2^32.
        const std::uint32_t step = (LowCycleJump.Apply(state & 0xFFFFu) >> 16) & 0x7FFFu;
        low.InverseStep = static_cast<std::uint16_t>(OddInverse(step) & 0x7FFFu);
        state = TDrawGenerator::Step(state);
    }
}

std::uint32_t TCycleStructure::Position(std::uint32_t state) const {
    return PositionOf(lows_[state & 0xFFFFu], (state >> 16) & 0x7FFFu);
}

} // namespace corvanel
