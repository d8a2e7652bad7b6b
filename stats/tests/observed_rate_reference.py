#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
"""Reference figures for observed_rate_test.cpp, independent of Boost.

Reads lines "draws hits level chance" and prints, per line, the estimate, the
Clopper-Pearson, Jeffreys and Wilson ends, the posterior mean and ends, and
P(X <= k), P(X >= k) for X ~ Binomial(draws, chance), to 16 digits. The
incomplete beta comes from its continued fraction (modified Lentz) in mpmath
at 60 digits, each quantile from a bracketed Newton iteration on it, the
Wilson ends from the quadratic's roots. Level and chance are taken as the
doubles the program holds.
"""
import sys

import mpmath as mp

mp.mp.dps = 60


def _fraction(a, b, x):
    tiny = mp.mpf(10) ** -300
    eps = mp.mpf(10) ** -(mp.mp.dps - 5)
    c, d = mp.mpf(1), 1 - (a + b) * x / (a + 1)
    d = 1 / (tiny if abs(d) < tiny else d)
    h, m = d, 1
    while True:
        for aa in (m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m)),
                   -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))):
            d = 1 + aa * d
            d = 1 / (tiny if abs(d) < tiny else d)
            c = 1 + aa / c
            c = tiny if abs(c) < tiny else c
            h *= d * c
        if abs(d * c - 1) < eps:
            return h
        m += 1


def _log_front(a, b, x):
    return mp.loggamma(a + b) - mp.loggamma(a) - mp.loggamma(b) + a * mp.log(x) + b * mp.log1p(-x)


def beta_tails(a, b, x):
    """I_x(a, b) and 1 - I_x(a, b), the smaller of the two computed directly."""
    a, b, x = mp.mpf(a), mp.mpf(b), mp.mpf(x)
    if x <= 0:
        return mp.mpf(0), mp.mpf(1)
    if x >= 1:
        return mp.mpf(1), mp.mpf(0)
    if x < (a + 1) / (a + b + 2):
        low = mp.exp(_log_front(a, b, x)) * _fraction(a, b, x) / a
        return low, 1 - low
    high = mp.exp(_log_front(b, a, 1 - x)) * _fraction(b, a, 1 - x) / b
    return 1 - high, high


def beta_quantile(a, b, tail, upper):
    """The x leaving `tail` below it (above it when upper) under Beta(a, b)."""
    a, b = mp.mpf(a), mp.mpf(b)
    lo, hi = mp.mpf(0), mp.mpf(1)
    x = a / (a + b)
    for _ in range(500):
        below, above = beta_tails(a, b, x)
        miss = (tail - above) if upper else (below - tail)  # grows with x
        if miss > 0:
            hi = x
        else:
            lo = x
        density = mp.exp(mp.loggamma(a + b) - mp.loggamma(a) - mp.loggamma(b)
                         + (a - 1) * mp.log(x) + (b - 1) * mp.log1p(-x))
        step = x - miss / density
        if abs(step - x) <= x * mp.mpf(10) ** -30:
            return step
        x = step if lo < step < hi else (lo + hi) / 2
    raise RuntimeError("no convergence")


def figures(n, k, level, chance):
    tail = (1 - level) / 2  # as the program computes it, in doubles
    z = mp.sqrt(2) * mp.erfinv(mp.mpf(level))
    ratio = mp.mpf(k) / n
    qa, qb = 1 + z * z / n, -(2 * ratio + z * z / n)
    root = (-qb + mp.sqrt(qb * qb - 4 * qa * ratio * ratio)) / (2 * qa)
    return [ratio,
            0 if k == 0 else beta_quantile(k, n - k + 1, tail, False),
            1 if k == n else beta_quantile(k + 1, n - k, tail, True),
            0 if k == 0 else beta_quantile(k + 0.5, n - k + 0.5, tail, False),
            1 if k == n else beta_quantile(k + 0.5, n - k + 0.5, tail, True),
            0 if k == 0 else ratio * ratio / (qa * root),  # the low root without cancellation
            1 if k == n else root,
            mp.mpf(k + 1) / (n + 2),
            beta_quantile(k + 1, n - k + 1, tail, False),
            beta_quantile(k + 1, n - k + 1, tail, True),
            1 if k == n else beta_tails(k + 1, n - k, chance)[1],
            1 if k == 0 else beta_tails(k, n - k + 1, chance)[0]]


for line in sys.stdin:
    draws, hits, level, chance = line.split()
    values = figures(int(draws), int(hits), float(level), float(chance))
    print(draws, hits, level, chance, " ".join(mp.nstr(mp.mpf(v), 16) for v in values))
