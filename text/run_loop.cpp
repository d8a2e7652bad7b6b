// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/run_loop.h"

#include "text/result_lines.h"

namespace corvanel {

// Runs trials on totals and a generator held by reference, which must outlive the loop, and turns
// each result into texts.
TRunLoop::TRunLoop(TRunTotals& totals, TDrawGenerator& generator)
    : totals_(totals), generator_(generator) {}

void TRunLoop::Start(std::uint32_t seed) {
    StartRun(totals_, generator_, seed);
}

std::optional<TTickOutput> TRunLoop::Tick(const TTrialSettings& settings) {
    // The qualified name reaches the engine's free function, which the member of the same name
    // hides here.
    const std::optional<TTickResult> result = corvanel::Tick(totals_, generator_, settings);
    if (!result) {
        return std::nullopt;
    }
    TTickOutput output;
    output.Hit = result->Hit;
    output.Tally = result->Tally;
    output.Line = TrialLine(result->Hit, result->Tally);
    // Read after the engine's tick, so this trial is counted.
    output.Summary = Summary();
    return output;
}

std::string TRunLoop::Summary() const {
    return SummaryLine(totals_.TrialCount, totals_.HitCount, decimalSeparator_);
}

} // namespace corvanel
