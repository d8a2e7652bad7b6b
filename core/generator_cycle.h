// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <cstdint>
#include <vector>

namespace corvanel {

// The draws depend only on the state's low 31 bits, and modulo 2^31 the
// generator runs through one cycle of all 2^31 states. A position on that
// cycle counts the steps from the state 0; a trial is a window of positions.
inline constexpr std::uint32_t CycleLength = 0x80000000u;
inline constexpr std::uint32_t CycleMask = CycleLength - 1u;

// The state (low 31 bits) at a position below CycleLength.
std::uint32_t CycleState(std::uint32_t position);

// The position of a state's low 31 bits; bit 31 is ignored. Constant time.
std::uint32_t CyclePosition(std::uint32_t state);

// How the cycle is laid out. Write a state as low16 + 2^16 * v, v being the
// draw's value. Moving 2^16 positions leaves low16 alone (the low 16 bits run
// a full cycle of their own) and adds to v an odd constant that depends on
// low16 only. So each low16 first occurs at some position p0 < 2^16 with some
// value v0, and its later positions p0 + 2^16 * j have the values
// v0 + j * step (mod 2^15): every value once per low16.
class TCycleStructure {
public:
    static const TCycleStructure& Get(); // built once, on first use

    std::uint32_t Position(std::uint32_t state) const;

    // Calls visit(position) for each of the 2^16 positions whose draw has
    // the given value (0..32767).
    template <typename TVisit>
    void ForEachPositionOf(std::uint32_t value, TVisit&& visit) const {
        for (const TLow16& low : lows_) {
            visit(PositionOf(low, value));
        }
    }

private:
    TCycleStructure();

    struct TLow16 {
        std::uint16_t FirstPosition;
        std::uint16_t FirstValue;
        std::uint16_t InverseStep; // of the odd step, modulo 2^15
    };

    static std::uint32_t PositionOf(const TLow16& low, std::uint32_t value) {
        const std::uint32_t j = ((value - std::uint32_t{low.FirstValue}) * std::uint32_t{low.InverseStep}) & 0x7FFFu;
        return std::uint32_t{low.FirstPosition} + (j << 16);
    }

    std::vector<TLow16> lows_; // indexed by low16: 384 KB
};

} // namespace corvanel
