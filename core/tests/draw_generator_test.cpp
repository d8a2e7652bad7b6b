// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/draw_generator.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvanel {
namespace {

// Checks the generator behind the draws: known outputs, the state of a fresh object, the range of
// values and jumps over many steps. Next() returns a value and moves the state on, so two
// sequences compare only from equal starting states. The helper therefore builds and seeds its own
// generator on each call.
std::vector<std::int32_t> FirstValues(std::uint32_t seed, std::size_t count) {
    TDrawGenerator generator;
    generator.Seed(seed);
    std::vector<std::int32_t> values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(generator.Next());
    }
    return values;
}

TEST(DrawGenerator, KnownSequencesAfterSeeding) {
    EXPECT_EQ(FirstValues(0, 5), (std::vector<std::int32_t>{346, 130, 10982, 1090, 11656}));
    // Seeding takes one step, so seed 1 is seed 0's sequence moved on by one.
    EXPECT_EQ(FirstValues(1, 5), (std::vector<std::int32_t>{130, 10982, 1090, 11656, 7117}));
}

TEST(DrawGenerator, StartsAsIfSeededWithOne) {
    TDrawGenerator fresh;
    TDrawGenerator seeded;
    seeded.Seed(1);
    EXPECT_EQ(fresh.State(), seeded.State());
}

TEST(DrawGenerator, OutputsAreFifteenBitsAndReachTheTop) {
    TDrawGenerator generator;
    generator.Seed(0xDEADBEEFu);
    bool sawMax = false;
    // 2^20 draws over 2^15 possible values average 32 per value, so a missing 32767 points to a
    // clipped range, not to chance.
    for (int i = 0; i < 1 << 20; ++i) {
        const std::int32_t value = generator.Next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
        sawMax = sawMax || value == 32767;
    }
    EXPECT_TRUE(sawMax);
}

TEST(DrawGenerator, AdvanceEqualsThatManySteps) {
    for (const std::uint64_t steps : {0ull, 1ull, 2ull, 3ull, 16ull, 1000ull, 65537ull, 1234567ull}) {
        TDrawGenerator stepped;
        stepped.Seed(987654321u);
        // Copied after seeding and before stepping, so both start from one state.
        TDrawGenerator jumped = stepped;
        for (std::uint64_t i = 0; i < steps; ++i) {
            stepped.Next();
        }
        jumped.Advance(steps);
        EXPECT_EQ(jumped.State(), stepped.State()) << steps << " steps";
    }
}

TEST(DrawGenerator, AdvanceByFullPeriodIsIdentity) {
    // Odd increment and multiplier = 1 mod 4: the period is exactly 2^32.
    TDrawGenerator generator;
    generator.Seed(31337u);
    const std::uint32_t before = generator.State();
    generator.Advance(1ull << 32);
    EXPECT_EQ(generator.State(), before);
    // The check above would also pass with a cycle of 2^31 or a smaller power of two; half a
    // period more must land elsewhere.
    generator.Advance(1ull << 31);
    EXPECT_NE(generator.State(), before);
}

} // namespace
} // namespace corvanel
