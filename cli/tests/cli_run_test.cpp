// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "cli/cli_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace corvanel {
namespace {

TCliOptions Accepted(std::vector<std::string> args) {
    args.insert(args.begin(), "corvanel-cli");
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    // As main() gives it: every core, here as many as a large machine has.
    auto parsed = ParseCliOptions(static_cast<int>(argv.size()), argv.data(), 64);
    return std::get<TCliOptions>(parsed);
}

// --exact's limit takes the threads --threads allows, and never more than
// the cores; the stop signal's flag stops it.
TEST(RunLimitOptions, HonoursThreadsAndTheStopSignal) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const TSignalStop stop;
    const TCycleLimitOptions one = RunLimitOptions(Accepted({"--exact", "--threads", "1"}), stop);
    EXPECT_EQ(one.Threads, 1u);
    EXPECT_EQ(one.Stop, &stop.Asked);
    EXPECT_EQ(RunLimitOptions(Accepted({"--exact", "--threads", "2"}), stop).Threads, std::min(2u, cores));
    EXPECT_EQ(RunLimitOptions(Accepted({"--exact", "--threads", "256"}), stop).Threads, cores);
    EXPECT_EQ(RunLimitOptions(Accepted({"--exact"}), stop).Threads, std::min(64u, cores));
}

} // namespace
} // namespace corvanel
