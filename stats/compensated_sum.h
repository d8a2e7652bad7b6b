// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once
// Internal to stats.

#include <cmath>

namespace corvanel {

// A running sum of many positive terms; the compensation keeps a window of a
// million terms as exact as one addition.
class TSum {
public:
    explicit TSum(double start = 0) : sum_(start) {}

    void Add(double term) {
        const double next = sum_ + term;
        carry_ += std::abs(sum_) >= std::abs(term) ? (sum_ - next) + term : (term - next) + sum_;
        sum_ = next;
    }

    double Value() const { return sum_ + carry_; }

private:
    double sum_ = 0, carry_ = 0;
};

} // namespace corvanel
