#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# The code style of .clang-format, over the C++ files git tracks.
# Usage: tools/format.sh            reformat them in place
#        tools/format.sh --check    list what would change; exit 1 if anything would
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(-i)
case "${1:-}" in
--check) mode=(--dry-run -Werror) ;;
"") ;;
*) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --style=file "${mode[@]}"
