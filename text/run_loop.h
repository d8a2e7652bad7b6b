// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/draw_generator.h"
#include "core/trial_engine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvanel {

// What one tick of a run shows: the trial, its log line and the summary after it.
struct TTickOutput {
    bool Hit = false;
    TTrialTally Tally;
    std::string Line;
    std::string Summary;
};

// A run as the window performs it: Start seeds it, then each Tick makes one
// trial with the settings of that moment, counts it and writes its texts.
// The window, the tests' expected runs, the soak and corvanel-cli all run
// through this one loop, so they cannot drift apart. The totals and the
// generator stay outside, owned by whoever owns the run.
class TRunLoop {
public:
    TRunLoop(TRunTotals& totals, TDrawGenerator& generator);

    void Start(std::uint32_t seed);

    // Nothing once the run is full: the caller ends the run as if stopped.
    std::optional<TTickOutput> Tick(const TTrialSettings& settings);

    // The summary for the totals as they stand (a run shows it after a tick).
    std::string Summary() const;

    void SetDecimalSeparator(std::string_view separator) { decimalSeparator_ = separator; }
    const std::string& DecimalSeparator() const { return decimalSeparator_; }

    const TRunTotals& Totals() const { return totals_; }
    TDrawGenerator& Generator() { return generator_; }

private:
    TRunTotals& totals_;
    TDrawGenerator& generator_;
    std::string decimalSeparator_ = ".";
};

} // namespace corvanel
