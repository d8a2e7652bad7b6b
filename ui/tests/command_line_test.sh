#!/usr/bin/env bash
# The program's command line, run as a user would: --help and --version work
# with no display, a missing display is one line on standard error and exit
# status 1, and arguments Qt does not take are refused.
# Usage: command_line_test.sh <program> <version>
set -uo pipefail
program=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# exit status | environment (beyond no display at all) | arguments | stream | extended regex the whole stream must match
cases=(
    "0||--version|out|^corvanel ${version//./\\.}$"
    "0||-v|out|^corvanel ${version//./\\.}$"
    "0||--help|out|^Usage: .*--version.*$"
    "0|QT_QPA_PLATFORM=xcb|--version|out|^corvanel ${version//./\\.}$"
    "1|||err|^corvanel: no display .*DISPLAY.*$"
    "1|QT_QPA_PLATFORM=xcb||err|^corvanel: no display .*$"
    "1||-platform xcb|err|^corvanel: no display .*$"
    "1|QT_QPA_PLATFORM=offscreen|--bogus|err|^corvanel: .*bogus.*$"
    "1|QT_QPA_PLATFORM=offscreen|extra|err|^corvanel: .*extra.*$"
    "1|DISPLAY=:99 QT_QPA_PLATFORM=offscreen|-platform offscreen --bogus|err|^corvanel: .*bogus.*$"
)

failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r status environment arguments stream pattern <<<"$row"
    # shellcheck disable=SC2086 # environment and arguments are word lists
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$scratch" $environment \
        "$program" $arguments >"$scratch/out" 2>"$scratch/err"
    actual=$?
    text=$(tr '\n' ' ' <"$scratch/$stream" | sed 's/ $//')
    lines=$(wc -l <"$scratch/$stream")
    if [ "$actual" -ne "$status" ] || ! grep -Eq "$pattern" <<<"$text" \
        || { [ "$stream" = err ] && [ "$lines" -ne 1 ]; }; then
        echo "FAIL [$environment] $arguments: status $actual (want $status), $stream ($lines lines): $(cat "$scratch/$stream")"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "all command lines behave"
exit $((failures > 0))
