// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Error bound of TCardDrawShortfall::Side. Each entry of row s is a sum of at
// most 8 positive products: a binomial term (Boost's pdf walked by its ratio
// for at most RowAnchorSteps terms, about 4000 ulp at worst) times A and B
// (sums of positive terms, a few dozen ulp, cut at 1e-17 of themselves); the
// row's tails add an ulp a term, and the side kept as 1 less the other is at
// least 1/2. So a row is good to about 4000 ulp whatever s, and terms under
// 1e-305 are left out. The walk over s stops once what is left is at most
// 1e-17 of the sum: the binomial's tail past the last term is bounded
// geometrically (the binomial is log-concave), and the rows' entries it
// multiplies are at most 1, or at most the last one's where they fall (U_s
// falls as s grows: the miss side going up, the hit side going down). Once
// every card with weight holds its need but for under 1e-305, later rows are
// taken as the last one. So each side is good to about 4100 ulp (1e-12
// relative), and under 1e-300 absolute near the bottom of the double range.

#include "stats/model_shortfall.h"

#include "stats/model_count_law.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace corvanel {
namespace {

using namespace model_law;

// The table's budget: entries held (a double each).
constexpr double MostEntries = 1.6e7;
// A row's binomial terms are taken afresh from Boost this often: each ratio
// costs at most 4 ulp, so a term is good to about 4000 ulp at worst; each
// fresh start costs as much as the steps between two of them.
constexpr int RowAnchorSteps = 1024;

// P(lo <= X <= hi) weighed by f(X) <= 1, walked out from the likeliest count
// of the range: a sum of positive terms, cut once what is left is under
// 1e-17 of it (the law is log-concave, so its tails fall geometrically).
template <class TWeigh>
double WeighedMass(const TCountLaw& law, std::int64_t lo, std::int64_t hi, TWeigh weigh) {
    lo = std::max(lo, law.Low());
    hi = std::min(hi, law.High());
    if (lo > hi) {
        return 0;
    }
    if (law.Fixed()) {
        return weigh(law.Low());
    }
    const std::int64_t start = std::clamp(static_cast<std::int64_t>(law.Mode()), lo, hi);
    TSum sum;
    const double startPmf = law.Pmf(start);
    double p = 0;
    for (std::int64_t x = start, steps = 0; x >= lo; --x, ++steps) {
        p = steps == 0 ? startPmf : steps % AnchorSteps == 0 || p < Tiny ? law.Pmf(x) : p / law.Ratio(x);
        sum.Add(p * weigh(x));
        const double rest = law.BelowBound(x, p);
        if (rest <= CutShare * sum.Value() || rest < CutFloor) {
            break;
        }
    }
    p = startPmf;
    for (std::int64_t x = start + 1, steps = 1; x <= hi; ++x, ++steps) {
        p = steps % AnchorSteps == 0 || p < Tiny ? law.Pmf(x) : p * law.Ratio(x - 1);
        sum.Add(p * weigh(x));
        const double rest = law.AboveBound(x, p);
        if (rest <= CutShare * sum.Value() || rest < CutFloor) {
            break;
        }
    }
    return sum.Value();
}

// Pmf(x) for x = lo .. hi, walked from the likeliest count by the ratio
// recurrence (taken afresh as WeighedMass does), and only as far either way
// as the terms stay over Tiny: the rest are left out, as a law is cut there
// anyway, and each stands for under 1e-290. A lopsided law puts `lo` or `hi`
// far past the last such term. `lo` becomes the first count kept.
std::vector<double> PmfOver(const TCountLaw& law, std::int64_t& lo, std::int64_t hi) {
    std::vector<double> pmf;
    if (hi < lo) {
        return pmf;
    }
    const std::int64_t start = std::clamp(static_cast<std::int64_t>(law.Mode()), lo, hi);
    const double startPmf = law.Pmf(start);
    double p = startPmf;
    std::int64_t x = start;
    for (std::int64_t steps = 0; x >= lo; --x, ++steps) {
        p = steps == 0 ? startPmf : steps % AnchorSteps == 0 ? law.Pmf(x) : p / law.Ratio(x);
        if (p < Tiny) {
            break;
        }
        pmf.push_back(p);
    }
    lo = x + 1;
    std::reverse(pmf.begin(), pmf.end());
    p = startPmf;
    for (std::int64_t up = start + 1, steps = 1; up <= hi && p >= Tiny; ++up, ++steps) {
        p = steps % AnchorSteps == 0 ? law.Pmf(up) : p * law.Ratio(up - 1);
        if (p >= Tiny) {
            pmf.push_back(p);
        }
    }
    return pmf;
}

double IntervalMass(const TCountLaw& law, std::int64_t lo, std::int64_t hi) {
    return WeighedMass(law, lo, hi, [](std::int64_t) { return 1.0; });
}

unsigned CardCount(unsigned set) {
    return (set & 1U) + ((set >> 1U) & 1U) + ((set >> 2U) & 1U);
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

double TCappedLaw::MovingMass() const {
    double sum = 0;
    for (std::size_t state = 0; state < mass_.size(); ++state) {
        if (states_[state].Moving > 0) {
            sum += mass_[state];
        }
    }
    return sum;
}

void TCappedLaw::Step(std::int64_t drawn) {
    const double left = cards_.WithoutReplacement
        ? static_cast<double>(cards_.Total - static_cast<std::uint64_t>(drawn))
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

TUnmetRows::TUnmetRows(const TModelCards& cards) {
    for (const TModelCard& card : cards.Needed) {
        if (card.Weight > 0) {
            cards_.push_back({card.Need, card.Weight});
            weight_ += card.Weight;
            width_ += card.Need;
        }
    }
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        for (std::size_t j = i + 1; j < cards_.size(); ++j) {
            TPair pair{i, j, {}, {}};
            // Both short with m between them: X_i in [m - t_j + 1, t_i - 1],
            // X_i ~ Bin(m, w_i / (w_i + w_j)).
            const TCard& a = cards_[i];
            const TCard& b = cards_[j];
            for (std::int64_t m = 0; m < a.Need + b.Need; ++m) {
                const TCountLaw law(false, a.Weight + b.Weight, a.Weight, m);
                pair.Short.push_back(IntervalMass(law, m - b.Need + 1, a.Need - 1));
            }
            pairs_.push_back(std::move(pair));
        }
    }
    if (cards_.size() == 3) {
        // All three short with m among them: card 0 comes up a times, the
        // other two m - a, both short.
        const TPair& rest = pairs_[2];
        const auto restShort = static_cast<std::int64_t>(rest.Short.size());
        for (std::int64_t m = 0; m < width_; ++m) {
            const TCountLaw law(false, weight_, cards_[0].Weight, m);
            allShort_.push_back(WeighedMass(law, m - restShort + 1, cards_[0].Need - 1, [&](std::int64_t a) {
                return rest.Short[static_cast<std::size_t>(m - a)];
            }));
        }
    }
}

const TUnmetRows::TPair& TUnmetRows::PairOf(unsigned set) const {
    // Pairs in the order {0, 1}, {0, 2}, {1, 2}.
    return pairs_[set == 3U ? 0 : set == 5U ? 1 : 2];
}

double TUnmetRows::Short(unsigned set, std::int64_t m) const {
    switch (CardCount(set)) {
    case 1: return m < cards_[static_cast<std::size_t>(std::countr_zero(set))].Need ? 1 : 0;
    case 2: {
        const std::vector<double>& table = PairOf(set).Short;
        return m < static_cast<std::int64_t>(table.size()) ? table[static_cast<std::size_t>(m)] : 0;
    }
    default: return m < width_ ? allShort_[static_cast<std::size_t>(m)] : 0;
    }
}

double TUnmetRows::Held(unsigned set, std::int64_t k) const {
    // The tables are grown to the row's draws before it is made.
    switch (CardCount(set)) {
    case 0: return k == 0 ? 1 : 0;
    case 1: return k >= cards_[static_cast<std::size_t>(std::countr_zero(set))].Need ? 1 : 0;
    case 2: return PairOf(set).Held[static_cast<std::size_t>(k)];
    default: return allHeld_[static_cast<std::size_t>(k)];
    }
}

void TUnmetRows::GrowHeld(std::int64_t k) {
    for (TPair& pair : pairs_) {
        const TCard& a = cards_[pair.First];
        const TCard& b = cards_[pair.Second];
        // Both held with k between them: X_i in [t_i, k - t_j].
        for (auto at = static_cast<std::int64_t>(pair.Held.size()); at <= k; ++at) {
            const TCountLaw law(false, a.Weight + b.Weight, a.Weight, at);
            pair.Held.push_back(IntervalMass(law, a.Need, at - b.Need));
        }
    }
    if (cards_.size() == 3) {
        const TPair& rest = pairs_[2];
        const std::int64_t restNeed = cards_[1].Need + cards_[2].Need;
        for (auto at = static_cast<std::int64_t>(allHeld_.size()); at <= k; ++at) {
            const TCountLaw law(false, weight_, cards_[0].Weight, at);
            allHeld_.push_back(WeighedMass(law, cards_[0].Need, at - restNeed, [&](std::int64_t a) {
                return rest.Held[static_cast<std::size_t>(at - a)];
            }));
        }
    }
}

TUnmetRows::TSpan TUnmetRows::Row(std::int64_t cardDraws, std::vector<double>& law) {
    if (law.size() != static_cast<std::size_t>(width_) + 1) {
        law.assign(static_cast<std::size_t>(width_) + 1, 0.0);
    }
    TSpan span{width_ + 1, -1};
    const auto put = [&](std::int64_t u, double mass) {
        if (mass == 0) {
            return; // no wider span for a term that cannot happen
        }
        law[static_cast<std::size_t>(u)] += mass;
        span.Low = std::min(span.Low, u);
        span.High = std::max(span.High, u);
    };
    const auto count = static_cast<unsigned>(cards_.size());
    const unsigned all = (1U << count) - 1;
    GrowHeld(cardDraws);
    for (unsigned set = 0; set <= all; ++set) {
        std::int64_t need = 0;
        std::uint64_t weight = 0;
        for (unsigned j = 0; j < count; ++j) {
            if ((set >> j) & 1U) {
                need += cards_[j].Need;
                weight += cards_[j].Weight;
            }
        }
        const unsigned held = all & ~set;
        if (set == 0) {
            put(0, Held(held, cardDraws));
            continue;
        }
        if (set == all) {
            // Every draw went to a short card.
            if (cardDraws < width_) {
                put(width_ - cardDraws, Short(set, cardDraws));
            }
            continue;
        }
        // m draws went to the short cards: m <= t_S - |S|, and the held
        // cards got at least their needs.
        const std::int64_t hi = std::min(need - static_cast<std::int64_t>(CardCount(set)), cardDraws - (width_ - need));
        if (hi < 0) {
            continue;
        }
        const TCountLaw split(false, weight_, weight, cardDraws);
        const std::int64_t start = std::clamp(static_cast<std::int64_t>(split.Mode()), std::int64_t{0}, hi);
        // From the likeliest m outward: the terms fall both ways, and those
        // under the floor are left out (so every term walked is a normal
        // number and needs no fresh start).
        const auto add = [&](std::int64_t m, double p) {
            put(need - m, p * Short(set, m) * Held(held, cardDraws - m));
        };
        const double startPmf = split.Pmf(start);
        double p = startPmf;
        for (std::int64_t m = start, steps = 0; m >= 0; --m, ++steps) {
            p = steps == 0 ? startPmf : steps % RowAnchorSteps == 0 ? split.Pmf(m) : p / split.Ratio(m);
            if (p < CutFloor) {
                break;
            }
            add(m, p);
        }
        p = startPmf;
        for (std::int64_t m = start + 1, steps = 1; m <= hi; ++m, ++steps) {
            p = steps % RowAnchorSteps == 0 ? split.Pmf(m) : p * split.Ratio(m - 1);
            if (p < CutFloor) {
                break;
            }
            add(m, p);
        }
    }
    return span;
}

TCardDrawShortfall::TCardDrawShortfall(const TModelCards& cards)
    : cards_(cards), cardWeight_(cards.Total - cards.FreeWeight()), width_(cards.NeedSum()), law_(cards) {
    unfilled_ = width_ - law_.Width();
}

bool TCardDrawShortfall::Affordable(const TModelCards& cards, std::int64_t draws) {
    const double cardWeight = static_cast<double>(cards.Total - cards.FreeWeight());
    const double rows = static_cast<double>(draws) * cardWeight / static_cast<double>(cards.Total);
    // The last row's span. With each card's count X_j within a few dozen
    // spreads of its mean (as far as its terms reach 1e-305), U_s spans at
    // most the sum of the ranges of the cards' shortfalls (t_j - X_j)+, and
    // at most that of their overshoots (X_j - t_j)+, since
    // U_s = sum t - s + sum (X_j - t_j)+ (the counts add up to s).
    double shortfalls = 0, overshoots = 0;
    for (const TModelCard& card : cards.Needed) {
        if (card.Weight > 0) {
            const double share = static_cast<double>(card.Weight) / cardWeight;
            const double spread = 40 * std::sqrt(rows * share * (1 - share)) + 40;
            const double low = std::max(0.0, rows * share - spread), high = std::min(rows, rows * share + spread);
            const double need = static_cast<double>(card.Need);
            shortfalls += std::max(0.0, need - low) - std::max(0.0, need - high);
            overshoots += std::max(0.0, high - need) - std::max(0.0, low - need);
        }
    }
    // The bound is loose (the counts' extremes seldom meet, as they add up
    // to s: needs of 2000 on three cards take a tenth of it), so a table
    // of up to twice the budget by it is tried; Reach gives up at the
    // budget itself.
    return rows * (1 + std::min(shortfalls, overshoots)) <= 2 * MostEntries;
}

bool TCardDrawShortfall::Reach(std::int64_t cardDraws) {
    if (settled_ || cardDraws < rows_) {
        return true;
    }
    const std::int64_t width = law_.Width();
    while (!settled_ && rows_ <= cardDraws) {
        const TUnmetRows::TSpan span = law_.Row(rows_, unmet_);
        // Outside the span U_s never falls: below it the hit is 0, from its
        // top on the miss. So a row keeps the allowances e in [low, end).
        const std::int64_t low = std::min(span.Low, width);
        const std::int64_t end = std::clamp(span.High, low, width);
        const auto clear = [&] {
            if (span.High >= span.Low) {
                std::fill(unmet_.begin() + span.Low, unmet_.begin() + span.High + 1, 0.0);
            }
        };
        if (static_cast<double>(smaller_.Entries() + static_cast<std::size_t>(end - low)) > MostEntries) {
            clear();
            return false;
        }
        // Both sides of each allowance summed from their own ends; the hit
        // grows with e and the miss falls, so the smaller is the hit up to
        // where they cross.
        double* row = smaller_.Append(static_cast<std::size_t>(end - low));
        double above = 0, below = 0;
        for (std::int64_t e = span.High - 1; e >= low; --e) {
            above += unmet_[static_cast<std::size_t>(e + 1)];
            if (e < end) {
                row[e - low] = above;
            }
        }
        std::int64_t cross = low;
        for (; cross < end; ++cross) {
            below += unmet_[static_cast<std::size_t>(cross)];
            if (below > row[cross - low]) {
                break;
            }
            row[cross - low] = below;
        }
        clear();
        spans_.push_back({low, end, cross});
        ++rows_;
        settled_ = width == 0 || Row(rows_ - 1, unfilled_, true) < CutFloor;
    }
    return true;
}

double TCardDrawShortfall::Row(std::int64_t cardDraws, std::int64_t allowed, bool miss) const {
    // The cards with no weight stay short.
    const std::int64_t left = allowed - unfilled_;
    if (left < 0) {
        return miss ? 1 : 0;
    }
    // Past a settled table every row is its last.
    const auto row = static_cast<std::size_t>(std::min(cardDraws, rows_ - 1));
    const TRowSpan& span = spans_[row];
    const double smaller = left >= span.Low && left < span.End ? smaller_[row][left - span.Low] : 0.0;
    return miss == (left >= span.Cross) ? smaller : 1 - smaller;
}

std::optional<double> TCardDrawShortfall::Side(std::int64_t draws, bool miss) {
    const std::int64_t allowed = ExchangesAt(cards_.Exchange, draws);
    if (allowed >= width_) {
        return miss ? 0.0 : 1.0;
    }
    if (allowed < unfilled_) {
        return miss ? 1.0 : 0.0;
    }
    const TCountLaw law(false, cards_.Total, cardWeight_, draws);
    const auto mode = std::clamp(static_cast<std::int64_t>(law.Mode()), law.Low(), law.High());
    if (!Reach(mode)) {
        return std::nullopt;
    }
    if (law.Fixed()) {
        return Row(mode, allowed, miss);
    }
    // From the mode down, then up; past a settled table the rows no longer
    // change.
    const std::int64_t start = std::min(mode, rows_ - 1);
    TSum sum;
    double p = 0;
    for (std::int64_t s = start, steps = 0; s >= law.Low(); --s, ++steps) {
        p = steps % AnchorSteps == 0 || p < Tiny ? law.Pmf(s) : p / law.Ratio(s);
        const double row = Row(s, allowed, miss);
        sum.Add(p * row);
        const double rest = (miss ? 1 : row) * law.BelowBound(s, p);
        if (rest <= CutShare * sum.Value() || rest < CutFloor) {
            break;
        }
    }
    for (std::int64_t s = start + 1, steps = 0; s <= law.High(); ++s, ++steps) {
        if (!Reach(s)) {
            return std::nullopt;
        }
        if (s >= rows_) {
            sum.Add(law.AtLeast(s) * Row(s, allowed, miss));
            break;
        }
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

std::optional<double> TCardDrawShortfall::MissSum(std::int64_t horizon) {
    constexpr std::int64_t CountByCount = std::int64_t{1} << 20;
    if (horizon > CountByCount && cards_.Exchange.Every > 0) {
        return MissSumByExchanges(horizon);
    }
    // The law of S_n carried forward with n, P(S_n = s) at weights[s - low]:
    // S_{n+1} = S_n + 1 with p, S_n with q.
    const double total = static_cast<double>(cards_.Total);
    const double p = static_cast<double>(cardWeight_) / total;
    const double q = static_cast<double>(cards_.FreeWeight()) / total;
    // The counts in use are weights[first ..]: the dropped low ones are
    // cleared out only now and then.
    std::vector<double> weights{1.0}, above;
    std::size_t first = 0;
    std::int64_t low = 0;
    TSum sum;
    for (std::int64_t n = 0; n < horizon; ++n) {
        const std::int64_t allowed = ExchangesAt(cards_.Exchange, n);
        if (allowed >= width_) {
            break;
        }
        // Rows fall with s: past s the rest is at most row s times the
        // chance of a larger count.
        above.resize(weights.size() + 1);
        above[weights.size()] = 0;
        for (std::size_t k = weights.size(); k-- > first;) {
            above[k] = above[k + 1] + weights[k];
        }
        // The hits grow with s: when the largest count carried still hits
        // with under 1e-17, every count misses but for that share.
        const std::int64_t top = low + static_cast<std::int64_t>(weights.size() - 1 - first);
        TSum miss;
        const bool allMiss = Reach(top) && Row(top, allowed, false) <= CutShare;
        if (allMiss) {
            miss.Add(above[first]);
        }
        for (std::size_t k = first; !allMiss && k < weights.size(); ++k) {
            const std::int64_t s = low + static_cast<std::int64_t>(k - first);
            if (!Reach(s)) {
                return std::nullopt;
            }
            if (s >= rows_) {
                miss.Add(above[k] * Row(s, allowed, true));
                break;
            }
            const double row = Row(s, allowed, true);
            miss.Add(weights[k] * row);
            const double rest = row * above[k + 1];
            if (rest <= CutShare * miss.Value() || rest < CutFloor) {
                break;
            }
        }
        sum.Add(miss.Value());
        // The misses only fall as n grows: what is left is at most this one
        // times the counts to go.
        if (miss.Value() * static_cast<double>(horizon - n) <= CutShare * sum.Value()) {
            break;
        }
        weights.push_back(0);
        for (std::size_t k = weights.size() - 1; k > first; --k) {
            weights[k] = q * weights[k] + p * weights[k - 1];
        }
        weights[first] *= q;
        // Counts whose chance is under 1e-32 are dropped from both ends: the
        // sum is at least the miss at no draws, 1, and mass dropped at one
        // count is missing from at most 2^20 later ones.
        constexpr double DropBelow = 1e-32;
        while (weights.size() - first > 1 && weights.back() < DropBelow) {
            weights.pop_back();
        }
        while (weights.size() - first > 1 && weights[first] < DropBelow) {
            ++first;
            ++low;
        }
        if (first > weights.size() / 2) {
            weights.erase(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(first));
            first = 0;
        }
    }
    return sum.Value();
}

std::optional<double> TCardDrawShortfall::MissSumByExchanges(std::int64_t horizon) {
    if (static_cast<double>(law_.Width()) > MostEntries) {
        return std::nullopt;
    }
    const std::int64_t every = cards_.Exchange.Every, progress = cards_.Exchange.Progress;
    const double p = static_cast<double>(cardWeight_) / static_cast<double>(cards_.Total);
    // From any state the card draws still to come until every need is met
    // average at most sum_j t_j W / w_j, so the rows from s on add up to at
    // most row s times that.
    double toFinish = 0;
    for (const TModelCard& card : cards_.Needed) {
        toFinish += card.Weight == 0
            ? Infinity
            : static_cast<double>(card.Need) * static_cast<double>(cardWeight_) / static_cast<double>(card.Weight);
    }
    TSum sum;
    // Past this many card draws every later term is negligible.
    std::int64_t enough = std::numeric_limits<std::int64_t>::max();
    // The terms of a block's weight with P(T > j) under this are left out:
    // each weight loses at most that much over p, at most MostEntries
    // weights are taken (blocks times rows), their rows are at most 1 and
    // the sum is at least 1 (the miss at no draws), so all of it is under
    // 1e-17 of the sum.
    const double afterFloor = CutShare * p / MostEntries;
    for (std::int64_t e = 0; e < width_; ++e) {
        // The counts a .. b bring e exchanges.
        const std::int64_t a = e == 0 ? 0 : e * every - progress;
        const std::int64_t b = std::min((e + 1) * every - progress, horizon) - 1;
        if (a > b) {
            continue;
        }
        if (e < unfilled_) {
            // A card with no weight is still short: every count misses.
            sum.Add(static_cast<double>(b - a + 1));
            continue;
        }
        if (cardWeight_ == 0) {
            // No draw gives a needed card: only the exchanges count.
            if (!Reach(0)) {
                return std::nullopt;
            }
            sum.Add(Row(0, e, true) * static_cast<double>(b - a + 1));
            continue;
        }
        const TCountLaw before(false, cards_.Total, cardWeight_, a);
        const TCountLaw during(false, cards_.Total, cardWeight_, b - a + 1);
        std::int64_t first = std::max(before.Low(), before.LikelyLow());
        const std::int64_t last = std::min(before.High(), before.LikelyHigh());
        // Rows fall with s and with e, and a weight is at most 1 / p: what
        // is left from row s on, in this block and every later one, is at
        // most row s times the counts to go, or times the blocks to go and
        // the card draws to finish over p.
        const double blocks = static_cast<double>(width_ - e);
        const double reach = std::min(static_cast<double>(horizon - a), blocks * toFinish / p);
        // A block that starts past the rows built so far may be negligible
        // before its first row is.
        bool negligible = first >= enough;
        while (!negligible && first >= rows_ && !settled_ && rows_ > 0) {
            negligible = Row(rows_ - 1, e, true) * reach <= CutShare * sum.Value();
            if (!negligible && !Reach(rows_)) {
                return std::nullopt;
            }
        }
        if (negligible) {
            break;
        }
        // Past a settled table every row is its last: so is every count's miss.
        if (settled_ && first >= rows_) {
            sum.Add(Row(first, e, true) * static_cast<double>(b - a + 1));
            continue;
        }
        // A block that misses at a count of card draws S_{b+1} passes only
        // 1e-17 / horizon of the time misses at every smaller one (rows fall
        // with s): its counts all miss but for that share, and the blocks'
        // counts add up to the horizon. Long waits on one card spend most
        // blocks so. Asked only where the rows are built nearly that far:
        // rows built for this alone could cost more than the block.
        const TCountLaw end(false, cards_.Total, cardWeight_, b + 1);
        const auto top = static_cast<std::int64_t>(std::ceil(end.Mean() + 12 * end.Spread() + 40));
        const bool near = top <= rows_ + 64 + 4 * static_cast<std::int64_t>(end.Spread());
        if (near && top < end.High() && end.AboveBound(top, end.Pmf(top)) <= CutShare / static_cast<double>(horizon)) {
            if (!Reach(top)) {
                return std::nullopt;
            }
            if (Row(top, e, true) == 1) {
                sum.Add(static_cast<double>(b - a + 1));
                continue;
            }
        }
        // P(S_a = k) for k from `first`, and P(T > j) for the card draws T
        // among the block's own counts, as far as asked; past `afterEnd` the
        // latter are left out (see afterFloor).
        const std::vector<double> start = PmfOver(before, first, last);
        // The lowest counts of S_a, together under 1e-17 / horizon, are left
        // out: a block's counts miss at most that much more each (S_n >= S_a),
        // and the blocks' counts add up to the horizon, so all of it is
        // under 1e-17 of the sum, itself at least 1.
        std::int64_t skipped = 0;
        for (double below = 0; skipped < static_cast<std::int64_t>(start.size()); ++skipped) {
            below += start[static_cast<std::size_t>(skipped)];
            if (below > CutShare / static_cast<double>(horizon)) {
                break;
            }
        }
        if (first + skipped >= enough) {
            break; // what is left starts where every term is negligible
        }
        std::vector<double> after;
        std::size_t afterEnd = std::numeric_limits<std::size_t>::max();
        TSum spent;
        for (std::int64_t s = first + skipped;; ++s) {
            if (!Reach(s)) {
                return std::nullopt;
            }
            if (s >= rows_) {
                // Settled: the rows from here on are all this one, and the
                // weights left add up to the block's counts less those spent.
                // Every row is at least this one, so the subtraction costs at
                // most an ulp of the sum.
                const double left = static_cast<double>(b - a + 1) - spent.Value();
                sum.Add(Row(s, e, true) * std::max(left, 0.0));
                break;
            }
            if (after.size() < afterEnd) {
                after.push_back(during.AtLeast(static_cast<std::int64_t>(after.size()) + 1));
                if (after.back() <= afterFloor) {
                    afterEnd = after.size();
                }
            }
            // sum_{n=a}^{b} P(S_n = s) = P(S_a <= s < S_{b+1}) / p, and
            // S_{b+1} = S_a + T: a sum of positive terms over S_a = k.
            TSum weight;
            const auto offset = static_cast<std::size_t>(s - first);
            const std::size_t lowest = offset >= after.size() ? offset - after.size() + 1 : 0;
            for (std::size_t k = lowest; k < start.size() && k <= offset; ++k) {
                weight.Add(start[k] * after[offset - k]);
            }
            const double row = Row(s, e, true);
            sum.Add(row * weight.Value() / p);
            spent.Add(weight.Value() / p);
            if (row * reach <= CutShare * sum.Value()) {
                enough = std::min(enough, s);
                break;
            }
            // Past S_a's likely counts, what is left of this block is at most
            // row s times P(S_{b+1} > s) / p <= P(T > s - last) / p.
            if (s > last) {
                // P(T > j) falls with j: past the ones kept, the last bounds it.
                const auto j = std::min(static_cast<std::size_t>(s - last), after.size() - 1);
                const double rest = row * after[j] / p;
                if (rest <= CutShare * sum.Value() || rest < CutFloor) {
                    break;
                }
            }
        }
    }
    return sum.Value();
}

} // namespace corvanel
