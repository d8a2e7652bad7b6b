#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# The code style of .clang-format.
# Usage: tools/format.sh                  reformat every tracked C++ file in place
#        tools/format.sh --check          list what would change in any file; exit 1 if anything would
#        tools/format.sh [--check] COMMIT only the lines changed since COMMIT (git clang-format)
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi

if [ $# -eq 0 ]; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
    if [ "$check" = 1 ]; then
        clang-format --style=file --dry-run --Werror "${files[@]}"
    else
        clang-format --style=file -i "${files[@]}"
    fi
    exit 0
fi

base=$1
if [ "$check" = 1 ]; then
    diff=$(git clang-format --style=file --diff --extensions cpp,h "$base" -- || true)
    case "$diff" in
    "" | "no modified files to format" | "clang-format did not modify any files") exit 0 ;;
    esac
    printf '%s\n' "$diff"
    exit 1
fi
git clang-format --style=file --force --extensions cpp,h "$base" --
