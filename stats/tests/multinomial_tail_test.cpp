// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/multinomial_tail.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace corvanel {
namespace {

namespace bm = boost::math;

struct TQuestion {
    std::int64_t draws;
    std::array<TCardNeed, 3> cards;
    std::uint64_t total;
};

double Pmf(double n, double p, double k) {
    return bm::pdf(bm::binomial_distribution<double>(n, p), k);
}

double AtLeast(double n, double p, double k) {
    if (k <= 0) {
        return 1;
    }
    return k > n ? 0 : bm::cdf(bm::complement(bm::binomial_distribution<double>(n, p), k - 1));
}

// The first card's counts over 16 standard deviations either side of its
// mean (or up from its need), each term evaluated on its own.
template <class TRest>
double SumOverFirstCard(const TQuestion& q, std::int64_t othersNeed, TRest rest) {
    const double n = static_cast<double>(q.draws);
    const double p = static_cast<double>(q.cards[0].Weight) / static_cast<double>(q.total);
    const double mean = n * p, spread = 16 * std::sqrt(n * p * (1 - p)) + 20;
    const std::int64_t low = std::max<std::int64_t>(q.cards[0].Need, std::llround(mean - spread));
    const std::int64_t high = std::min<std::int64_t>(
        q.draws - othersNeed, std::max<std::int64_t>(low, std::llround(mean)) + std::llround(spread));
    double sum = 0;
    for (std::int64_t i = low; i <= high; ++i) {
        sum += Pmf(n, p, static_cast<double>(i)) * rest(q.draws - i);
    }
    return sum;
}

// Two cards: the second card's tail after each count of the first.
TEST(MultinomialTail, PairIsTheSumOfConditionedTails) {
    const TQuestion cases[] = {
        {1000000, {{{3277, 33000}, {3277, 32900}, {0, 0}}}, 32768},
        {1000000, {{{3277, 33500}, {3277, 32000}, {0, 0}}}, 32768},
        {1000000, {{{10923, 333000}, {10922, 334000}, {0, 0}}}, 32768},
        {10000000, {{{331, 101000}, {331, 2}, {0, 0}}}, 32768},
        {10000000, {{{1, 1000000}, {1, 1001500}, {0, 0}}}, 10},
        {3000000, {{{16384, 1500000}, {16383, 1499000}, {0, 0}}}, 32768},
        {INT32_MAX, {{{1, 3}, {1, 4}, {0, 0}}}, INT32_MAX},
    };
    for (const TQuestion& q : cases) {
        const double r = static_cast<double>(q.cards[1].Weight) / static_cast<double>(q.total - q.cards[0].Weight);
        const double expected = SumOverFirstCard(q, q.cards[1].Need, [&](std::int64_t left) {
            return AtLeast(static_cast<double>(left), r, static_cast<double>(q.cards[1].Need));
        });
        const double actual = MultinomialTail(q.draws, std::span(q.cards).first(2), q.total);
        EXPECT_NEAR(actual, expected, 1e-9 * expected)
            << q.draws << " draws, needs " << q.cards[0].Need << ", " << q.cards[1].Need;
    }
}

// Three cards: the pair of the other two after each count of the first.
TEST(MultinomialTail, TripleIsTheSumOfConditionedPairs) {
    const TQuestion cases[] = {
        {200000, {{{3277, 20000}, {3277, 20100}, {3277, 19900}}}, 32768},
        {200000, {{{3277, 20600}, {3277, 19500}, {3277, 2}}}, 32768},
        {200000, {{{10923, 66000}, {10922, 66600}, {10922, 66700}}}, 32768},
        {100000, {{{1, 10000}, {1, 10200}, {1, 9900}}}, 10},
        {INT32_MAX, {{{1, 5}, {1, 5}, {1, 20}}}, INT32_MAX}, // about one of each
    };
    for (const TQuestion& q : cases) {
        const std::uint64_t restTotal = q.total - q.cards[0].Weight;
        const std::array<TCardNeed, 2> others{q.cards[1], q.cards[2]};
        const double expected = SumOverFirstCard(q, q.cards[1].Need + q.cards[2].Need, [&](std::int64_t left) {
            return MultinomialTail(left, others, restTotal);
        });
        const double actual = MultinomialTail(q.draws, q.cards, q.total);
        EXPECT_NEAR(actual, expected, 1e-9 * expected)
            << q.draws << " draws, needs " << q.cards[0].Need << ", " << q.cards[1].Need << ", " << q.cards[2].Need;
    }
}

using TBig = boost::multiprecision::cpp_bin_float_50;

// Bin(n, p)(k) to 50 digits.
TBig BigPmf(std::int64_t n, std::int64_t k, const TBig& p) {
    const TBig q = 1 - p;
    const TBig logPmf = boost::math::lgamma(TBig(n + 1)) - boost::math::lgamma(TBig(k + 1)) -
        boost::math::lgamma(TBig(n - k + 1)) + k * log(p) + (n - k) * log(q);
    return exp(logPmf);
}

// Terms below this share of the sum so far no longer change 50 digits.
const TBig Negligible("1e-55");

// P(Bin(n, p) >= need), summed term by term from whichever side is shorter.
TBig BigAtLeast(std::int64_t n, const TBig& p, std::int64_t need) {
    if (need <= 0) {
        return 1;
    }
    if (need > n) {
        return 0;
    }
    const TBig ratio = p / (1 - p);
    TBig sum = 0;
    if (TBig(need) > n * p) {
        // Above the mean: the terms fall from `need` upward.
        TBig term = BigPmf(n, need, p);
        for (std::int64_t k = need; k <= n && term > Negligible * sum; ++k) {
            sum += term;
            term *= TBig(n - k) / (k + 1) * ratio;
        }
        return sum;
    }
    // At or below it: one less the lower tail, whose terms fall from need - 1 downward.
    TBig term = BigPmf(n, need - 1, p);
    for (std::int64_t k = need - 1; k >= 0 && term > Negligible * sum; --k) {
        sum += term;
        term *= TBig(k) / (n - k + 1) / ratio;
    }
    return 1 - sum;
}

// The same question as MultinomialTail, conditioned on the first card's count
// and summed term by term, with no cut but where terms stop mattering.
TBig BigTail(std::int64_t draws, std::vector<TCardNeed> cards, std::uint64_t totalWeight) {
    std::erase_if(cards, [](const TCardNeed& card) { return card.Need <= 0; });
    if (cards.empty()) {
        return 1;
    }
    const TBig p = TBig(cards[0].Weight) / totalWeight;
    if (cards.size() == 1) {
        return BigAtLeast(draws, p, cards[0].Need);
    }
    const std::vector<TCardNeed> rest(cards.begin() + 1, cards.end());
    std::int64_t restNeed = 0;
    for (const TCardNeed& card : rest) {
        restNeed += card.Need;
    }
    // Start 40 standard deviations under the mean at the most: what lies
    // below is under e^-800 of the largest term.
    const double mean = static_cast<double>(draws) * static_cast<double>(p);
    const double spread = 40 * std::sqrt(mean) + 40;
    const auto low = std::max<std::int64_t>(cards[0].Need, std::llround(mean - spread));
    TBig sum = 0;
    TBig pmf = BigPmf(draws, low, p);
    const TBig ratio = p / (1 - p);
    for (std::int64_t i = low; i <= draws - restNeed; ++i) {
        if (static_cast<double>(i) > mean && pmf <= Negligible * sum) {
            break; // the later terms are smaller still, and G <= 1
        }
        sum += pmf * BigTail(draws - i, rest, totalWeight - cards[0].Weight);
        pmf *= TBig(draws - i) / (i + 1) * ratio;
    }
    return sum;
}

// Points where the double sums have the least room: 2^31 - 1 draws, answers
// near the bottom of the double range, needs that leave one draw spare, and
// shares of one in 2^31. The reference sums every term that matters in 50
// digits, with no window and no recurrence anchored in doubles.
TEST(MultinomialTail, HardPointsAgainstFiftyDigits) {
    struct TCase {
        std::int64_t draws;
        std::vector<TCardNeed> cards;
        std::uint64_t total;
    };
    const TCase cases[] = {
        {INT32_MAX, {{331, 21'831'000}}, 32768},                  // 30 deviations above the mean
        {1000, {{331, 270}}, 32768},                              // about 1e-272
        {3000, {{3277, 432}, {3277, 432}}, 32768},                // both 8 deviations high
        {INT32_MAX, {{1, 3}, {1, 4}}, INT32_MAX},                 // one in 2^31 each
        {300, {{10923, 100}, {10922, 100}, {10922, 99}}, 32768},  // one draw to spare
        {600, {{10923, 210}, {10922, 190}, {10922, 190}}, 32768}, // ten to spare
        // A rare card needed beyond its mean beside two likely ones: summed
        // over the rare card, the others taken from their shortfalls.
        {400, {{80, 4}, {3000, 25}, {3000, 25}}, 32768},
        {300, {{1, 2}, {16384, 1}, {16383, 1}}, 32768},
        // Each card short about one time in seven, all three together never:
        // the miss from its parts, the last cut away under its tolerance.
        {120, {{10923, 35}, {10922, 35}, {10922, 35}}, 32768},
        // Two cards at their means beside one that all but surely meets its
        // need (a shortfall near 1e-58): the answer is the pair's.
        {200, {{4096, 25}, {4096, 25}, {16384, 2}}, 32768},
        // A share just under 1 that a double cannot hold: its complement,
        // not the share, carries the count's power.
        {10'000'000, {{10923, 9'999'085}}, 10924},
        {10'000'000, {{10923, 9'999'000}, {1, 10}}, 10925},
    };
    for (const TCase& c : cases) {
        const TBig expected = BigTail(c.draws, c.cards, c.total);
        const double actual = MultinomialTail(c.draws, c.cards, c.total);
        const TBig error = abs((TBig(actual) - expected) / expected);
        EXPECT_LT(error.convert_to<double>(), 1e-11) << c.draws << " draws, " << c.cards.size() << " cards: " << actual
                                                     << " against " << expected.str(20, std::ios::scientific);
    }
}

TEST(MultinomialTail, RefusesWhatItCannotMean) {
    const std::array<TCardNeed, 4> four{{{1, 1}, {1, 1}, {1, 1}, {1, 1}}};
    EXPECT_THROW(MultinomialTail(10, four, 8), std::invalid_argument);
    const std::array<TCardNeed, 2> heavy{{{5, 1}, {4, 1}}};
    EXPECT_THROW(MultinomialTail(10, heavy, 8), std::invalid_argument);
    EXPECT_THROW(MultinomialTail(10, std::span(heavy).first(0), 0), std::invalid_argument);
    // Weights whose sum wraps around to within the total.
    const std::array<TCardNeed, 2> wrapping{{{UINT64_MAX, 1}, {2, 1}}};
    EXPECT_THROW(MultinomialTail(10, wrapping, 1), std::invalid_argument);
    EXPECT_THROW(MultinomialMiss(10, wrapping, 1), std::invalid_argument);
}

} // namespace
} // namespace corvanel
