// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/detail/sweep_kernel.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvanel::lanes {
namespace {

// A stand-in kernel: one hit per window, and it notes each call's windows.
std::vector<std::uint32_t> calls;
bool stopAfterFirstCall = false;

struct TFakeStop {
    bool Requested() const { return stopAfterFirstCall && !calls.empty(); }
};

std::uint64_t CountingKernel(const TSweepPlan&, const TSweepStreams& streams) {
    calls.push_back(streams.Windows);
    return streams.Windows;
}

// A stretch is swept in parts of the given size, every window once.
TEST(SweepInParts, CoversEveryWindowInParts) {
    calls.clear();
    stopAfterFirstCall = false;
    const auto hits = SweepInParts(CountingKernel, {}, {}, 10, 4, TFakeStop{});
    ASSERT_TRUE(hits);
    EXPECT_EQ(*hits, 10u);
    EXPECT_EQ(calls, (std::vector<std::uint32_t>{4, 4, 2}));
}

// A stop asked for during the sweep is seen before the next part: the rest of
// the stretch is never swept and the result says it was stopped.
TEST(SweepInParts, StopsBetweenParts) {
    calls.clear();
    stopAfterFirstCall = true;
    EXPECT_FALSE(SweepInParts(CountingKernel, {}, {}, 1000, 4, TFakeStop{}));
    EXPECT_EQ(calls, (std::vector<std::uint32_t>{4}));
}

} // namespace
} // namespace corvanel::lanes
