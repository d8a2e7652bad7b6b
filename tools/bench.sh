#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Installs what is missing, builds the benchmarks (release, no window) and runs
# them; arguments go to Google Benchmark, e.g. --benchmark_filter=/1000000/
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

tools/deps.sh "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

cmake --preset bench
cmake --build --preset bench
build/bench/bench/corvanel_trial_bench "$@"
