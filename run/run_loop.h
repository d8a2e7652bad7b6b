// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/draw_generator.h"
#include "core/draw_model.h"
#include "core/trial_engine.h"
#include "text/language.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvanel {

// A new run: totals back to 0, the generator seeded.
void StartRun(TRunTotals& totals, TDrawGenerator& generator, std::uint32_t seed);

// A run is full once its trial count has reached the largest 32-bit count.
bool RunIsFull(const TRunTotals& totals);

struct TTickResult {
    bool Hit = false;
    TTrialTally Tally;
};

// One trial as a run performs it, counted into the totals. Refuses (returns
// nothing, draws nothing) once the run is full, so the counts never wrap.
std::optional<TTickResult> Tick(TRunTotals& totals, TDrawGenerator& generator, const TTrialSettings& settings);

// The same for a trial of any draw model (core/model_trial.h); the generator
// is left at the next trial's start. Throws std::invalid_argument when
// CheckModel finds a problem.
std::optional<TTickResult> Tick(TRunTotals& totals, TDrawGenerator& generator, const TTrialSettings& settings,
                                const TDrawModel& model);

// What one tick of a run shows: the trial, its log line and the summary after it.
struct TTickOutput {
    bool Hit = false;
    TTrialTally Tally;
    std::string Line;
    std::string Summary;
    TRunTotals Totals; // after this trial
};

// A batch of trials with fixed settings, as a headless run makes it.
struct TBatchOptions {
    std::int32_t Trials = 0;
    // Worker threads; 0 is taken as 1.
    unsigned Threads = 1;
    // Called with the log lines of consecutive trials, each ending in "\n", in
    // trial order; no lines are made without it.
    std::function<void(std::string_view)> WriteLines;
    // Called now and then with the trials of the batch done so far.
    std::function<void(std::int64_t)> Progress;
    // Set (from a signal handler, say) to end the batch early, after the
    // trials already counted.
    const std::atomic<bool>* Stop = nullptr;
};

// A run as the window performs it: Start seeds it, then each Tick makes one
// trial with the settings of that moment, counts it and writes its texts.
// The window, the tests' expected runs, the soak and corvanel-cli all run
// through this one loop, so they cannot drift apart. The totals and the
// generator stay outside, owned by whoever owns the run. The loop also
// decides when a pool's cycle table pays (run/cycle_table_policy.h): a tick
// of long trials asks for one in the background, a batch makes sure of one.
class TRunLoop {
public:
    TRunLoop(TRunTotals& totals, TDrawGenerator& generator);

    void Start(std::uint32_t seed);

    // Nothing once the run is full: the caller ends the run as if stopped.
    std::optional<TTickOutput> Tick(const TTrialSettings& settings);

    // Options.Trials ticks with these settings, or fewer if the run fills up
    // or is stopped: the same lines, totals and generator state as that many
    // calls of Tick, made side by side on the given threads. Every callback
    // runs on the calling thread. Returns the trials made.
    std::int32_t RunBatch(const TTrialSettings& settings, const TBatchOptions& options);

    // The same two for trials of any draw model: the same lines and summary,
    // the hit test of the model's exchange. A batch gives the lines of as many
    // ticks, on any thread count. The plain pool is the calls above. Both
    // throw std::invalid_argument when CheckModel finds a problem.
    std::optional<TTickOutput> Tick(const TTrialSettings& settings, const TDrawModel& model);
    std::int32_t RunBatch(const TTrialSettings& settings, const TDrawModel& model, const TBatchOptions& options);

    // The summary for the totals as they stand (a run shows it after a tick).
    std::string Summary() const;

    void SetDecimalSeparator(std::string_view separator) { decimalSeparator_ = separator; }
    const std::string& DecimalSeparator() const { return decimalSeparator_; }

    // The language of the lines and the summary from now on; a window sets
    // it as a run starts, so the run keeps it to the end.
    void SetLanguage(TLanguage language) { language_ = language; }
    TLanguage Language() const { return language_; }

    const TRunTotals& Totals() const { return totals_; }
    TDrawGenerator& Generator() { return generator_; }

private:
    TRunTotals& totals_;
    TDrawGenerator& generator_;
    std::string decimalSeparator_ = ".";
    TLanguage language_ = TLanguage::Japanese;
};

} // namespace corvanel
