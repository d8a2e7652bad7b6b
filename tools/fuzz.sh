#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Installs what is missing, builds the fuzz targets and runs each one on a
# scratch copy of its seed corpus, so the committed corpus never changes.
# Exits non-zero if any target reports a finding; its inputs are kept.
# Usage: tools/fuzz.sh [seconds per target, default 30; 0 = no limit] [libFuzzer flags...]
#   e.g. tools/fuzz.sh 0 -runs=10000000
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

tools/deps.sh "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

seconds="${1:-30}"
shift || true

cmake --preset fuzz
cmake --build --preset fuzz

# The targets that read fixed-width values need no longer inputs; a target
# must reach the 1074 places of the smallest double.
declare -A maxLength=([ratio_text]=16 [result_lines]=22 [chance_text]=64 [target_text]=1100 [cli_options]=512)

# Every fuzz/NAME_fuzz.cpp is a target (fuzz/CMakeLists.txt builds the same list).
targets=()
for source in fuzz/*_fuzz.cpp; do
    target="$(basename "$source" _fuzz.cpp)"
    if [ ! -d "fuzz/corpus/$target" ]; then
        echo "fuzz/corpus/$target is missing: every target needs its seeds" >&2
        exit 1
    fi
    targets+=("$target")
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/corvanel-fuzz.XXXXXX")"
failed=()
for target in "${targets[@]}"; do
    mkdir -p "$scratch/$target/findings"
    cp -R "fuzz/corpus/$target" "$scratch/$target/corpus"
    options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
             -artifact_prefix="$scratch/$target/findings/")
    [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
    [ -n "${maxLength[$target]:-}" ] && options+=(-max_len="${maxLength[$target]}")
    echo "== $target"
    if ! "build/fuzz/fuzz/${target}_fuzz" "${options[@]}" "$@" "$scratch/$target/corpus"; then
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Findings in: ${failed[*]}. Inputs kept in $scratch/<target>/findings/" >&2
    echo "Replay one with: build/fuzz/fuzz/<target>_fuzz <input file>" >&2
    exit 1
fi
rm -rf "$scratch"
echo "No findings."
