// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The inverse questions: how many draws a trial needs to reach a chance, how
// many it takes on average, and the exact chance over a range of draw counts.
// Every probability here is HitProbability's own value, so a figure shown
// beside the curve matches the one shown for a typed draw count.

#include "core/trial_engine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace corvanel {

// The fewest draws n (0 to 2147483647) whose HitProbability reaches target;
// settings.DrawsPerTrial is ignored. None when even 2147483647 draws do not.
// A target above 1/2 is held against MissProbability (n is the first count
// with a miss of at most 1 - target), so every target under 1 gets its true
// answer; a target of exactly 1 is reached only where a miss cannot happen
// (nothing needed, or one needed card that takes every generator value), and
// otherwise never: WhyNoDraws tells which. A target outside (0, 1] throws
// std::invalid_argument.
std::optional<std::int32_t> FewestDrawsFor(const TTrialSettings& settings, double target);

// The expected number of draws until every need is met, drawing on without
// limit. None when a needed card has no generator value; 0 when nothing is needed.
std::optional<double> ExpectedDraws(const TTrialSettings& settings);

struct THitCurvePoint {
    std::int32_t Draws = 0;
    double Exact = 0;            // HitProbability at Draws
    std::optional<double> Ideal; // IdealHitProbability at Draws (none for pools <= 0)
};

// How the draw counts of a curve are spread between 0 and its last count.
enum class TCurveSpacing {
    Linear,      // evenly
    Logarithmic, // 0, then evenly in log(draws) from 1: for a log x axis
};

// The exact curve over draw counts rising from 0 to FewestDrawsFor(0.999)
// (2147483647 when none, and at least 1, so that a curve with nothing needed
// still has two ends), both ends included, at most maxPoints distinct
// counts: every count when there are that few, else spread as asked.
// settings.DrawsPerTrial is ignored. maxPoints under 2 throws
// std::invalid_argument.
std::vector<THitCurvePoint> HitCurve(const TTrialSettings& settings, std::size_t maxPoints = 1001,
                                     TCurveSpacing spacing = TCurveSpacing::Linear);

enum class TCard { A, B, C };

// Why a figure of a plan is missing.
enum class TPlanShortfall {
    None,           // every figure is there
    CardNeverDrawn, // a needed card has no generator value: no draw count ever meets the needs
    PastDrawLimit,  // the needs can be met, but some chance only past 2147483647 draws
    NeverCertain,   // a target of 1: some draw sequence always misses, at any count
};

// Why FewestDrawsFor(settings, target) has no answer; None when it has one.
TPlanShortfall WhyNoDraws(const TTrialSettings& settings, double target);

// What the analysis window shows for one set of fields.
struct TDrawPlan {
    std::optional<std::int32_t> Draws50, Draws90, Draws99; // FewestDrawsFor 0.5, 0.9, 0.99
    std::optional<double> Expected;                        // ExpectedDraws
    TPlanShortfall Shortfall = TPlanShortfall::None;
    std::vector<TCard> NeverDrawn; // the needed cards with no generator value
    // Logarithmic when the curve passes 1 % within the first hundredth of its
    // range, so that a linear axis would squash its rise against the left edge.
    TCurveSpacing Spacing = TCurveSpacing::Linear;
    std::vector<THitCurvePoint> Curve; // HitCurve with Spacing
};

// Everything above for one set of fields; the curve has at most curvePoints
// points (at least 2). settings.DrawsPerTrial is ignored.
TDrawPlan ComputeDrawPlan(const TTrialSettings& settings, std::size_t curvePoints = 1001);

} // namespace corvanel

namespace corvanel {

struct TCardNeed;

// ExpectedDraws for cards coming up with Weight / totalWeight on every draw
// (stats/multinomial_tail.h), for the other draw models.
std::optional<double> ExpectedDrawsForWeights(std::span<const TCardNeed> cards, std::uint64_t totalWeight);

// The draw counts HitCurve takes from 0 to last.
std::vector<std::int32_t> CurveDrawCounts(std::int32_t last, std::size_t maxPoints, TCurveSpacing spacing);

} // namespace corvanel
