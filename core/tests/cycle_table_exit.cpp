// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// A program that asks for a cycle table in the background and returns from
// main after the given delay, most likely while the table is being built.
// Nothing may then touch memory that static destruction has freed, whatever
// order the statics were made in. Usage: cycle_table_exit POOL DELAY_MS

#include "core/cycle_table_cache.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::int32_t pool = 0;

// Made before the cache and so destroyed after it: the cache must still
// answer, and a request must not start a build that nothing would stop.
struct TLateUser {
    ~TLateUser() {
        corvanel::RequestCycleTable(pool + 1);
        static_cast<void>(corvanel::ReadyCycleTable(pool));
    }
} lateUser;

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cycle_table_exit POOL DELAY_MS\n");
        return 2;
    }
    pool = static_cast<std::int32_t>(std::strtol(argv[1], nullptr, 10));
    const long delay = std::strtol(argv[2], nullptr, 10);
    corvanel::RequestCycleTable(pool);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return 0;
}
