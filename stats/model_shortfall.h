// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The law of the capped counts y_j = min(X_j, t_j) of the needed cards and
// of the needs left unmet, sum_j (t_j - y_j), which the planner's curve and
// expected draws read at many draw counts. Internal to stats.

#include "core/draw_model.h"
#include "stats/model_cards.h"
#include "stats/row_table.h"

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

// The law of the unmet needs U_s after s draws that each give a needed card,
// card j with r_j = w_j / sum of w, taken row by row with no state carried:
// (X_j) ~ Multinomial(s; r), and split by the set S of cards still short,
//     P(U_s = u) = sum_S Bin(s, r_S)(m) A_S(m) B_R(s - m),  m = t_S - u,
// R the cards that hold their need, A_S(m) the chance that every card of S
// stays short given that they come up m times, B_R(k) that every card of R
// holds its need given k. Each entry is a sum of at most 8 positive terms.
// Cards with no weight stay short: they are left out here.
class TUnmetRows {
public:
    explicit TUnmetRows(const TModelCards& cards);

    // The needs' sum of the cards with weight: U_s runs from 0 to it.
    std::int64_t Width() const { return width_; }

    // The counts u at which a row put any mass: Low > High for none.
    struct TSpan {
        std::int64_t Low = 0, High = -1;
    };

    // P(U_s = u) for u = 0 .. Width() into `law`, which holds Width() + 1
    // zeros but for those in the span of the row before (the caller clears
    // them): a row's mass lies within a few spreads of its mean, where the
    // needs may be thousands wide.
    TSpan Row(std::int64_t cardDraws, std::vector<double>& law);

private:
    struct TCard {
        std::int64_t Need = 0;
        std::uint64_t Weight = 0;
    };
    // A_S for two cards, over m < t_i + t_j; B_R for two cards, grown with k.
    struct TPair {
        std::size_t First = 0, Second = 0;
        std::vector<double> Short, Held;
    };

    double Short(unsigned set, std::int64_t m) const;
    double Held(unsigned set, std::int64_t k) const;
    const TPair& PairOf(unsigned set) const;
    void GrowHeld(std::int64_t k);

    std::vector<TCard> cards_;
    std::uint64_t weight_ = 0;
    std::int64_t width_ = 0;
    std::vector<TPair> pairs_;     // {0, 1}, {0, 2}, {1, 2} as there are cards
    std::vector<double> allShort_; // A for three cards, m < width_
    std::vector<double> allHeld_;  // B for three cards, grown with k
};

// With replacement, the draws that give no needed card change nothing, so
// the law of the unmet needs U_s is taken over s, the number of draws that
// give one (TUnmetRows), and one row per s is kept. At n draws, with S_n ~ Binomial(n, p) the
// draws that give a needed card (p = sum w / Total),
//     P(miss at n) = sum_s P(S_n = s) P(U_s > E(n)),  E(n) the exchanges,
// and the hit likewise with P(U_s <= E(n)): both sums of positive terms.
// The table needs about n p rows of O(sum of needs) each, where the law
// carried draw by draw needs n steps over every capped state.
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
    std::int64_t width_ = 0;    // the needs' sum: the answer is certain from width_ exchanges on
    std::int64_t unfilled_ = 0; // the needs of the cards with no weight, never met by a draw
    TUnmetRows law_;
    // Row s holds the smaller of P(U_s > e) and P(U_s <= e) for the cards
    // with weight, for e in [Low, End) of its span: the hit for e below
    // Cross, the miss from there on. The other is 1 less it, good to an ulp
    // or two as it is at least 1/2. Below Low the hit is 0, from End on the
    // miss.
    struct TRowSpan {
        std::int64_t Low = 0, End = 0, Cross = 0;
    };
    TRowTable smaller_;
    std::vector<TRowSpan> spans_;
    std::vector<double> unmet_;
    std::int64_t rows_ = 0;
    // Every card with weight holds its need, but for under CutFloor:
    // the rows past rows_ are all the last one.
    bool settled_ = false;
};

} // namespace corvanel
