// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Error bound of TCardDrawShortfall::Side. The table's row s comes after s
// steps of the capped law (about 2s ulp), each of its entries a sum of
// positive terms; the binomial weights are Boost's pdf, walked by their ratio
// for at most AnchorSteps terms (a few dozen ulp). The walk over s stops once
// what is left is at most 1e-17 of the sum: the binomial's tail past the
// last term is bounded geometrically (the binomial is log-concave), and the
// rows' entries it multiplies are at most 1, or at most the last one's where
// they fall (U_s falls as s grows: the miss side going up, the hit side going
// down). Rows past the point where the miss with no exchange is under 1e-305
// are taken as a certain hit. So each side is good to about 2s + 100 ulp
// (under 1e-12 relative for s up to 10^3, 3e-10 at 10^6), and under 1e-300
// absolute near the bottom of the double range.

#include "stats/model_shortfall.h"

#include "stats/model_count_law.h"

#include <algorithm>
#include <cmath>

namespace corvanel {
namespace {

using namespace model_law;

// The table's budget: state steps (a few ns each) and entries held.
constexpr double MostStateSteps = 1e8;
constexpr double MostEntries = 4e6;

// The needed cards alone: every draw gives one of them.
TModelCards CardDrawCards(TModelCards cards) {
    cards.Total -= cards.FreeWeight();
    return cards;
}

} // namespace

std::int64_t ExchangesAt(const TExchange& exchange, std::int64_t draws) {
    return exchange.Every > 0 && draws > 0 ? (draws + exchange.Progress) / exchange.Every : 0;
}

TCappedLaw::TCappedLaw(const TModelCards& cards) : cards_(cards) {
    std::size_t size = 1;
    std::array<std::size_t, 3> stride{};
    for (std::size_t j = 0; j < cards.Needed.size(); ++j) {
        stride[j] = size;
        size *= static_cast<std::size_t>(cards.Needed[j].Need) + 1;
    }
    mass_.assign(size, 0.0);
    mass_[0] = 1;
    states_.resize(size);
    for (std::size_t state = 0; state < size; ++state) {
        TState& at = states_[state];
        for (std::size_t j = 0; j < cards.Needed.size(); ++j) {
            const TModelCard& card = cards.Needed[j];
            const auto y = static_cast<std::int64_t>((state / stride[j]) % (static_cast<std::size_t>(card.Need) + 1));
            at.Unmet += card.Need - y;
            if (y < card.Need) {
                // Without replacement the copies still in the deck.
                const double weight = static_cast<double>(
                    cards.WithoutReplacement ? card.Weight - static_cast<std::uint64_t>(y) : card.Weight);
                at.Moves[at.MoveCount++] = {state + stride[j], weight};
                at.Moving += weight;
            }
        }
    }
}

double TCappedLaw::StateCount(const TModelCards& cards) {
    double size = 1;
    for (const TModelCard& card : cards.Needed) {
        size *= static_cast<double>(card.Need) + 1;
    }
    return size;
}

void TCappedLaw::UnmetLaw(std::vector<double>& law) const {
    law.assign(static_cast<std::size_t>(cards_.NeedSum()) + 1, 0.0);
    for (std::size_t state = 0; state < mass_.size(); ++state) {
        law[static_cast<std::size_t>(states_[state].Unmet)] += mass_[state];
    }
}

void TCappedLaw::Step(std::int64_t drawn) {
    const double left = cards_.WithoutReplacement ? static_cast<double>(cards_.Total - static_cast<std::uint64_t>(drawn))
                                                  : static_cast<double>(cards_.Total);
    // Falling through the states, a state's mass moves only to states
    // already done.
    for (std::size_t state = mass_.size(); state-- > 0;) {
        const double mass = mass_[state];
        if (mass == 0) {
            continue;
        }
        const TState& at = states_[state];
        mass_[state] = mass * ((left - at.Moving) / left);
        for (std::size_t k = 0; k < at.MoveCount; ++k) {
            mass_[at.Moves[k].To] += mass * (at.Moves[k].Weight / left);
        }
    }
}

double TCappedLaw::MassWhere(std::int64_t allowed, bool miss) const {
    double sum = 0;
    for (std::size_t state = 0; state < mass_.size(); ++state) {
        if ((states_[state].Unmet > allowed) == miss) {
            sum += mass_[state];
        }
    }
    return sum;
}

TCardDrawShortfall::TCardDrawShortfall(const TModelCards& cards)
    : cards_(cards),
      cardWeight_(cards.Total - cards.FreeWeight()),
      width_(cards.NeedSum()),
      law_(CardDrawCards(cards)) {}

bool TCardDrawShortfall::Reach(std::int64_t cardDraws) {
    const double states = TCappedLaw::StateCount(cards_);
    while (!settled_ && rows_ <= cardDraws) {
        const double rows = static_cast<double>(rows_ + 1);
        if (rows * states > MostStateSteps || rows * static_cast<double>(width_) > MostEntries) {
            return false;
        }
        if (rows_ > 0) {
            law_.Step(rows_ - 1);
        }
        law_.UnmetLaw(unmet_);
        // Both sides of each allowance summed from their own ends.
        const auto width = static_cast<std::size_t>(width_);
        const std::size_t at = miss_.size();
        miss_.resize(at + width);
        hit_.resize(at + width);
        double above = 0, below = 0;
        for (std::size_t e = width; e-- > 0;) {
            above += unmet_[e + 1];
            miss_[at + e] = above;
        }
        for (std::size_t e = 0; e < width; ++e) {
            below += unmet_[e];
            hit_[at + e] = below;
        }
        ++rows_;
        settled_ = miss_[at] < CutFloor;
    }
    return true;
}

double TCardDrawShortfall::Row(std::int64_t cardDraws, std::int64_t allowed, bool miss) const {
    if (cardDraws >= rows_) {
        return miss ? 0 : 1; // settled
    }
    const auto at = static_cast<std::size_t>(cardDraws * width_ + allowed);
    return miss ? miss_[at] : hit_[at];
}

std::optional<double> TCardDrawShortfall::Side(std::int64_t draws, bool miss) {
    const std::int64_t allowed = ExchangesAt(cards_.Exchange, draws);
    if (allowed >= width_) {
        return miss ? 0.0 : 1.0;
    }
    const TCountLaw law(false, cards_.Total, cardWeight_, draws);
    const std::int64_t top = std::min(law.High(), law.LikelyHigh());
    const std::int64_t bottom = std::max(law.Low(), law.LikelyLow());
    if (!Reach(top)) {
        return std::nullopt;
    }
    if (law.Fixed()) {
        return Row(law.Low(), allowed, miss);
    }
    // Past the last row every count is a hit.
    const std::int64_t last = std::min(top, rows_ - 1);
    TSum sum;
    if (!miss && last < law.High()) {
        sum.Add(law.AtLeast(last + 1));
    }
    if (last < bottom) {
        return std::clamp(sum.Value(), 0.0, 1.0);
    }
    const std::int64_t start = std::clamp(static_cast<std::int64_t>(law.Mode()), bottom, last);
    double p = 0;
    for (std::int64_t s = start, steps = 0; s >= bottom; --s, ++steps) {
        p = steps % AnchorSteps == 0 || p < Tiny ? law.Pmf(s) : p / law.Ratio(s);
        const double row = Row(s, allowed, miss);
        sum.Add(p * row);
        const double rest = (miss ? 1 : row) * law.BelowBound(s, p);
        if (rest <= CutShare * sum.Value() || rest < CutFloor) {
            break;
        }
    }
    for (std::int64_t s = start + 1, steps = 0; s <= last; ++s, ++steps) {
        p = steps % AnchorSteps == 0 || p < Tiny ? law.Pmf(s) : p * law.Ratio(s - 1);
        const double row = Row(s, allowed, miss);
        sum.Add(p * row);
        const double rest = (miss ? row : 1) * law.AboveBound(s, p);
        if (rest <= CutShare * sum.Value() || rest < CutFloor) {
            break;
        }
    }
    return std::clamp(sum.Value(), 0.0, 1.0);
}

} // namespace corvanel
