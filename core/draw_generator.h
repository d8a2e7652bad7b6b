// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <cstdint>

namespace corvanel {

// The one random source: a 32-bit linear congruential generator whose outputs
// are bits 16..30 of the state. Every card draw consumes exactly one output, so
// the sequence, not just the distribution, is part of the program's behaviour.
class TDrawGenerator {
public:
    static constexpr std::uint32_t Multiplier = 0x015A4E35u; // 22695477
    static constexpr std::uint32_t Increment = 1u;
    static constexpr std::int32_t MaxValue = 0x7FFF;

    // Sets the state, then takes one step whose output is thrown away.
    void Seed(std::uint32_t value);

    // Steps once and returns the new output, 0..32767.
    std::int32_t Next();

    // Jumps the state ahead as if Next() had been called `steps` times, in
    // O(log steps) (affine-map composition by repeated squaring).
    void Advance(std::uint64_t steps);

    std::uint32_t State() const { return state_; }
    void SetState(std::uint32_t state) { state_ = state; }

    static constexpr std::uint32_t Step(std::uint32_t state) { return state * Multiplier + Increment; }
    static constexpr std::int32_t Output(std::uint32_t state) {
        return static_cast<std::int32_t>((state >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t state_ = Step(1u); // as if Seed(1)
};

// How many values the generator yields: 0..MaxValue, each as likely over its cycle.
inline constexpr std::uint32_t GeneratorValueCount = 0x8000u;
static_assert(GeneratorValueCount == static_cast<std::uint32_t>(TDrawGenerator::MaxValue) + 1u);

// The affine map state -> Multiplier * state + Increment, taken `steps` times:
// state_k = Mul * state_0 + Add (mod 2^32).
struct TGeneratorJump {
    std::uint32_t Mul = 1u;
    std::uint32_t Add = 0u;

    constexpr std::uint32_t Apply(std::uint32_t state) const { return Mul * state + Add; }
};

// The jump of `steps` steps, by repeated squaring of the one-step map.
constexpr TGeneratorJump GeneratorJump(std::uint64_t steps) {
    TGeneratorJump result;                                                       // identity
    TGeneratorJump power{TDrawGenerator::Multiplier, TDrawGenerator::Increment}; // one step
    while (steps != 0) {
        if ((steps & 1u) != 0) {
            // result after power: x -> power.Mul * (result.Mul * x + result.Add) + power.Add
            result = {power.Mul * result.Mul, power.Mul * result.Add + power.Add};
        }
        power = {power.Mul * power.Mul, power.Mul * power.Add + power.Add};
        steps >>= 1;
    }
    return result;
}

} // namespace corvanel
