#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Starts the program in a virtual X display, runs it for a few seconds, opens
# the analysis window with Ctrl+I and saves a picture of it as docs/analysis.png.
# Usage: [CORVANEL_LANG=en|ja] [CORVANEL_SCREEN=1280x800] tools/screenshot_analysis.sh [output.png] [seconds]
# CORVANEL_LANG picks the windows' language (--lang); Japanese by default.
# CORVANEL_SCREEN is the virtual screen's size (default 1280x1024); with
# CORVANEL_SCREENSHOT_WHOLE=1 the picture is of the whole screen; with
# CORVANEL_SCREENSHOT_TAB=plan it shows the window's 計画 tab, with =observed
# its 推定 tab.
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/analysis.png}
seconds=${2:-5}
screen=${CORVANEL_SCREEN:-1280x1024}
program=${CORVANEL_PROGRAM:-build/default/ui/corvanel}

if [ -z "${CORVANEL_SCREENSHOT_DISPLAY:-}" ]; then
    source tools/packages.sh
    tools/deps.sh "${BUILD_PACKAGES[@]}" "${UI_PACKAGES[@]}" "${SCREENSHOT_PACKAGES[@]}"
    if [ -z "${CORVANEL_PROGRAM:-}" ]; then
        cmake --preset default >/dev/null
        cmake --build --preset default --target corvanel
    fi
    export CORVANEL_SCREENSHOT_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 ${screen}x24 -dpi 96" "$0" "$output" "$seconds"
fi

"$program" --lang "${CORVANEL_LANG:-ja}" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=$(xdotool search --sync --onlyvisible --name '^Corvanel$' | head -n 1)
# The button's middle: 52 pixels in from the right (the English window is wider).
buttonX=$(( $(xwininfo -id "$window" | sed -n 's/^ *Width: //p') - 52 ))
xdotool mousemove --window "$window" "$buttonX" 164 click 1   # START!
sleep "$seconds"
xdotool mousemove --window "$window" "$buttonX" 164 click 1   # Stop !
xdotool mousemove --window "$window" 300 100 key ctrl+i
# "分析 - Corvanel" or "Analysis - Corvanel"
analysis=$(xdotool search --sync --onlyvisible --name '^[^ ]+ - Corvanel$' | head -n 1)
sleep 3 # the run's limit takes up to two seconds
case "${CORVANEL_SCREENSHOT_TAB:-}" in
plan) tabs=1 ;;
observed) tabs=2 ;;
*) tabs=0 ;;
esac
for ((i = 0; i < tabs; ++i)); do
    xdotool key --window "$analysis" ctrl+Tab
    sleep 1
done
mkdir -p "$(dirname "$output")"
if [ -n "${CORVANEL_SCREENSHOT_WHOLE:-}" ]; then
    import -window root "$output"
else
    import -window "$analysis" "$output"
fi
echo "wrote $output"
