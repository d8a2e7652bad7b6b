// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/cli_options.h"

#include <atomic>
#include <cstdio>

namespace corvanel {

inline constexpr int InterruptedStatus = 130;

// Runs the trials the options ask for and writes their output: the lines
// (with --log) and the summary, or the JSON object. A set `stop` ends the run
// after the trials written so far; their summary follows, and the status is
// InterruptedStatus.
int RunCli(const TCliOptions& options, std::FILE* out, std::FILE* err, const std::atomic<bool>& stop);

} // namespace corvanel
