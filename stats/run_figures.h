// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// What the analysis window remembers of a run, in plain C++: the totals, the
// running ratio at a bounded set of trial counts (thinned on a log scale, so a
// run of 2147483647 trials keeps at most MaxPoints of them), the trials where
// the fields changed, and how often each per-trial count of A, B and C came up.
// Fed once per tick, so Record stays cheap; the window draws from it at its
// own, slower pace.

#include "core/trial_engine.h"
#include "stats/interval.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace corvanel {

struct TConvergencePoint {
    std::int64_t Trials = 0;
    double Ratio = 0;
    double Low = 0;
    double High = 1;
};

struct TSettingsChange {
    std::int64_t Trials = 0; // the first trial made with the new settings
    double Ratio = 0;        // the running ratio after it
};

// How many trials drew each count of one card. Distinct counts are capped;
// a count beyond the cap is only tallied in Overflow.
class TCountHistogram {
public:
    static constexpr std::size_t MaxDistinctCounts = 4096;

    void Add(std::int32_t count);
    void Clear();

    const std::map<std::int32_t, std::int64_t>& Counts() const { return counts_; }
    std::int64_t Overflow() const { return overflow_; }
    std::int64_t Total() const { return total_; }

private:
    std::map<std::int32_t, std::int64_t> counts_;
    std::int64_t overflow_ = 0;
    std::int64_t total_ = 0;
};

class TRunFigures {
public:
    static constexpr std::size_t MaxPoints = 2048;
    static constexpr std::size_t MaxChanges = 256;

    // A new run: everything recorded so far is dropped. The seed is kept for
    // what is saved, so the run can be made again.
    void Start(std::optional<std::uint32_t> seed = std::nullopt);
    // One tick of the run: the totals after it, its trial's tally and the
    // settings the trial was made with.
    void Record(const TRunTotals& totals, const TTrialTally& tally, const TTrialSettings& settings);

    std::int64_t Trials() const { return trials_; }
    std::int64_t Hits() const { return hits_; }
    // Trials recorded here: fewer than Trials() when the window opened mid-run.
    std::int64_t TrialsSeen() const { return seen_; }
    bool Empty() const { return trials_ == 0; }
    // Not known for a run whose start was not seen.
    std::optional<std::uint32_t> Seed() const { return seed_; }
    double Ratio() const;
    // The trials an interval may count: of a run with fixed settings only the
    // distinct ones (DistinctTrialsAmong), as past its repeat point its trials
    // repeat the first ones exactly; every trial of a mixed run.
    std::int64_t CountedTrials() const;
    // The 95 % Wilson interval over CountedTrials (DistinctTrialInterval),
    // with the hits of the distinct trials as counted when the run passed
    // them, where it was seen from its start.
    TInterval Interval() const;

    // The thinned series, oldest first; the latest trial is always its last point.
    std::vector<TConvergencePoint> Points() const;
    std::size_t PointCount() const;

    // Whether the fields changed between two trials of this run, and where (the
    // latest MaxChanges places).
    bool MixedSettings() const { return changeCount_ > 0; }
    std::int64_t ChangeCount() const { return changeCount_; }
    const std::deque<TSettingsChange>& Changes() const { return changes_; }
    std::optional<TTrialSettings> LastSettings() const { return lastSettings_; }

    const TCountHistogram& CountsOfA() const { return countsA_; }
    const TCountHistogram& CountsOfB() const { return countsB_; }
    const TCountHistogram& CountsOfC() const { return countsC_; }

private:
    TConvergencePoint PointNow() const;
    void Thin();

    std::optional<std::uint32_t> seed_;
    std::int64_t trials_ = 0;
    std::int64_t hits_ = 0;
    std::int64_t seen_ = 0;
    // The run's trials and hits while every trial was still distinct.
    std::int64_t distinctTrials_ = 0, distinctHits_ = 0;
    std::vector<TConvergencePoint> points_;
    std::int64_t nextPointAt_ = 1;
    double growth_ = 1.01;
    std::optional<TTrialSettings> lastSettings_;
    std::deque<TSettingsChange> changes_;
    std::int64_t changeCount_ = 0;
    TCountHistogram countsA_, countsB_, countsC_;
};

} // namespace corvanel
