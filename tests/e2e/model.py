# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
"""An independent model of the program's output, for the end-to-end test."""
from decimal import Decimal

MULTIPLIER = 22695477
MASK = 0xFFFFFFFF


class Generator:
    def __init__(self, seed):
        self.state = (seed * MULTIPLIER + 1) & MASK

    def next(self):
        self.state = (self.state * MULTIPLIER + 1) & MASK
        return (self.state >> 16) & 0x7FFF


def trial(generator, pool, draws):
    counts = [0, 0, 0]
    for _ in range(max(draws, 0)):
        index = ((pool & MASK) * generator.next() & MASK) // 32767
        if index <= 2:
            counts[index] += 1
    return counts


def is_hit(needs, counts):
    return all(need <= count for need, count in zip(needs, counts))


def trial_line(hit, counts):
    a, b, c = counts
    return f"{'当たり' if hit else 'はずれ'}:A={a}, B={b},C={c}"


def ratio_text(value, separator="."):
    if value == 0:
        return "0"
    digits, exponent = format(Decimal(value), ".17e").split("e")
    digits = digits.replace(".", "")
    exponent = int(exponent) + 1
    shown = int(digits[:15]) + (1 if digits[15] >= "5" else 0)
    shown = str(shown)
    if len(shown) > 15:
        shown, exponent = "1", exponent + 1
    shown = shown.rstrip("0")
    if exponent > 15 or exponent < -3:
        text = shown[0] + (separator + shown[1:] if len(shown) > 1 else "")
        return f"{text}E{exponent - 1}"
    if exponent <= 0:
        return "0" + separator + "0" * -exponent + shown
    whole = shown[:exponent].ljust(exponent, "0")
    rest = shown[exponent:]
    return whole + (separator + rest if rest else "")


def summary_line(trials, hits, separator="."):
    return f"総カウント={trials}, 当たり={hits}, 割合={ratio_text(hits / trials, separator)}"


def run_lines(seed, pool, draws, needs, count):
    """The first `count` log lines of a run started with `seed`, and its summary."""
    generator = Generator(seed)
    lines, hits = [], 0
    for _ in range(count):
        counts = trial(generator, pool, draws)
        hit = is_hit(needs, counts)
        hits += hit
        lines.append(trial_line(hit, counts))
    return lines, summary_line(count, hits) if count else ""


if __name__ == "__main__":
    assert ratio_text(2 / 3) == "0.666666666666667"
    assert ratio_text(1 / 30000) == "3.33333333333333E-5"
    assert ratio_text(0.00005) == "5E-5"
    assert ratio_text(4819707 / 8619938) == "0.55913476407835"
    g = Generator(0)
    assert [g.next() for _ in range(5)] == [346, 130, 10982, 1090, 11656]
    print("model ok")
