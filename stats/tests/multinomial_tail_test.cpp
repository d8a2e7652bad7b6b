// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/multinomial_tail.h"

#include <boost/math/distributions/binomial.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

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
        const double r = static_cast<double>(q.cards[1].Weight) /
                         static_cast<double>(q.total - q.cards[0].Weight);
        const double expected = SumOverFirstCard(q, q.cards[1].Need, [&](std::int64_t left) {
            return AtLeast(static_cast<double>(left), r, static_cast<double>(q.cards[1].Need));
        });
        const double actual = MultinomialTail(q.draws, std::span(q.cards).first(2), q.total);
        EXPECT_NEAR(actual, expected, 1e-9 * expected) << q.draws << " draws, needs "
            << q.cards[0].Need << ", " << q.cards[1].Need;
    }
}

// Three cards: the pair of the other two after each count of the first.
TEST(MultinomialTail, TripleIsTheSumOfConditionedPairs) {
    const TQuestion cases[] = {
        {200000, {{{3277, 20000}, {3277, 20100}, {3277, 19900}}}, 32768},
        {200000, {{{3277, 20600}, {3277, 19500}, {3277, 2}}}, 32768},
        {200000, {{{10923, 66000}, {10922, 66600}, {10922, 66700}}}, 32768},
        {100000, {{{1, 10000}, {1, 10200}, {1, 9900}}}, 10},
        {INT32_MAX, {{{1, 5}, {1, 5}, {1, 20}}}, INT32_MAX},  // about one of each
    };
    for (const TQuestion& q : cases) {
        const std::uint64_t restTotal = q.total - q.cards[0].Weight;
        const std::array<TCardNeed, 2> others{q.cards[1], q.cards[2]};
        const double expected =
            SumOverFirstCard(q, q.cards[1].Need + q.cards[2].Need, [&](std::int64_t left) {
                return MultinomialTail(left, others, restTotal);
            });
        const double actual = MultinomialTail(q.draws, q.cards, q.total);
        EXPECT_NEAR(actual, expected, 1e-9 * expected) << q.draws << " draws, needs "
            << q.cards[0].Need << ", " << q.cards[1].Need << ", " << q.cards[2].Need;
    }
}

TEST(MultinomialTail, RefusesWhatItCannotMean) {
    const std::array<TCardNeed, 4> four{{{1, 1}, {1, 1}, {1, 1}, {1, 1}}};
    EXPECT_THROW(MultinomialTail(10, four, 8), std::invalid_argument);
    const std::array<TCardNeed, 2> heavy{{{5, 1}, {4, 1}}};
    EXPECT_THROW(MultinomialTail(10, heavy, 8), std::invalid_argument);
    EXPECT_THROW(MultinomialTail(10, std::span(heavy).first(0), 0), std::invalid_argument);
}

} // namespace
} // namespace corvanel
