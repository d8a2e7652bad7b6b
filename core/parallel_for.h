// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/stop_request.h"

#include <cstddef>
#include <functional>
#include <thread>

namespace corvanel {

// Starts a thread that runs `body`; throws (std::system_error, as
// std::thread does) when none can be started.
using TThreadStarter = std::function<std::jthread(std::function<void()> body)>;

// Every core this machine has, at least one.
unsigned HardwareThreads();

// Runs work(0) .. work(count - 1) on up to `threads` threads, the calling one
// among them, each taking the next undone index. A thread that cannot be
// started (too many threads, no memory for a stack) is done without: the
// threads already running, at least the calling one, share the work. False
// when stopped before all were done; `stop` is looked at between indices,
// so work that runs long looks at it too. An exception from work stops the
// rest and is thrown on. `start` is std::jthread's own when empty.
bool ParallelFor(std::size_t count, unsigned threads, const TStopRequest& stop,
                 const std::function<void(std::size_t)>& work, const TThreadStarter& start = {});

} // namespace corvanel
