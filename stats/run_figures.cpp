// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/run_figures.h"

#include "core/cycle_limit.h"
#include "stats/interval.h"

#include <algorithm>
#include <cmath>

namespace corvanel {

namespace {

// Turns per-trial totals and tallies into a running ratio, a thinned convergence series, count
// histograms and an interval. Record is the writer: it starts afresh when the trial count falls,
// notes settings changes, and stores a point whenever nextPointAt_ is reached, which then moves on
// geometrically. The const readers work from that state, so the newest trial can be shown as a
// point without being stored.
std::int64_t NextPointAfter(std::int64_t trials, double growth) {
    // Past the largest count the next point is never reached, which is what we want.
    const double next = std::ceil(static_cast<double>(trials) * growth);
    // The cap is applied before the cast, because converting a double beyond the int64 range is
    // undefined; 2^62 fits.
    constexpr double Never = static_cast<double>(std::int64_t{1} << 62);
    return std::max(trials + 1, static_cast<std::int64_t>(std::min(next, Never)));
}

} // namespace

void TCountHistogram::Add(std::int32_t count) {
    ++total_;
    // A count already in the map goes on rising once the map is full, so total_ equals the sum of
    // the map plus overflow_.
    const auto found = counts_.find(count);
    if (found != counts_.end()) {
        ++found->second;
    } else if (counts_.size() < MaxDistinctCounts) {
        counts_.emplace(count, 1);
    } else {
        ++overflow_;
    }
}

void TCountHistogram::Clear() {
    *this = TCountHistogram();
}

void TRunFigures::Start(std::optional<std::uint32_t> seed) {
    *this = TRunFigures();
    seed_ = seed;
}

void TRunFigures::Record(const TRunTotals& totals, const TTrialTally& tally, const TTrialSettings& settings) {
    if (totals.TrialCount < trials_) {
        // The counts went back without a start being seen: a new run all the same.
        Start();
    }
    trials_ = totals.TrialCount;
    hits_ = totals.HitCount;
    ++seen_;
    if (lastSettings_ && *lastSettings_ != settings) {
        ++changeCount_;
        // changes_ drops its oldest entry past MaxChanges, while changeCount_ goes on counting.
        changes_.push_back({trials_, Ratio()});
        if (changes_.size() > MaxChanges) {
            changes_.pop_front();
        }
    }
    lastSettings_ = settings;
    // Once a trial repeats, this no longer holds and both fields freeze: after 3000 trials with
    // 2048 distinct, they still hold the totals as of trial 2048.
    if (changeCount_ == 0 && seen_ == trials_ && DistinctTrialsAmong(settings.DrawsPerTrial, trials_) == trials_) {
        distinctTrials_ = trials_;
        distinctHits_ = hits_;
    }
    countsA_.Add(tally.A);
    countsB_.Add(tally.B);
    countsC_.Add(tally.C);

    if (trials_ >= nextPointAt_) {
        points_.push_back(PointNow());
        if (points_.size() >= MaxPoints) {
            Thin();
        }
        // Comes after Thin, so it uses the squared growth_ and the last point kept: of 2048
        // points, index 2047 goes and 2046 becomes the back.
        nextPointAt_ = NextPointAfter(points_.back().Trials, growth_);
    }
}

double TRunFigures::Ratio() const {
    return trials_ > 0 ? static_cast<double>(hits_) / static_cast<double>(trials_) : 0.0;
}

std::vector<TConvergencePoint> TRunFigures::Points() const {
    std::vector<TConvergencePoint> points = points_;
    if (trials_ > 0 && (points.empty() || points.back().Trials != trials_)) {
        points.push_back(PointNow());
    }
    return points;
}

// Tests the same condition as Points, so the two agree without computing an interval.
std::size_t TRunFigures::PointCount() const {
    const bool latestKept = !points_.empty() && points_.back().Trials == trials_;
    return points_.size() + (trials_ > 0 && !latestKept ? 1 : 0);
}

std::int64_t TRunFigures::CountedTrials() const {
    if (changeCount_ > 0 || !lastSettings_) {
        return trials_;
    }
    return DistinctTrialsAmong(lastSettings_->DrawsPerTrial, trials_);
}

TInterval TRunFigures::Interval() const {
    const std::int64_t counted = CountedTrials();
    // The distinct hits are passed on only if they were captured at exactly this count, which
    // fails for a run joined midway or with changed settings.
    return DistinctTrialInterval(trials_, hits_, counted,
                                 distinctTrials_ == counted ? std::optional(distinctHits_) : std::nullopt);
}

TConvergencePoint TRunFigures::PointNow() const {
    const TInterval interval = Interval();
    return {trials_, Ratio(), interval.Low, interval.High};
}

// Keeps every other point, the first included, and spaces later points twice as
// far apart on the log scale.
void TRunFigures::Thin() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points_.size(); i += 2) {
        points_[kept++] = points_[i];
    }
    points_.resize(kept);
    growth_ *= growth_;
}

} // namespace corvanel
