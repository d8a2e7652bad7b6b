# SPDX-License-Identifier: GPL-3.0-or-later
"""corvanel-cli as a user runs it, against the independent model of the window's output."""
import hashlib
import json
import os
import signal
import subprocess
import sys
import unittest

import model

PROGRAM = sys.argv.pop(1)
DEFAULTS = {"total": 99, "nums": 250, "count_a": 2, "count_b": 2, "count_c": 0}


def run(*args, env=None):
    return subprocess.run([PROGRAM, *map(str, args)], capture_output=True, text=True, env=env, timeout=120)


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
                self.assertEqual(len(lines), 5)
                self.assertTrue(lines[0].startswith("総カウント=5000, "))
                self.assertEqual(lines[1], "exact: " + model.ratio_text(values["exact"]))
                ideal_text = "none" if values["ideal"] is None else model.ratio_text(values["ideal"])
                self.assertEqual(lines[2], "ideal: " + ideal_text)
                self.assertEqual(lines[3], "95% interval: " + model.ratio_text(values["interval_low"]) + " to "
                                 + model.ratio_text(values["interval_high"]))
                self.assertLessEqual(values["interval_low"], values["ratio"])
                self.assertLessEqual(values["ratio"], values["interval_high"])
                if exact is not None:
                    self.assertEqual(values["exact"], exact)
                    self.assertEqual(values["ideal"], ideal)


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
        exact = [model.ratio_text(values[name]) for name in ("exact", "ideal", "interval_low", "interval_high")]
        cases = [
            ("en", self.english(expected),
             f"exact: {exact[0]}\nideal: {exact[1]}\n95% interval: {exact[2]} to {exact[3]}\n",
             r"^corvanel-cli: seed \d+\n$", "corvanel-cli: --total: 'x' is not a 32-bit integer; see --help\n"),
            ("ja", expected,
             f"厳密な確率: {exact[0]}\n理想の確率 (1/N): {exact[1]}\n95%信頼区間: {exact[2]} 〜 {exact[3]}\n",
             r"^corvanel-cli: 乱数の種 \d+\n$", "corvanel-cli: --total: 'x' は 32 ビットの整数ではありません (--help を参照)\n"),
        ]
        for lang, lines, exact_lines, seed_note, error in cases:
            with self.subTest(lang=lang):
                result = run("--lang", lang, "--seed", 77, "--trials", 200, "--total", 7, "--log", "--exact")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, lines + exact_lines)
                self.assertRegex(run("--lang", lang, "--trials", 1).stderr, seed_note)
                rejected = run("--lang", lang, "--total", "x")
                self.assertEqual((rejected.returncode, rejected.stderr), (2, error))
                as_json = run("--lang", lang, "--seed", 77, "--trials", 200, "--total", 7, "--exact", "--json")
                self.assertEqual(json.loads(as_json.stdout), values)
        # English lines are the Japanese ones with the words swapped, nothing else.
        self.assertNotEqual(self.english(expected), expected)


class SameOnEveryPath(unittest.TestCase):
    def test_every_thread_count_and_engine_path(self):
        # Several blocks of side-by-side trials, and trials that run one at a time.
        for args in (["--trials", 100003], ["--trials", 301, "--nums", 5003, "--total", 3, "--count-a", 1600]):
            outputs = {}
            for engine in ("avx512", "avx2", "baseline", "reference"):
                for threads in (1, 2, 3, 8):
                    env = dict(os.environ, CORVANEL_ENGINE=engine)
                    result = run("--seed", 31337, "--log", "--threads", threads, *args, env=env)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    outputs[(engine, threads)] = hashlib.sha256(result.stdout.encode()).hexdigest()
            self.assertEqual(len(set(outputs.values())), 1, outputs)


class Limits(unittest.TestCase):
    def test_a_run_up_to_the_count_limit(self):
        result = run("--seed", 1, "--trials", 2147483647, "--nums", 0, "--count-a", 0, "--count-b", 0)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "総カウント=2147483647, 当たり=2147483647, 割合=1\n")

    def test_rejected_options_exit_2_with_nothing_on_standard_output(self):
        for args in (["--trials", 2147483648], ["--trials", 0], ["--total", "1.5"], ["--seed", "x"],
                     ["--bogus"], ["--nums"], ["--log", "--json"]):
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.count("\n"), 1)
                self.assertIn(str(args[0]), result.stderr)


class Interrupt(unittest.TestCase):
    def test_ctrl_c_writes_the_summary_of_the_trials_so_far(self):
        seed = 424242
        process = subprocess.Popen([PROGRAM, "--seed", str(seed), "--trials", "2147483647", "--log", "--threads", "2"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        head = [process.stdout.readline() for _ in range(1000)]
        process.send_signal(signal.SIGINT)
        # Read on through the same buffered pipe: it holds more than the lines read so far.
        rest = process.stdout.read()
        errors = process.stderr.read()
        process.wait(timeout=60)
        self.assertEqual(process.returncode, 130, errors)
        lines = (b"".join(head) + rest).decode().split("\n")
        self.assertEqual(lines[-1], "")
        trial_lines, summary = lines[:-2], lines[-2]
        self.assertGreaterEqual(len(trial_lines), 1000)
        self.assertLess(len(trial_lines), 2147483647)
        expected_lines, _ = model.run_lines(seed, 99, 250, (2, 2, 0), 1000)
        self.assertEqual(trial_lines[:1000], expected_lines)
        hits = sum(line.startswith("当たり") for line in trial_lines)
        self.assertEqual(summary, model.summary_line(len(trial_lines), hits))


if __name__ == "__main__":
    unittest.main(verbosity=2)
