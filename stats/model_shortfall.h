// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The law of the capped counts y_j = min(X_j, t_j) of the needed cards and
// of the needs left unmet, sum_j (t_j - y_j), which the planner's curve and
// expected draws read at many draw counts. Internal to stats.

#include "core/draw_model.h"
#include "stats/model_cards.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace corvanel {

// ExchangesAfter for counts past the draw limit.
std::int64_t ExchangesAt(const TExchange& exchange, std::int64_t draws);

// The law of the capped counts, one draw at a time: a draw moves y up by
// card j, with j's share (with replacement) or its copies left over the
// cards left (without), while y_j < t_j, and leaves it where it is
// otherwise. Each step multiplies and adds positive numbers, so after n
// steps the law is good to about 2n ulp.
class TCappedLaw {
public:
    explicit TCappedLaw(const TModelCards& cards);

    // The states a law of these needs holds.
    static double StateCount(const TModelCards& cards);

    // P(unmet > allowed) now, and P(unmet <= allowed): each a sum of its
    // own positive terms.
    double MissMass(std::int64_t allowed) const { return MassWhere(allowed, true); }
    double HitMass(std::int64_t allowed) const { return MassWhere(allowed, false); }

    // P(unmet = d) for d = 0 .. the needs' sum.
    void UnmetLaw(std::vector<double>& law) const;

    // The mass of the states that a draw can still move.
    double MovingMass() const;

    // One more draw after `drawn` draws.
    void Step(std::int64_t drawn);

private:
    struct TMove {
        std::size_t To = 0;
        double Weight = 0;
    };
    struct TState {
        std::int64_t Unmet = 0;
        double Moving = 0;
        std::size_t MoveCount = 0;
        std::array<TMove, 3> Moves{};
    };

    double MassWhere(std::int64_t allowed, bool miss) const;

    TModelCards cards_;
    std::vector<double> mass_;
    std::vector<TState> states_;
};

// With replacement, the draws that give no needed card change nothing, so
// the capped law is carried over s, the number of draws that give one
// (each such draw is card j with w_j / sum of w), and for every s the law
// of the unmet needs U_s is kept. At n draws, with S_n ~ Binomial(n, p) the
// draws that give a needed card (p = sum w / Total),
//     P(miss at n) = sum_s P(S_n = s) P(U_s > E(n)),  E(n) the exchanges,
// and the hit likewise with P(U_s <= E(n)): both sums of positive terms.
// The table needs about n p steps where the law carried draw by draw needs n.
class TCardDrawShortfall {
public:
    // With replacement only.
    explicit TCardDrawShortfall(const TModelCards& cards);

    // The miss (or the hit) at `draws` draws; none when the table it needs
    // would pass its time or memory budget.
    std::optional<double> Side(std::int64_t draws, bool miss);

    // The sum of the misses at 0 .. horizon - 1 draws, with the law of the
    // draws that give a needed card carried forward draw by draw; none as
    // for Side.
    std::optional<double> MissSum(std::int64_t horizon);

    // Whether the rows a count of `draws` draws asks for on average fit the
    // budget, so that Side is not likely to give up after building them.
    static bool Affordable(const TModelCards& cards, std::int64_t draws);

private:
    // MissSum over the runs of counts that bring the same exchanges, for
    // waits too long to take count by count.
    std::optional<double> MissSumByExchanges(std::int64_t horizon);
    bool Reach(std::int64_t cardDraws);
    double Row(std::int64_t cardDraws, std::int64_t allowed, bool miss) const;

    TModelCards cards_;
    std::uint64_t cardWeight_ = 0;
    std::int64_t width_ = 0; // the needs' sum: one row holds P(U_s > e) for e < width_
    TCappedLaw law_;
    std::vector<double> miss_, hit_; // row s at s * width_
    std::vector<double> unmet_;
    std::int64_t rows_ = 0;
    // Every card that can come up holds its need, but for under CutFloor:
    // the rows past rows_ are all the last one.
    bool settled_ = false;
};

} // namespace corvanel
