// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The figures shown beside a run, by the analysis window and corvanel-cli:
// the exact figures for a set of fields (the window works them out off its UI
// thread, as the exact probability can take up to a second), the texts they
// are shown as, and the run's figures as CSV.

#include "core/trial_engine.h"
#include "stats/exact_probability.h"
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
    std::optional<double> Ideal;
    TCardValueCounts ValueCounts;
    std::array<TCountDistribution, 3> Cards; // A, B, C
};

inline constexpr std::size_t MaxDistributionPoints = 256;

TExactFigures ComputeExactFigures(const TTrialSettings& settings);

// Binomial(draws, values / GeneratorValueCount) around its mean, at most
// MaxDistributionPoints.
TCountDistribution CountDistribution(std::int32_t drawsPerTrial, std::uint32_t values);

// A probability as a plain decimal with at least 6 significant digits; a value
// just short of 1 keeps enough digits not to read as 1.
std::string ProbabilityText(double probability);

// How far the run's ratio lies from the exact value, in standard errors of a
// run of `trials` at that value; nothing when that error is 0 (a certain or
// impossible hit) and the ratio differs.
std::optional<double> StandardErrorsFromExact(double ratio, double exact, std::int64_t trials);

// The fewest trials whose 95 % Wilson interval, with the ratio at `probability`,
// is no wider than +-halfWidth.
std::int64_t TrialsForHalfWidth(double probability, double halfWidth);

// The run's figures: a summary block, the convergence series, the settings
// changes and the per-trial counts, as CSV with a header row per block.
std::string FiguresCsv(const TRunFigures& run, const std::optional<TExactFigures>& exact);

} // namespace corvanel
