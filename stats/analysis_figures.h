// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The figures shown beside a run, by the analysis window and corvanel-cli:
// the exact figures for a set of fields (the window works them out off its UI
// thread, as the exact probability can take up to a second), how far a run
// lies from them, and the run's figures as CSV. Their texts are text/'s.

#include "core/card_needs.h"
#include "core/cycle_limit.h"
#include "core/trial_engine.h"
#include "stats/exact_probability.h"
#include "stats/observed_rate.h"
#include "stats/planner.h"
#include "stats/run_figures.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvanel {

// Exact probabilities of a card's per-trial count: P(count = First + i * Step).
// Wide distributions are sampled with a Step so the chart stays small.
struct TCountDistribution {
    std::int32_t First = 0;
    std::int32_t Step = 1;
    std::vector<double> Probabilities;
};

struct TExactFigures {
    TTrialSettings Settings{};
    double Probability = 0;
    TSureness Sureness = TSureness::Neither;
    std::optional<double> Ideal;
    TSureness IdealSureness = TSureness::Neither;
    TCardValueCounts ValueCounts;
    std::array<TCountDistribution, 3> Cards; // A, B, C
};

inline constexpr std::size_t MaxDistributionPoints = 256;

TExactFigures ComputeExactFigures(const TTrialSettings& settings);

// Binomial(draws, values / GeneratorValueCount) around its mean, at most
// MaxDistributionPoints.
TCountDistribution CountDistribution(std::int32_t drawsPerTrial, std::uint32_t values);

// That distance as the window can honestly give it.
struct TDeviation {
    enum class TKind {
        Measured,   // Errors holds it, within MaxMeasuredErrors either way
        Beyond,     // more than MaxMeasuredErrors, on Side
        Unresolved, // the exact value is too close to 0 or 1 to say
        Impossible, // the exact settings rule the run's result out
    };
    TKind Kind = TKind::Measured;
    double Errors = 0;
    int Side = 0; // -1 below the exact value, +1 above
};
inline constexpr double MaxMeasuredErrors = 100;

// Nothing before the first trial. Where the exact value is too close to 0 or
// 1 to resolve, its standard error is only bounded: the distance is given
// where that bound settles it, and Unresolved where it does not.
std::optional<TDeviation> DeviationFromExact(double ratio, std::int64_t trials, double exact, TSureness sureness);

// The fewest trials whose 95 % Wilson interval, with the ratio at `probability`,
// is no wider than +-halfWidth.
std::int64_t TrialsForHalfWidth(double probability, double halfWidth);

// The plan for one set of fields (settings.DrawsPerTrial aside).
struct TPlanFigures {
    TTrialSettings Settings{};
    TDrawPlan Plan;
};

// A chance asked for and the fewest draws that reach it.
struct TTargetDraws {
    double Target = 0.9;
    std::optional<std::int32_t> Draws;
};

// What the window knows beside the run and the exact figures, for the CSV.
struct TMoreFigures {
    std::optional<TCycleLimit> Limit; // of the run, for its seed and settings
    std::optional<TPlanFigures> Plan;
    std::optional<TTargetDraws> Target;
    std::optional<std::string> Command; // the run's ReproducingCommand (text/), when it has one
    // A person's own draws (the third tab), their figures and a published chance.
    std::optional<TObservedDraws> Observed;
    std::optional<TObservedRate> ObservedRate;
    std::optional<TPublishedCheck> Published;
};

// The run's figures as CSV, the same in every locale; the layout is described
// where it is written.
std::string FiguresCsv(const TRunFigures& run, const std::optional<TExactFigures>& exact,
                       const TMoreFigures& more = {});

} // namespace corvanel
