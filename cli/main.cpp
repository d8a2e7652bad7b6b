// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "cli/cli_observed.h"
#include "cli/cli_options.h"
#include "cli/cli_plan.h"
#include "cli/cli_run.h"

#include <csignal>
#include <cstdio>
#include <thread>

namespace {

corvanel::TSignalStop stopRequest;

extern "C" void OnStopSignal(int number) {
    int none = 0;
    stopRequest.Signal.compare_exchange_strong(none, number);
    stopRequest.Asked.store(true);
}

// Ctrl+C, SIGTERM and SIGHUP end the run after the trials written so far.
// The handler stays: `timeout -s INT` signals the program and then its
// process group, and the second signal must not cut the summary short. A
// signal ignored from the start (a background job's SIGINT, nohup's SIGHUP)
// stays ignored.
void CatchStopSignals() {
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction inherited = {};
        if (sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action = {};
        action.sa_handler = OnStopSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, nullptr);
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace corvanel;
    const unsigned cores = std::thread::hardware_concurrency();
    auto parsed = ParseCliOptions(argc, argv, cores == 0 ? 1u : cores);
    if (const TCliExit* exit = std::get_if<TCliExit>(&parsed)) {
        // Help or version to a full disk or a closed pipe is a failure too.
        if (!exit->Stdout.empty() && !WriteAllOut(stdout, exit->Stdout, stderr)) {
            return 1;
        }
        std::fputs(exit->Stderr.c_str(), stderr);
        return exit->Status;
    }
    const TCliOptions& options = std::get<TCliOptions>(parsed);
    // No trials: a second at most, so a stop signal may end it as usual.
    if (options.Target) {
        std::optional<std::pair<double, double>> costAndBudget;
        if (options.Cost && options.Budget) {
            costAndBudget.emplace(*options.Cost, *options.Budget);
        }
        const TTargetFigures figures =
            ComputeTargetFigures(options.Settings, *options.Target, options.Model, costAndBudget);
        return WriteAllOut(stdout,
                           options.Json ? TargetJson(options.Settings, figures)
                                        : TargetText(options.Settings, figures, LinesLanguage(options)),
                           stderr, MessageLanguage(options))
            ? 0
            : 1;
    }
    if (options.Observed) {
        // The options are checked, so the figures are there.
        const std::optional<TObservedFigures> figures = ComputeObservedFigures(*options.Observed, options.Advertised);
        if (!figures) {
            return UsageErrorStatus;
        }
        return WriteAllOut(stdout,
                           options.Json ? ObservedJson(*figures) : ObservedText(*figures, LinesLanguage(options)),
                           stderr, MessageLanguage(options))
            ? 0
            : 1;
    }
    if (options.Curve) {
        return WriteAllOut(stdout, CurveCsv(options.Settings, options.Model), stderr, MessageLanguage(options)) ? 0 : 1;
    }
    ReportForcedEngine(stderr, MessageLanguage(options));
    CatchStopSignals();
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof(buffer));
    return RunCli(options, stdout, stderr, stopRequest);
}
