#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# The program's command line, run as a user would: --help and --version work
# with no display, a missing display is one line on standard error and exit
# status 1, arguments Qt does not take are refused with status 2 and shown
# escaped, and help that cannot be written is status 1.
# Usage: command_line_test.sh <program> <version>
set -uo pipefail
program=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# exit status | environment (beyond no display at all) | arguments | stream |
# its line count ("any" where Qt adds its own warnings) | extended regex its last line matches
cases=(
    "0||--version|out|1|^corvanel ${version//./\\.}$"
    "0||-v|out|1|^corvanel ${version//./\\.}$"
    "0||--help|out|any|^ +-v, --version +Displays version information\.$"
    "0|QT_QPA_PLATFORM=xcb|--version|out|1|^corvanel ${version//./\\.}$"
    "1|||err|1|^corvanel: no display .*DISPLAY.*$"
    "1|QT_QPA_PLATFORM=xcb||err|1|^corvanel: no display .*$"
    "1||-platform xcb|err|1|^corvanel: no display .*$"
    "2|QT_QPA_PLATFORM=offscreen|--bogus|err|1|^corvanel: .*bogus.*$"
    "2|QT_QPA_PLATFORM=offscreen|extra|err|1|^corvanel: .*extra.*$"
    "2||-platform offscreen --bogus|err|1|^corvanel: .*bogus.*$"
    "1|QT_QPA_PLATFORM=wayland;xcb||err|1|^corvanel: no display .*$"
    "2|QT_QPA_PLATFORM=xcb;offscreen|--bogus|err|any|^corvanel: .*bogus.*$"
    "2|QT_QPA_PLATFORM=offscreen|--lang fr|err|1|^corvanel: --lang takes en or ja, not 'fr'\\. See --help\\.$"
)

failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r status environment arguments stream lineCount pattern <<<"$row"
    # shellcheck disable=SC2086 # environment and arguments are word lists
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$scratch" $environment \
        "$program" $arguments >"$scratch/out" 2>"$scratch/err"
    actual=$?
    lastLine=$(tail -n 1 "$scratch/$stream")
    lines=$(wc -l <"$scratch/$stream")
    if [ "$actual" -ne "$status" ] || ! grep -Eq "$pattern" <<<"$lastLine" \
        || { [ "$lineCount" != any ] && [ "$lines" -ne "$lineCount" ]; }; then
        echo "FAIL [$environment] $arguments: status $actual (want $status), $stream ($lines lines): $(cat "$scratch/$stream")"
        failures=$((failures + 1))
    fi
done
# An argument's escape sequence is shown, not sent to the terminal.
env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch" "$program" --lang $'x\e[31mRED\n' >"$scratch/out" 2>"$scratch/err"
actual=$?
if [ "$actual" -ne 2 ] || grep -q $'\e' "$scratch/err" || ! grep -Fq "'x\x1b[31mRED\n'" "$scratch/err"; then
    echo "FAIL escaped --lang: status $actual, err: $(od -c "$scratch/err" | head -3)"
    failures=$((failures + 1))
fi
# Help that cannot be written is a failure, with a reason.
if [ -w /dev/full ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help >/dev/full 2>"$scratch/err"
    actual=$?
    if [ "$actual" -ne 1 ] || ! grep -Eq "^corvanel: cannot write to standard output: .+" "$scratch/err"; then
        echo "FAIL --help >/dev/full: status $actual, err: $(cat "$scratch/err")"
        failures=$((failures + 1))
    fi
fi
[ "$failures" -eq 0 ] && echo "all command lines behave"
exit $((failures > 0))
