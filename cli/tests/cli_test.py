# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
"""corvanel-cli as a user runs it, against the independent model of the window's output."""
import decimal
import errno
import hashlib
import json
import math
import os
import pty
import re
import resource
import signal
import subprocess
import sys
import time
import tty
import unittest

import model

PROGRAM = sys.argv.pop(1)
DEFAULTS = {"total": 99, "nums": 250, "count_a": 2, "count_b": 2, "count_c": 0}


def run(*args, env=None):
    return subprocess.run([PROGRAM, *map(str, args)], capture_output=True, text=True, env=env, timeout=120)


def figure_text(text):
    """A figure's power of ten as the program writes it: 1e-300, never 1E-300, 1e-05 or 1e+20."""
    mantissa, e, exponent = text.replace("E", "e").partition("e")
    return mantissa + (f"e{int(exponent)}" if e else "")


def shortest_text(value):
    """std::to_chars's shortest digits, fixed unless scientific is shorter, with a figure's exponent."""
    _, digit_tuple, exponent = decimal.Decimal(repr(value)).normalize().as_tuple()
    digits = "".join(map(str, digit_tuple))
    point = len(digits) + exponent
    if exponent >= 0:
        fixed = digits + "0" * exponent
    elif point > 0:
        fixed = digits[:point] + "." + digits[point:]
    else:
        fixed = "0." + "0" * -point + digits
    scientific_exponent = point - 1
    mantissa = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
    # to_chars pads the exponent to two digits and signs it when it weighs the two forms.
    if len(mantissa) + 2 + max(2, len(str(abs(scientific_exponent)))) < len(fixed):
        return f"{mantissa}e{scientific_exponent}"
    return fixed


def probability_text(value):
    """Ten significant digits, more where ten would make a value under 1 read as 1."""
    for digits in range(10, 18):
        text = figure_text(model.ratio_text(float(f"{value:.{digits - 1}e}")) if digits <= 15 else repr(value))
        if text != "1" or value >= 1:
            break
    return text


def interval_texts(low, high):
    """The interval's ends to two digits of its width, rounded outward."""
    decimals = min(max(2 - math.floor(math.log10(high - low)), 1), 17)
    step = decimal.Decimal(10) ** -decimals
    return (str(decimal.Decimal(low).quantize(step, rounding=decimal.ROUND_FLOOR)),
            str(decimal.Decimal(high).quantize(step, rounding=decimal.ROUND_CEILING)))


def expected_text(seed, trials, log, total=99, nums=250, count_a=2, count_b=2, count_c=0):
    lines, summary = model.run_lines(seed, total, nums, (count_a, count_b, count_c), trials)
    return "".join(line + "\n" for line in lines) * log + summary + "\n"


class SameAsTheWindow(unittest.TestCase):
    def test_lines_and_summary_match_the_model(self):
        cases = [
            (1765874123, 300, {}),
            (0, 200, {"total": 2, "nums": 40, "count_a": 15, "count_b": 15}),
            (4294967295, 3000, {"total": -1, "nums": 1, "count_a": 1, "count_b": 0}),
            (77, 100, {"total": 131076, "nums": 33, "count_a": 0, "count_b": 0, "count_c": 0}),
            (5, 50, {"total": -2147483648, "nums": 500, "count_a": 1, "count_b": 0}),
            (9, 20, {"nums": -3}),
        ]
        for seed, trials, fields in cases:
            with self.subTest(seed=seed, fields=fields):
                args = [f"--{name.replace('_', '-')}={value}" for name, value in fields.items()]
                for log in (True, False):
                    result = run("--seed", seed, "--trials", trials, *args, *(["--log"] if log else []))
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stdout, expected_text(seed, trials, log, **fields))
                    self.assertEqual(result.stderr, "")

    def test_json_gives_the_values_used_and_the_counts(self):
        result = run("--seed", "$10", "--trials", 400, "--json", "--count-c", 1)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.count("\n"), 1)
        values = json.loads(result.stdout)
        lines, _ = model.run_lines(16, 99, 250, (2, 2, 1), 400)
        hits = sum(line.startswith("当たり") for line in lines)
        self.assertEqual(values, {"seed": 16, "total": 99, "nums": 250, "count_a": 2, "count_b": 2, "count_c": 1,
                                  "trials": 400, "hits": hits, "ratio": hits / 400})

    def test_default_seed_is_reported_and_repeats_the_run(self):
        first = run("--trials", 30, "--log")
        self.assertEqual(first.returncode, 0)
        note = first.stderr.strip()
        self.assertRegex(note, r"^corvanel-cli: seed \d+$")
        seed = int(note.rsplit(" ", 1)[1])
        self.assertEqual(first.stdout, expected_text(seed, 30, True))
        # Quiet drops only the progress line: the seed stays, so the run can be repeated.
        self.assertRegex(run("--trials", 30, "--quiet").stderr, r"^corvanel-cli: seed \d+\n$")
        self.assertEqual(run("--trials", 30, "--quiet", "--seed", 5).stderr, "")


class Exact(unittest.TestCase):
    def test_exact_figures_as_lines_and_as_json(self):
        cases = [
            (["--nums", 0, "--count-a", 0, "--count-b", 0], 1.0, 1.0),
            (["--total", 0], 0.0, None),
            (["--count-c", 1], None, None),  # values from the stats library; checked for consistency only
        ]
        for args, exact, ideal in cases:
            with self.subTest(args=args):
                text = run("--seed", 8, "--trials", 5000, "--exact", *args)
                values = json.loads(run("--seed", 8, "--trials", 5000, "--exact", "--json", *args).stdout)
                self.assertEqual(text.returncode, 0, text.stderr)
                lines = text.stdout.split("\n")
                self.assertEqual(len(lines), 7)
                self.assertTrue(lines[0].startswith("総カウント=5000, "))
                # Ten significant digits in the text, as far as the calculation is good (1e-9 relative);
                # JSON keeps the whole double.
                self.assertEqual(lines[1], "exact: " + figure_text(model.ratio_text(float(f"{values['exact']:.9e}"))))
                ideal_text = ("none" if values["ideal"] is None
                              else figure_text(model.ratio_text(float(f"{values['ideal']:.9e}"))))
                self.assertEqual(lines[2], "ideal: " + ideal_text)
                low, high = interval_texts(values["interval_low"], values["interval_high"])
                self.assertEqual(lines[3], f"95% interval: {low} to {high}")
                self.assertEqual(lines[4], f"distinct trials: {values['distinct_trials']}")
                self.assertEqual(lines[5], f"run's limit: {values['cycle_limit_hits']}/{values['cycle_limit_trials']} = "
                                 + figure_text(model.ratio_text(values["cycle_limit"])))
                self.assertLessEqual(values["interval_low"], values["ratio"])
                self.assertLessEqual(values["ratio"], values["interval_high"])
                if exact is not None:
                    self.assertEqual(values["exact"], exact)
                    self.assertEqual(values["ideal"], ideal)
                else:
                    self.assertGreater(len(repr(values["exact"])), 14)  # a case where the digits are cut


    def test_the_target_line_shows_the_target_as_asked(self):
        result = run("--target", "0.9999999999999999", "--lang", "en")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.split("\n")[0], "target: 0.9999999999999999")

    def test_a_large_expected_draw_count_keeps_its_whole_part(self):
        args = ["--total", 2, "--count-a", 1, "--count-b", 1, "--count-c", 20000001, "--target", 0.5]
        expected = json.loads(run(*args, "--json").stdout)["expected_draws"]
        self.assertGreater(expected, 1e11)
        self.assertEqual(run(*args, "--lang", "en").stdout.split("\n")[-2], f"average draws until met: {expected:.0f}")

    def test_a_probability_under_1_never_reads_as_1(self):
        cases = [
            # a miss rarer than any double
            (["--nums", 2147483647], "exact: 1 - under 5e-324", "ideal: 1 - under 5e-324"),
            # 1 - P(fewer than 2 A or 2 B), below
            (["--nums", 6000], "exact: 1 - 4.36e-25", "ideal: 1 - 4.37e-25"),
            (["--nums", 0, "--count-a", 0, "--count-b", 0], "exact: 1", "ideal: 1"),  # certain
        ]
        for args, exact_line, ideal_line in cases:
            with self.subTest(args=args):
                result = run("--seed", 1, "--trials", 3, "--exact", "--lang", "en", *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.split("\n")[1:3], [exact_line, ideal_line])
        # Pool 99: A and B each come with 331 of the 32768 generator values, the rest with the others;
        # ideally with 1/99 each.
        n = 6000
        for p, miss in [(331 / 32768, "4.36e-25"), (1 / 99, "4.37e-25")]:
            one_short = (1 - p) ** n + n * p * (1 - p) ** (n - 1)  # fewer than 2 of one card
            both_short = sum(math.comb(n, a) * math.comb(n - a, b) * p ** (a + b) * (1 - 2 * p) ** (n - a - b)
                             for a in range(2) for b in range(2))
            self.assertEqual(f"{2 * one_short - both_short:.2e}", miss)

    def test_distinct_trials_and_the_runs_limit(self):
        # 4096 = 2^12 draws a trial: 2^31 / 2^12 = 524288 distinct trials, after which the run repeats them.
        args = ["--seed", 3, "--nums", 4096, "--count-a", 41, "--count-b", 41, "--count-c", 41, "--exact", "--json"]
        short = json.loads(run(*args, "--trials", 300).stdout)
        self.assertEqual(short["distinct_trials"], 300)
        self.assertEqual(short["cycle_limit_trials"], 524288)
        self.assertEqual(short["cycle_limit"], short["cycle_limit_hits"] / 524288)
        self.assertLess(abs(short["cycle_limit"] - short["exact"]), 0.01)
        # The same seed gives the same limit, however long the run; past its repeat point the interval is that of
        # the distinct trials, whose hits are the limit's.
        long = json.loads(run(*args, "--trials", 2 * 524288 + 5).stdout)
        self.assertEqual(long["distinct_trials"], 524288)
        self.assertEqual([long[key] for key in ("cycle_limit", "cycle_limit_hits")],
                         [short[key] for key in ("cycle_limit", "cycle_limit_hits")])
        first_five = json.loads(run(*args, "--trials", 5).stdout)["hits"]
        self.assertEqual(long["hits"], 2 * long["cycle_limit_hits"] + first_five)
        same = json.loads(run("--seed", 3, "--nums", 4096, "--count-a", 41, "--count-b", 41, "--count-c", 41, "--exact",
                              "--json", "--trials", 524288).stdout)
        self.assertEqual(same["hits"], long["cycle_limit_hits"])
        self.assertEqual((long["interval_low"], long["interval_high"]), (same["interval_low"], same["interval_high"]))
        self.assertLessEqual(long["interval_low"], long["exact"])
        self.assertLessEqual(long["exact"], long["interval_high"])


class Plan(unittest.TestCase):
    KEYS = ["total", "count_a", "count_b", "count_c", "target", "draws", "probability", "probability_before",
            "expected_draws"]

    @staticmethod
    def ten_digits(value):
        return figure_text(model.ratio_text(float(f"{value:.9e}")))

    def test_target_for_the_initial_fields(self):
        result = run("--count-a", 2, "--count-b", 2, "--target", "0.9")
        values = json.loads(run("--count-a", 2, "--count-b", 2, "--target", "0.9", "--json").stdout)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        self.assertEqual(list(values), self.KEYS)
        self.assertEqual([values[key] for key in self.KEYS[:6]], [99, 2, 2, 0, 0.9, 465])
        self.assertGreaterEqual(values["probability"], 0.9)
        self.assertLess(values["probability_before"], 0.9)
        self.assertAlmostEqual(values["expected_draws"], 272.2, delta=0.05)
        self.assertEqual(result.stdout, "目標の確率: 0.9\n"
                                        "必要な引く回数: 465 回\n"
                                        f"465 回での確率: {self.ten_digits(values['probability'])}\n"
                                        f"464 回での確率: {self.ten_digits(values['probability_before'])}\n"
                                        f"揃うまでの平均の回数: {self.ten_digits(values['expected_draws'])} 回\n")

    def test_needs_that_no_draw_count_meets_are_said_with_their_reason(self):
        cases = [
            # A pool of one card has no C: no draw count ever meets the needs.
            (["--total", 1, "--count-c", 1, "--target", "0.9"], "カードC", False),
            # Met on average after about 3e9 draws, past the largest count.
            (["--total", 10, "--count-a", 300000000, "--target", "0.5"], "2147483647 回", True),
        ]
        for args, reason, expected in cases:
            with self.subTest(args=args):
                text = run(*args)
                values = json.loads(run(*args, "--json").stdout)
                self.assertEqual(text.returncode, 0, text.stderr)
                self.assertEqual((values["draws"], values["probability"], values["probability_before"]),
                                 (None, None, None))
                self.assertEqual(values["expected_draws"] is not None, expected)
                lines = text.stdout.split("\n")
                self.assertTrue(lines[1].startswith("必要な引く回数: なし ("), lines[1])
                self.assertIn(reason, lines[1])
                self.assertNotRegex(text.stdout.lower(), "inf|nan")

    def test_nothing_needed_takes_no_draws(self):
        values = json.loads(run("--count-a", 0, "--count-b", 0, "--target", "1", "--json").stdout)
        self.assertEqual((values["draws"], values["probability"], values["probability_before"],
                          values["expected_draws"]), (0, 1, None, 0))

    def test_curve(self):
        cases = [
            ([], True),
            (["--total", 1, "--count-c", 1], True),  # no draw count meets the needs: up to the largest
            (["--total", 0, "--count-a", 1, "--count-b", 0], False),  # no pool, so no ideal
            (["--count-a", 0, "--count-b", 0], True),  # met before the first draw
        ]
        for args, ideal in cases:
            with self.subTest(args=args):
                result = run("--curve", *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.endswith("\n"))
                header, *rows = result.stdout[:-1].split("\n")
                self.assertEqual(header, "draws,exact,ideal")
                self.assertLessEqual(len(rows), 1001)
                rows = [row.split(",") for row in rows]
                draws = [int(row[0]) for row in rows]
                last = json.loads(run(*args, "--target", "0.999", "--json").stdout)["draws"]
                self.assertEqual(draws[0], 0)
                # A curve has two ends even when nothing is needed.
                self.assertEqual(draws[-1], 2147483647 if last is None else max(last, 1))
                self.assertEqual(draws, sorted(set(draws)))
                for row in rows:
                    self.assertTrue(0 <= float(row[1]) <= 1)
                    self.assertEqual(row[2] != "", ideal)
                    self.assertEqual(row[1], shortest_text(float(row[1])))  # shortest round-trip, no locale

    def test_default_curve_reaches_the_0_999_point(self):
        rows = run("--curve").stdout.split("\n")[1:-1]
        self.assertEqual(len(rows), 987)  # every count from 0 to 986
        self.assertGreaterEqual(float(rows[-1].split(",")[1]), 0.999)
        self.assertLess(float(rows[-2].split(",")[1]), 0.999)


class Languages(unittest.TestCase):
    """--lang: the lines, the other lines and the messages in one language; JSON the same in both."""

    ENGLISH = {"当たり:": "Hit:", "はずれ:": "Miss:", "総カウント=": "Trials=", ", 当たり=": ", Hits=", ", 割合=": ", Ratio="}

    def english(self, text):
        for japanese, english in self.ENGLISH.items():
            text = text.replace(japanese, english)
        return text

    def test_english_and_japanese(self):
        expected = expected_text(77, 200, True, total=7)
        values = json.loads(run("--seed", 77, "--trials", 200, "--total", 7, "--exact", "--json").stdout)
        # The exact answers to the ten digits they are good for, the interval and the limit in full.
        figures = [probability_text(values[name]) for name in ("exact", "ideal")]
        figures += interval_texts(values["interval_low"], values["interval_high"])
        figures += [figure_text(model.ratio_text(values["cycle_limit"]))]
        limit = f"{values['cycle_limit_hits']}/{values['cycle_limit_trials']} = {figures[4]}"
        target = run("--target", "0.9", "--json")
        cases = [
            ("en", self.english(expected),
             f"exact: {figures[0]}\nideal: {figures[1]}\n95% interval: {figures[2]} to {figures[3]}\n"
             f"distinct trials: {values['distinct_trials']}\nrun's limit: {limit}\n",
             r"^corvanel-cli: seed \d+\n$", "corvanel-cli: --total: 'x' is not a 32-bit integer; see --help\n",
             "target: 0.9\ndraws needed: 465\n"),
            ("ja", expected,
             f"厳密な確率: {figures[0]}\n理想の確率 (1/N): {figures[1]}\n95%信頼区間: {figures[2]} 〜 {figures[3]}\n"
             f"異なる試行の数: {values['distinct_trials']}\n実行の極限: {limit}\n",
             r"^corvanel-cli: 乱数の種 \d+\n$", "corvanel-cli: --total: 'x' は 32 ビットの整数ではありません (--help を参照)\n",
             "目標の確率: 0.9\n必要な引く回数: 465 回\n"),
        ]
        for lang, lines, exact_lines, seed_note, error, target_start in cases:
            with self.subTest(lang=lang):
                result = run("--lang", lang, "--seed", 77, "--trials", 200, "--total", 7, "--log", "--exact")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, lines + exact_lines)
                self.assertRegex(run("--lang", lang, "--trials", 1).stderr, seed_note)
                rejected = run("--lang", lang, "--total", "x")
                self.assertEqual((rejected.returncode, rejected.stderr), (2, error))
                self.assertTrue(run("--lang", lang, "--target", "0.9").stdout.startswith(target_start))
                as_json = run("--lang", lang, "--seed", 77, "--trials", 200, "--total", 7, "--exact", "--json")
                self.assertEqual(json.loads(as_json.stdout), values)
                self.assertEqual(run("--lang", lang, "--target", "0.9", "--json").stdout, target.stdout)
        # English lines are the Japanese ones with the words swapped, nothing else.
        self.assertNotEqual(self.english(expected), expected)


class SameOnEveryPath(unittest.TestCase):
    def test_every_thread_count_and_engine_path(self):
        # Several blocks of side-by-side trials, and trials that run one at a time.
        models = (["--trials", 20011, "--nums", 600, "--rate-a", "0.75%", "--rate-b", "0.000001", "--exchange", 200],
                  ["--trials", 20011, "--nums", 40, "--deck", "--total", 40000, "--copies-a", 3000])
        for args in (["--trials", 100003], ["--trials", 301, "--nums", 5003, "--total", 3, "--count-a", 1600],
                     *models):
            outputs = {}
            for engine in ("avx512", "avx2", "baseline", "reference"):
                for threads in (1, 2, 3, 8):
                    env = dict(os.environ, CORVANEL_ENGINE=engine)
                    result = run("--seed", 31337, "--log", "--threads", threads, *args, env=env)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    outputs[(engine, threads)] = hashlib.sha256(result.stdout.encode()).hexdigest()
            self.assertEqual(len(set(outputs.values())), 1, outputs)


class Limits(unittest.TestCase):
    def test_rejected_options_exit_2_with_nothing_on_standard_output(self):
        for args in (["--trials", 2147483648], ["--trials", 0], ["--total", "1.5"], ["--seed", "x"],
                     ["--bogus"], ["--nums"], ["--log", "--json"], ["--target", "0"], ["--target", "1.5"],
                     ["--target", "-0.1"], ["--target", "nan"], ["--target", "abc"], ["--target", ""],
                     ["--target", "0x1"], ["--target", "0.9", "--trials", 5], ["--curve", "--exact"]):
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.count("\n"), 1)
                self.assertIn(str(args[0]), result.stderr)


class Terminal(unittest.TestCase):
    def test_the_progress_line_never_lands_inside_the_log(self):
        # Over a second on the slowest path, so the progress line is due, and output enough for several flushes.
        args = ["--seed", "7", "--nums", "100000", "--trials", "6000", "--log", "--threads", "1"]
        expected = run(*args).stdout.encode()
        controller, terminal = pty.openpty()
        tty.setraw(terminal)  # no newline translation: the bytes as written
        process = subprocess.Popen([PROGRAM, *args], stdout=terminal, stderr=terminal,
                                   env=dict(os.environ, CORVANEL_ENGINE="reference"))
        os.close(terminal)
        output = b""
        while True:
            try:
                chunk = os.read(controller, 1 << 16)
            except OSError:  # EIO: the program has closed the terminal
                break
            if not chunk:
                break
            output += chunk
        os.close(controller)
        self.assertEqual(process.wait(timeout=60), 0)
        self.assertEqual(output, expected)


class StoppedBeforeTheFirstTrial(unittest.TestCase):
    def test_text_and_json_say_no_trial_was_made(self):
        # One trial of 2^31 - 1 draws: the stop lands long before it ends.
        long_trial = ["--nums", "2147483647", "--trials", "1", "--threads", "1", "--quiet"]
        for output in ("text", "json"):
            with self.subTest(output=output):
                process = subprocess.Popen([PROGRAM, *long_trial, *(["--json"] if output == "json" else [])],
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                process.stderr.readline()  # the seed note: the run has begun
                process.send_signal(signal.SIGINT)
                out, errors = process.communicate(timeout=120)
                self.assertEqual(process.returncode, 130, errors)
                if output == "text":
                    self.assertEqual(out, "stopped before the first trial\n")
                else:
                    values = json.loads(out)
                    self.assertEqual((values["trials"], values["hits"], values["ratio"]), (0, 0, None))


class WriteErrors(unittest.TestCase):
    def test_the_common_reasons_in_japanese(self):
        cases = [
            ("/dev/full", None, "デバイスに空きがありません"),
            (None, lambda: os.close(1), "ファイル記述子が不正です (出力が閉じられています)"),
        ]
        for path, preexec, reason in cases:
            with self.subTest(reason=reason):
                target = open(path, "wb") if path else None
                try:
                    result = subprocess.run([PROGRAM, "--seed", "1", "--trials", "5", "--lang", "ja"], stdout=target,
                                            stderr=subprocess.PIPE, timeout=60, preexec_fn=preexec)
                finally:
                    if target:
                        target.close()
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(), f"corvanel-cli: 出力を書き込めませんでした: {reason}\n")

    def test_a_write_error_ends_the_program_at_once_with_its_reason(self):
        def full(command):
            with open("/dev/full", "wb") as target:
                return subprocess.run(command, stdout=target, stderr=subprocess.PIPE, timeout=60)

        def closed(command):
            return subprocess.run(command, stderr=subprocess.PIPE, timeout=60, preexec_fn=lambda: os.close(1))

        def broken_pipe(command):
            reader, writer = os.pipe()
            os.close(reader)  # before the program starts: its first write fails
            try:
                return subprocess.run(command, stdout=writer, stderr=subprocess.PIPE, timeout=60, restore_signals=False,
                                      preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
            finally:
                os.close(writer)

        # Trials enough to run for minutes once a write error is not noticed.
        endless = ["--seed", "1", "--trials", "2147483647", "--log", "--quiet"]
        cases = [
            (endless, full, errno.ENOSPC),
            (endless, broken_pipe, errno.EPIPE),
            (endless, closed, errno.EBADF),
            (["--seed", "1", "--trials", "10", "--json"], full, errno.ENOSPC),
            (["--help"], full, errno.ENOSPC),
            (["--version"], full, errno.ENOSPC),
            (["--help"], closed, errno.EBADF),
            (["--version"], broken_pipe, errno.EPIPE),
            (["--target", "0.9"], full, errno.ENOSPC),
            (["--curve"], broken_pipe, errno.EPIPE),
            (["--observed-draws", "5", "--observed-hits", "1"], full, errno.ENOSPC),
        ]
        for args, target, error in cases:
            with self.subTest(args=args[-1], target=target.__name__):
                result = target([PROGRAM, *args])
                self.assertEqual(result.returncode, 1, result.stderr)
                message = result.stderr.decode()
                self.assertEqual(message.count("\n"), 1, message)
                self.assertTrue(message.startswith("corvanel-cli: "), message)
                self.assertIn(os.strerror(error), message)


class ObservedDraws(unittest.TestCase):
    KEYS = ["draws", "hits", "level", "estimate", "clopper_pearson_low", "clopper_pearson_high", "jeffreys_low",
            "jeffreys_high", "wilson_low", "wilson_high", "posterior_mean", "posterior_low", "posterior_high"]

    def observed(self, *args):
        result = run("--observed-draws", *args, "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def test_figures_computed_independently(self):
        # Worked out beforehand by other means, to the digits given.
        cases = [
            ((50, "--observed-hits", 7), {"clopper_pearson_low": 0.0581917, "clopper_pearson_high": 0.2673960}),
            ((300, "--observed-hits", 2, "--advertised", "3%"),
             {"clopper_pearson_low": 0.00080839, "clopper_pearson_high": 0.023873, "jeffreys_low": 0.0013879,
              "jeffreys_high": 0.021213, "wilson_low": 0.0018301, "wilson_high": 0.023978,
              "posterior_mean": 0.0099338, "posterior_low": 0.0020601, "posterior_high": 0.023795,
              "advertised": 0.03, "p_at_most": 0.00571819}),
            ((240, "--observed-hits", 4, "--advertised", "0.06"), {"advertised": 0.06, "p_at_most": 0.00105285}),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                values = self.observed(*args)
                with_chance = "--advertised" in args
                self.assertEqual(list(values), self.KEYS + ["advertised", "p_at_most", "p_at_least"] * with_chance)
                self.assertEqual(values["level"], 0.95)
                for key, value in expected.items():
                    digits = len(repr(value).split("e")[0].replace(".", "").lstrip("0")) - 1
                    self.assertEqual(f"{values[key]:.{digits}e}", f"{value:.{digits}e}", key)

    def test_text_in_both_languages_holds_the_json_figures(self):
        args = (300, "--observed-hits", 2, "--advertised", "3%", "--level", "0.9")
        values = self.observed(*args)
        ten = Plan.ten_digits
        ends = {name: f"{ten(values[name + '_low'])}{{to}}{ten(values[name + '_high'])}"
                for name in ("clopper_pearson", "jeffreys", "wilson", "posterior")}
        english = run("--observed-draws", *args, "--lang", "en")
        self.assertEqual(english.returncode, 0, english.stderr)
        self.assertEqual(english.stdout,
                         "draws: 300\nhits: 2\nlevel: 0.9\n"
                         f"estimate: {ten(values['estimate'])}\n"
                         f"Clopper-Pearson interval: {ends['clopper_pearson']} (advertised chance outside)\n"
                         f"Jeffreys interval: {ends['jeffreys']} (advertised chance outside)\n"
                         f"Wilson interval: {ends['wilson']} (advertised chance outside)\n"
                         f"posterior mean (uniform prior): {ten(values['posterior_mean'])}\n"
                         f"posterior central interval: {ends['posterior']} (advertised chance outside)\n"
                         "advertised chance: 0.03\n"
                         f"P(2 hits or fewer) at the advertised chance: {ten(values['p_at_most'])}\n"
                         f"P(2 hits or more) at the advertised chance: {ten(values['p_at_least'])}\n"
                         .replace("{to}", " to "))
        one = run("--observed-draws", 300, "--observed-hits", 1, "--advertised", "3%", "--lang", "en")
        self.assertIn("P(1 hit or fewer)", one.stdout)
        self.assertIn("P(1 hit or more)", one.stdout)
        japanese = run("--observed-draws", *args)
        self.assertEqual(japanese.returncode, 0, japanese.stderr)
        lines = japanese.stdout.splitlines()
        self.assertEqual(len(lines), 12)
        self.assertEqual(lines[4], f"Clopper–Pearson 区間: {ends['clopper_pearson'].replace('{to}', ' 〜 ')}"
                                   " (公表値を含まない)")
        self.assertEqual(lines[10], f"公表どおりなら当たりが 2 回以下になる確率: {ten(values['p_at_most'])}")


class EveryJsonOutput(unittest.TestCase):
    # Each kind of object the program writes, with its nulls.
    CASES = [
        ["--seed", 1, "--trials", 5],
        ["--seed", 1, "--trials", 5, "--exact"],
        ["--seed", 1, "--trials", 5, "--exact", "--total", 0],
        ["--target", 0.9],
        ["--target", 0.9, "--total", 1, "--count-b", 1],
        ["--target", 1, "--count-a", 0, "--count-b", 0],
        ["--seed", 1, "--trials", 5, "--exact", "--rate-a", "1%", "--rate-b", "2%", "--exchange", 30],
        ["--seed", 1, "--trials", 5, "--exact", "--deck", "--total", 40, "--nums", 5],
        ["--target", 0.9, "--rate-a", "0.75%", "--count-b", 0, "--cost", 150, "--budget", 30000],
        ["--target", 0.9, "--deck", "--total", 40, "--count-a", 2, "--cost", 0, "--budget", 0],
        ["--observed-draws", 1, "--observed-hits", 0],
        ["--observed-draws", 2147483647, "--observed-hits", 2147483647, "--advertised", "100%"],
    ]

    def test_every_output_is_one_line_of_strict_json(self):
        def refuse(constant):
            raise ValueError(constant)

        for args in self.CASES:
            with self.subTest(args=args):
                result = run(*args, "--json")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.endswith("}\n"), result.stdout)
                self.assertEqual(result.stdout.count("\n"), 1, result.stdout)
                # NaN and Infinity are not JSON, though Python would read them.
                self.assertIsInstance(json.loads(result.stdout, parse_constant=refuse), dict)


class DrawModels(unittest.TestCase):
    """Each model's figures against a plain computation of its own, and its JSON keys."""

    def json_of(self, *args):
        result = run(*args, "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def test_a_deck_run_against_the_hypergeometric_tail(self):
        values = self.json_of("--deck", "--total", 60, "--copies-a", 4, "--count-a", 1, "--count-b", 0, "--nums", 7,
                              "--seed", 1, "--trials", 40000, "--exact")
        exact = 1 - math.comb(56, 7) / math.comb(60, 7)  # 0.3994996...
        self.assertAlmostEqual(values["exact"], exact, delta=1e-9 * exact)
        self.assertEqual(values["ideal"], values["exact"])
        self.assertEqual((values["model"], values["copies_a"], values["copies_b"], values["copies_c"]),
                         ("deck", 4, 1, 1))
        self.assertEqual((values["exchange"], values["exchange_progress"]), (0, 0))
        self.assertIsNone(values["cycle_limit"])
        self.assertLess(abs(values["ratio"] - exact), 5 * math.sqrt(exact * (1 - exact) / 40000))

    def test_chances_with_an_exchange_and_a_budget(self):
        values = self.json_of("--rate-a", "0.75%", "--rate-b", "0.75%", "--count-a", 5, "--count-b", 5,
                              "--exchange", 200, "--target", 0.9, "--cost", 150, "--budget", 120000)
        self.assertEqual((values["model"], values["rate_a"], values["rate_b"], values["rate_c"]),
                         ("chances", 0.0075, 0.0075, 0))
        self.assertEqual((values["exchange"], values["exchange_progress"]), (200, 0))
        self.assertEqual(values["budget_draws"], 800)
        self.assertAlmostEqual(values["probability_in_budget"], 0.9775997, delta=5e-8)
        self.assertEqual(values["target_cost"], values["draws"] * 150)
        self.assertAlmostEqual(values["expected_cost"], values["expected_draws"] * 150, delta=1e-6)
        self.assertGreaterEqual(values["probability"], 0.9)
        self.assertLess(values["probability_before"], 0.9)

    def test_a_curve_of_one_chance(self):
        result = run("--rate-a", "1%", "--count-a", 1, "--count-b", 0, "--curve")
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = result.stdout.splitlines()
        self.assertEqual(rows[0], "draws,exact,ideal")
        for row in rows[1:]:
            draws, exact, ideal = row.split(",")
            self.assertAlmostEqual(float(exact), 1 - 0.99 ** int(draws), delta=1e-9)
            self.assertEqual(exact, ideal)

    def test_the_pool_with_an_exchange_names_it_and_a_plain_pool_does_not(self):
        values = self.json_of("--exchange", 100, "--exchange-progress", 99, "--target", 0.5)
        self.assertEqual((values["model"], values["exchange"], values["exchange_progress"]), ("pool", 100, 99))
        self.assertNotIn("model", self.json_of("--target", 0.5))

    def test_the_text_names_why_a_model_never_meets_its_needs(self):
        cases = [
            (["--rate-a", "0", "--rate-b", "0", "--target", 0.5],
             "cards A and B have a chance of 0, so A and B never come up"),
            (["--deck", "--total", 10, "--copies-a", 1, "--count-a", 2, "--count-b", 0, "--target", 0.5],
             "the deck holds fewer of card A than needed"),
            (["--total", 0, "--count-a", 0, "--count-c", 1, "--target", 0.5],
             "no value of the generator gives cards B and C, so B and C never come up"),
        ]
        for args, reason in cases:
            with self.subTest(args=args):
                result = run(*args, "--lang", "en")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(reason, result.stdout)


def sanitized():
    """AddressSanitizer reserves terabytes of shadow memory: no small address space for it."""
    with open(PROGRAM, "rb") as program:
        return b"__asan_init" in program.read()


@unittest.skipIf(sanitized(), "built with AddressSanitizer, which cannot run under a small RLIMIT_AS")
class ResourceLimits(unittest.TestCase):
    """Threads that cannot start (a small address space) end no run with a crash."""

    @staticmethod
    def limited(megabytes, *args):
        def limit():
            size = megabytes << 20
            resource.setrlimit(resource.RLIMIT_AS, (size, size))

        return subprocess.run([PROGRAM, *map(str, args)], capture_output=True, text=True, timeout=120,
                              preexec_fn=limit)

    def test_a_run_goes_on_with_the_threads_that_started(self):
        args = ["--seed", 1, "--trials", 200000, "--quiet", "--json"]
        whole = json.loads(run(*args).stdout)
        result = self.limited(256, *args, "--threads", 256)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(json.loads(result.stdout), whole)

    def test_an_exact_run_ends_with_its_output_or_one_line(self):
        for megabytes in (64, 256):
            with self.subTest(megabytes=megabytes):
                result = self.limited(megabytes, "--seed", 1, "--trials", 200000, "--exact", "--threads", 256,
                                      "--json")
                # Memory may run out before the first block: one line, status 1, no output.
                if result.returncode == 1 and result.stdout == "":
                    self.assertRegex(result.stderr, r"^corvanel-cli: could not run the trials: .+\n$")
                    continue
                self.assertIn(result.returncode, (0, 1), result.stderr)
                values = json.loads(result.stdout)
                self.assertEqual(values["trials"], 200000)
                if result.returncode == 1:
                    self.assertIsNone(values["cycle_limit"])
                    self.assertRegex(result.stderr, r"^corvanel-cli: could not count the run's limit: .+\n$")
                else:
                    self.assertEqual(result.stderr, "")


class HelpAndManPage(unittest.TestCase):
    @staticmethod
    def man_section(name):
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corvanel-cli.1"),
                  encoding="utf-8") as page:
            text = page.read()
        section = re.search(r"^\.SH " + name + r"\n(.*?)^\.SH ", text, re.M | re.S).group(1)
        section = re.sub(r"\\f[BIR]", "", section).replace("\\-", "-")
        return " ".join(line for line in section.split("\n") if not line.startswith("."))

    @staticmethod
    def hex_prefixes(text):
        listed = re.search(r"hexadecimal(?: digits)? after (.*?)(?:, in 32 bits)?\.", text).group(1)
        return set(re.split(r", | or ", listed))

    def test_help_and_man_page_agree(self):
        help_text = run("--help").stdout
        options_part = help_text.split("Options:")[1].split("\n\n")[0]
        option_name = r"(?<![\w-])(--?[a-z][\w-]*)"
        help_options = {re.match(r"\s*(\S+)", line).group(1) for line in options_part.strip().split("\n")}
        help_options = set(re.findall(option_name, " ".join(help_options)))
        self.assertEqual(help_options, set(re.findall(option_name, self.man_section("OPTIONS"))))
        prefixes = self.hex_prefixes(" ".join(help_text.split()))
        self.assertEqual(prefixes, self.hex_prefixes(self.man_section("OPTIONS")))
        for prefix in prefixes:
            with self.subTest(prefix=prefix):
                self.assertEqual(json.loads(run("--seed", prefix + "10", "--trials", 1, "--json").stdout)["seed"], 16)

    def test_engine_warnings_name_the_program(self):
        cases = [
            ("", None),  # empty counts as unset
            ("bogus", "'bogus'"),
            # One escaping for the environment and the arguments: a newline by name.
            ("\x1b[2Jbogus\n", "'\\x1b[2Jbogus\\n'"),
        ]
        for value, shown in cases:
            with self.subTest(value=value):
                result = run("--seed", 1, "--trials", 3, env=dict(os.environ, CORVANEL_ENGINE=value))
                self.assertEqual(result.returncode, 0)
                if shown is None:
                    self.assertEqual(result.stderr, "")
                else:
                    self.assertTrue(result.stderr.startswith("corvanel-cli: CORVANEL_ENGINE=" + shown), result.stderr)
                    self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                    self.assertNotIn("\x1b", result.stderr)
        japanese = run("--seed", 1, "--trials", 3, "--lang", "ja", env=dict(os.environ, CORVANEL_ENGINE="bogus"))
        self.assertEqual(japanese.stderr, "corvanel-cli: CORVANEL_ENGINE='bogus' はエンジンの経路ではありません "
                                          "(使える名前: avx512, avx2, baseline, reference)。無視します\n")


class Signals(unittest.TestCase):
    def test_a_stop_signal_writes_the_lines_so_far_and_their_summary(self):
        ignore_sigint = lambda: signal.signal(signal.SIGINT, signal.SIG_IGN)  # a background job's
        cases = [
            ([signal.SIGINT], None, 130),
            ([signal.SIGTERM], None, 143),
            ([signal.SIGHUP], None, 129),
            # As `timeout -s INT` sends it: to the program, then to its process group.
            ([signal.SIGINT, signal.SIGINT], None, 130),
            ([signal.SIGINT, signal.SIGTERM], ignore_sigint, 143),
        ]
        seed = 424242
        expected_lines, _ = model.run_lines(seed, 99, 250, (2, 2, 0), 1000)
        for signals, preexec, status in cases:
            with self.subTest(signals=signals, sigint_ignored=preexec is not None):
                process = subprocess.Popen([PROGRAM, "--seed", str(seed), "--trials", "2147483647", "--log",
                                            "--threads", "2"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                           preexec_fn=preexec)
                head = [process.stdout.readline() for _ in range(1000)]
                # The program is held in a write to the full pipe: each signal lands while it still runs.
                for number in signals:
                    process.send_signal(number)
                    time.sleep(0.05)
                # Read on through the same buffered pipe: it holds more than the lines read so far.
                rest = process.stdout.read()
                errors = process.stderr.read()
                process.wait(timeout=60)
                self.assertEqual(process.returncode, status, errors)
                lines = (b"".join(head) + rest).decode().split("\n")
                self.assertEqual(lines[-1], "")
                trial_lines, summary = lines[:-2], lines[-2]
                self.assertGreaterEqual(len(trial_lines), 1000)
                self.assertLess(len(trial_lines), 2147483647)
                self.assertEqual(trial_lines[:1000], expected_lines)
                self.assertTrue(all(re.fullmatch(r"(当たり|はずれ):A=\d+, B=\d+,C=\d+", line) for line in trial_lines))
                hits = sum(line.startswith("当たり") for line in trial_lines)
                self.assertEqual(summary, model.summary_line(len(trial_lines), hits))

    def test_a_stop_signal_while_the_exact_limit_counts(self):
        # --exact counts the run's limit beside the trials, on the one thread --threads allows; the stop ends that
        # count too. The trials alone would run for days: the status, the lines and the exact lines after them
        # show the stop was seen everywhere.
        seed = 515
        expected_lines, _ = model.run_lines(seed, 99, 250, (2, 2, 0), 1000)
        process = subprocess.Popen([PROGRAM, "--seed", str(seed), "--trials", "2147483647", "--log", "--exact",
                                    "--threads", "1", "--lang", "ja"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        head = [process.stdout.readline() for _ in range(1000)]
        process.send_signal(signal.SIGTERM)
        rest = process.stdout.read()
        errors = process.stderr.read()
        process.wait(timeout=60)
        self.assertEqual(process.returncode, 143, errors)
        self.assertEqual(errors, b"")
        lines = (b"".join(head) + rest).decode().split("\n")
        self.assertEqual(lines[-1], "")
        trial_lines, summary, exact_lines = lines[:-7], lines[-7], lines[-6:-1]
        self.assertEqual(trial_lines[:1000], expected_lines)
        hits = sum(line.startswith("当たり") for line in trial_lines)
        self.assertEqual(summary, model.summary_line(len(trial_lines), hits))
        # The limit as counted, or none where the stop came first.
        self.assertEqual([line.split(": ")[0] for line in exact_lines],
                         ["厳密な確率", "理想の確率 (1/N)", "95%信頼区間", "異なる試行の数", "実行の極限"])

if __name__ == "__main__":
    unittest.main(verbosity=2)
