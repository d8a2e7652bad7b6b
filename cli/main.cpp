// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"
#include "cli/cli_run.h"

#include <csignal>
#include <cstdio>
#include <thread>

namespace {

std::atomic<bool> interrupted = false;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnInterrupt(int) {
    interrupted.store(true);
}

// Ctrl+C ends the run after the trials written so far; a second one, with
// the handler reset, ends the program at once.
void CatchInterrupt() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = static_cast<int>(static_cast<unsigned>(SA_RESTART) | static_cast<unsigned>(SA_RESETHAND));
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    using namespace corvanel;
    const unsigned cores = std::thread::hardware_concurrency();
    auto parsed = ParseCliOptions(argc, argv, cores == 0 ? 1u : cores);
    if (const TCliExit* exit = std::get_if<TCliExit>(&parsed)) {
        std::fputs(exit->Stdout.c_str(), stdout);
        std::fputs(exit->Stderr.c_str(), stderr);
        return exit->Status;
    }
    CatchInterrupt();
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof(buffer));
    return RunCli(std::get<TCliOptions>(parsed), stdout, stderr, interrupted);
}
