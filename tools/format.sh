#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# The code style of .clang-format, on the C++ lines changed since a commit
# (HEAD by default, so: the lines not yet committed, staged or not).
# Usage: tools/format.sh [commit]          reformat those lines in place
#        tools/format.sh --check [commit]  show what would change; exit 1 if anything would
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi
base=${1:-HEAD}

if [ "$check" = 1 ]; then
    diff=$(git clang-format --style=file --diff --extensions cpp,h "$base" -- || true)
    case "$diff" in
    "" | "no modified files to format" | "clang-format did not modify any files") exit 0 ;;
    esac
    printf '%s\n' "$diff"
    exit 1
fi
git clang-format --style=file --force --extensions cpp,h "$base" --
