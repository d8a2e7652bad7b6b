// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "run/run_loop.h"

#include "core/model_trial.h"
#include "core/trial_batch.h"
#include "run/batch_runner.h"
#include "run/cycle_table_policy.h"
#include "text/result_lines.h"

#include <algorithm>
#include <stdexcept>

namespace corvanel {

void StartRun(TRunTotals& totals, TDrawGenerator& generator, std::uint32_t seed) {
    totals = TRunTotals{};
    generator.Seed(seed);
}

bool RunIsFull(const TRunTotals& totals) {
    return totals.TrialCount >= MaxTrialCount;
}

namespace {

void RequireFittingModel(const TDrawModel& model, const TTrialSettings& settings) {
    if (CheckModel(model, settings) != TModelProblem::None) {
        throw std::invalid_argument("the draw model does not fit the trial settings");
    }
}

} // namespace

std::optional<TTickResult> Tick(TRunTotals& totals, TDrawGenerator& generator, const TTrialSettings& settings) {
    return Tick(totals, generator, settings, TDrawModel{});
}

std::optional<TTickResult> Tick(TRunTotals& totals, TDrawGenerator& generator, const TTrialSettings& settings,
                                const TDrawModel& model) {
    RequireFittingModel(model, settings);
    if (RunIsFull(totals)) {
        return std::nullopt;
    }
    TTickResult result;
    result.Tally = model.Kind == TDrawModelKind::Pool
        ? RunTrialWithTable(generator, settings, ReadyTableForTrials(settings).get())
        : RunModelTrial(generator, settings, model);
    ++totals.TrialCount;
    result.Hit = IsModelHit(settings, model, result.Tally);
    // HitCount <= TrialCount holds for totals made by Tick; the guard keeps a
    // hand-set pair from overflowing too.
    if (result.Hit && totals.HitCount < MaxTrialCount) {
        ++totals.HitCount;
    }
    return result;
}

TRunLoop::TRunLoop(TRunTotals& totals, TDrawGenerator& generator) : totals_(totals), generator_(generator) {}

void TRunLoop::Start(std::uint32_t seed) {
    StartRun(totals_, generator_, seed);
}

std::optional<TTickOutput> TRunLoop::Tick(const TTrialSettings& settings) {
    return Tick(settings, TDrawModel{});
}

std::optional<TTickOutput> TRunLoop::Tick(const TTrialSettings& settings, const TDrawModel& model) {
    if (model.Kind == TDrawModelKind::Pool) {
        // A long trial would hold up whoever ticks: have its table built off this thread.
        RequestCycleTableForLongTrial(settings);
    }
    const std::optional<TTickResult> result = corvanel::Tick(totals_, generator_, settings, model);
    if (!result) {
        return std::nullopt;
    }
    TTickOutput output;
    output.Hit = result->Hit;
    output.Tally = result->Tally;
    output.Line = TrialLine(result->Hit, result->Tally, language_);
    output.Summary = Summary();
    output.Totals = totals_;
    return output;
}

std::int32_t TRunLoop::RunBatch(const TTrialSettings& settings, const TBatchOptions& options) {
    return RunBatch(settings, TDrawModel{}, options);
}

std::int32_t TRunLoop::RunBatch(const TTrialSettings& settings, const TDrawModel& model, const TBatchOptions& options) {
    RequireFittingModel(model, settings);
    // As many as Tick would still make before the run is full.
    const std::int64_t room = std::int64_t{MaxTrialCount} - totals_.TrialCount;
    TBatchOptions capped = options;
    capped.Trials = static_cast<std::int32_t>(std::clamp<std::int64_t>(options.Trials, 0, room));
    // Long trials of the pool then take microseconds; a stop during the
    // build ends it, and the batch then makes no trial.
    const TStopRequest stop(options.Stop);
    const std::shared_ptr<const TCycleTable> table =
        model.Kind == TDrawModelKind::Pool ? TableForRun(settings, capped.Trials, stop) : nullptr;
    if (stop.Requested()) {
        return 0;
    }
    const TBatchResult result = RunTrialBlocks(generator_.State(), settings, model, capped, language_, table.get());
    generator_.Advance(TrialStride(settings, model) * static_cast<std::uint64_t>(result.Trials));
    totals_.TrialCount += result.Trials;
    // Tick stops counting hits at the largest count; so does a batch.
    totals_.HitCount =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{totals_.HitCount} + result.Hits, MaxTrialCount));
    return result.Trials;
}

std::string TRunLoop::Summary() const {
    return SummaryLine(totals_.TrialCount, totals_.HitCount, decimalSeparator_, language_);
}

} // namespace corvanel
