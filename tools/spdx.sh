#!/usr/bin/env bash
# Puts the licence line, SPDX-License-Identifier: GPL-3.0-or-later, at the top
# of every text file the project owns (after a shebang or an XML declaration),
# in the file's own comment syntax. Running it again changes nothing.
# Usage: tools/spdx.sh            add the line where it is missing
#        tools/spdx.sh --check    list the files missing it; exit 1 if any
#
# Left without the line, on purpose:
#   LICENSE            the licence text itself
#   fuzz/corpus/       seed inputs, read byte for byte by the fuzz targets
#   *.json             JSON has no comments (CMakePresets.json, plugin metadata)
#   packaging/copyright         the package's licence statement, which names it
#   packaging/changelog.in      a Debian changelog, which has no comment syntax
#   binary and empty files      images have nowhere to put it
# Build and package output (build/, dist/) is not the project's: only files
# git tracks, or would track, are looked at.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly Tag="SPDX-License-Identifier: GPL-3.0-or-later"
check=false
case "${1:-}" in
--check) check=true ;;
"") ;;
*) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

ProjectFiles() {
    if git rev-parse --git-dir >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard
    else
        find . -path ./.git -prune -o -path ./build -prune -o -path ./dist -prune -o -type f -print0 |
            sed -z 's|^\./||'
    fi
}

# The reason a file keeps no licence line, or nothing.
SkipReason() {
    local path=$1
    case "$path" in
    LICENSE) echo "the licence text" ;;
    fuzz/corpus/*) echo "a fuzz seed, read byte for byte" ;;
    *.json) echo "JSON has no comments" ;;
    packaging/copyright) echo "the licence statement itself" ;;
    packaging/changelog.in) echo "a Debian changelog has no comments" ;;
    *)
        if [ ! -s "$path" ]; then
            echo "empty"
        elif ! LC_ALL=C grep -qI . "$path"; then
            echo "binary"
        fi
        ;;
    esac
}

# The comment that carries the line in this kind of file: "prefix|suffix".
Comment() {
    local path=$1
    local name=${path##*/}
    name=${name%.in}
    case "$name" in
    *.cpp | *.h | *.hpp | *.cc | *.c | *.css | *.qml | *.js) echo "// |" ;;
    *.sh | *.py | *.cmake | CMakeLists.txt | *.txt | .gitignore | .gitattributes | *.supp | *.dict | \
        *.desktop | *.yml | *.yaml | *.toml | *.ini | *.conf | *.cfg | run) echo "# |" ;;
    *.xml | *.qrc | *.svg | *.ui | *.ts | *.md | *.html) echo "<!-- | -->" ;;
    *.[1-9]) echo '.\" |' ;;
    *)
        # Scripts without an extension say what they are in their first line.
        if head -n 1 "$path" | grep -q '^#!'; then echo "# |"; fi
        ;;
    esac
}

HasTag() {
    head -n 3 "$1" | grep -qF "$Tag"
}

# Writes the line in after a shebang or an XML declaration, else first.
AddTag() {
    local path=$1 line=$2 scratch
    scratch=$(mktemp "$path.spdx.XXXXXX")
    if head -n 1 "$path" | grep -q '^#!\|^<?xml'; then
        { head -n 1 "$path"; printf '%s\n' "$line"; tail -n +2 "$path"; } >"$scratch"
    else
        { printf '%s\n' "$line"; cat "$path"; } >"$scratch"
    fi
    chmod --reference="$path" "$scratch"
    mv "$scratch" "$path"
}

missing=0
unknown=0
while IFS= read -r -d '' path; do
    [ -f "$path" ] && [ ! -L "$path" ] || continue
    [ -z "$(SkipReason "$path")" ] || continue
    HasTag "$path" && continue
    comment=$(Comment "$path")
    if [ -z "$comment" ]; then
        echo "no comment syntax known for $path: teach tools/spdx.sh, or list it as skipped" >&2
        unknown=$((unknown + 1))
        continue
    fi
    prefix=${comment%%|*}
    suffix=${comment#*|}
    line="$prefix$Tag$suffix"
    if $check; then
        echo "missing: $path"
        missing=$((missing + 1))
    else
        AddTag "$path" "$line"
        echo "added: $path"
    fi
done < <(ProjectFiles)

if [ "$unknown" -gt 0 ] || { $check && [ "$missing" -gt 0 ]; }; then
    $check && echo "$missing files lack the licence line; run tools/spdx.sh to add it" >&2
    exit 1
fi
exit 0
