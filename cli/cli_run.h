// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "cli/cli_options.h"
#include "core/cycle_limit.h"

#include <atomic>
#include <cstdio>
#include <string_view>

namespace corvanel {

// Set from a signal handler: Asked ends the run after the trials written so
// far; Signal is the number of the first signal that asked.
struct TSignalStop {
    std::atomic<bool> Asked = false;
    std::atomic<int> Signal = 0;
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "set from a signal handler");

// Runs the trials the options ask for and writes their output: the lines
// (with --log) and the summary, or the JSON object. A stop ends the run after
// the trials written so far; their summary follows, and the status is 128 plus
// the signal's number, as a shell reports a program the signal ended.
// A write error ends the run at once with status 1 and its reason on `err`.
int RunCli(const TCliOptions& options, std::FILE* out, std::FILE* err, const TSignalStop& stop);

// How --exact counts the run's limit beside the trials: on at most --threads
// threads (more than the cores would not help it), and stopped by a stop signal.
TCycleLimitOptions RunLimitOptions(const TCliOptions& options, const TSignalStop& stop);

// A CORVANEL_ENGINE the run cannot take is said once on `err` in `language`,
// its text escaped as every message's, and then taken out of the
// environment, as it is ignored.
void ReportForcedEngine(std::FILE* err, TLanguage language);

// Writes and flushes `text`; false, with the reason on `err` in `language`,
// when it could not be written.
bool WriteAllOut(std::FILE* out, std::string_view text, std::FILE* err, TLanguage language = TLanguage::English);

} // namespace corvanel
