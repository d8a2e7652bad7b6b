#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Licence lines, checked with REUSE over the files git tracks, so a
# developer's untracked scratch files neither fail the check nor get edited.
# Usage: tools/licence.sh            add the copyright line where it is missing
#        tools/licence.sh --check    run `reuse lint` on the tracked files
# Files that cannot carry the lines are covered by .reuse/dep5.
set -euo pipefail
cd "$(dirname "$0")/.."

# REUSE-IgnoreStart
readonly Tag="SPDX-License-Identifier: [^ ]*"
readonly Copyright="SPDX-FileCopyrightText: 2026 The Corvanel developers"
# REUSE-IgnoreEnd

TrackedFiles() {
    git ls-files -z --cached
}

case "${1:-}" in
--check)
    # A copy of the tracked files: reuse would otherwise look at every file
    # in the work tree that git does not ignore.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    TrackedFiles | xargs -0 cp --parents -P -t "$scratch"
    reuse --root "$scratch" lint
    exit
    ;;
"") ;;
*) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

# The copyright line goes right under the licence line, in the same comment
# syntax; files without a licence line are left for `reuse annotate`.
while IFS= read -r -d '' path; do
    [ -f "$path" ] && [ ! -L "$path" ] || continue
    head -n 4 "$path" | grep -q "$Tag" || continue
    head -n 5 "$path" | grep -qF "SPDX-FileCopyrightText:" && continue
    sed -i "0,/$Tag/{s/^\(.*\)$Tag\(.*\)\$/&\n\1$Copyright\2/}" "$path"
    echo "added: $path"
done < <(TrackedFiles)
