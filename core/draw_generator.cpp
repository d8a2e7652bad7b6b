#include "core/draw_generator.h"

namespace corvanel {

void TDrawGenerator::Seed(std::uint32_t value) {
    state_ = Step(value);
}

std::int32_t TDrawGenerator::Next() {
    state_ = Step(state_);
    return Output(state_);
}

void TDrawGenerator::Advance(std::uint64_t steps) {
    state_ = GeneratorJump(steps).Apply(state_);
}

TGeneratorJump GeneratorJump(std::uint64_t steps) {
    TGeneratorJump result;                                       // identity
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
