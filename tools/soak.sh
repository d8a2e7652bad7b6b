#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Installs what is missing, builds the benchmarks with the window (release) and
# runs the window soak: a day of ticks, offscreen. Arguments go to the soak,
# e.g. --ticks=100000 for a quick run.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

tools/deps.sh "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" "${UI_PACKAGES[@]}"

cmake --preset soak
cmake --build --preset soak --target corvanel_window_soak
build/soak/bench/corvanel_window_soak "$@"
