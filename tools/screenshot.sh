#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Starts the program in a virtual X display, presses START!, lets it run for a
# second, stops it and saves a picture of the window as docs/screenshot.png.
# Usage: [CORVANEL_LANG=en|ja] tools/screenshot.sh [output.png]
# CORVANEL_LANG picks the window's language (--lang); Japanese by default.
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/screenshot.png}

if [ -z "${CORVANEL_SCREENSHOT_DISPLAY:-}" ]; then
    source tools/packages.sh
    tools/deps.sh "${BUILD_PACKAGES[@]}" "${UI_PACKAGES[@]}" "${SCREENSHOT_PACKAGES[@]}"
    cmake --preset default >/dev/null
    cmake --build --preset default --target corvanel
    export CORVANEL_SCREENSHOT_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$0" "$output"
fi

build/default/ui/corvanel --lang "${CORVANEL_LANG:-ja}" &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT

window=$(xdotool search --sync --onlyvisible --name '^Corvanel$' | head -n 1)
echo "window title: $(xprop -id "$window" _NET_WM_NAME | cut -d= -f2-)"
# The button's middle: 52 pixels in from the right (the English window is wider).
buttonX=$(( $(xwininfo -id "$window" | sed -n 's/^ *Width: //p') - 52 ))
xdotool mousemove --window "$window" "$buttonX" 164 click 1   # START!
sleep 1
xdotool mousemove --window "$window" "$buttonX" 164 click 1   # Stop !
xdotool mousemove --window "$window" 600 300            # keep the pointer off the button
sleep 0.3
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "wrote $output"
