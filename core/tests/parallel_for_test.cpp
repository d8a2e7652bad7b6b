// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <system_error>
#include <vector>

namespace corvanel {
namespace {

// A thread starter that starts `allowed` threads and then fails as
// std::thread does when the system has no more.
TThreadStarter FailingAfter(int allowed, std::atomic<int>& started) {
    return [allowed, &started](std::function<void()> body) {
        if (started.load() >= allowed) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        ++started;
        return std::jthread(std::move(body));
    };
}

struct TStartCase {
    std::string name;
    int allowed; // helper threads that can be started
};

class ParallelForStarts : public testing::TestWithParam<TStartCase> {};

// Whatever number of threads could be started, every index is done once.
TEST_P(ParallelForStarts, DoesAllTheWorkWithTheThreadsItGets) {
    constexpr std::size_t Count = 200;
    std::vector<std::atomic<int>> runs(Count);
    std::atomic<int> started{0};
    const bool done = ParallelFor(
        Count, 8, {}, [&](std::size_t i) { ++runs[i]; }, FailingAfter(GetParam().allowed, started));
    EXPECT_TRUE(done);
    EXPECT_EQ(started.load(), GetParam().allowed);
    for (std::size_t i = 0; i < Count; ++i) {
        EXPECT_EQ(runs[i].load(), 1) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ParallelFor, ParallelForStarts,
                         testing::Values(TStartCase{"NoHelper", 0}, TStartCase{"TwoOfSeven", 2},
                                         TStartCase{"AllSeven", 7}),
                         [](const testing::TestParamInfo<TStartCase>& param) { return param.param.name; });

TEST(ParallelFor, StopsBeforeUndoneWork) {
    std::atomic<bool> stop{false};
    std::atomic<int> runs{0};
    // The first index asks for the stop: no other is begun on this one thread.
    const bool done = ParallelFor(100, 1, &stop, [&](std::size_t) {
        ++runs;
        stop = true;
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(runs.load(), 1);
}

TEST(ParallelFor, PassesOnTheWorksException) {
    EXPECT_THROW(ParallelFor(
                     50, 3, {},
                     [](std::size_t i) {
        if (i == 7) {
            throw std::runtime_error("index 7");
        }
                     }),
                 std::runtime_error);
}

} // namespace
} // namespace corvanel
