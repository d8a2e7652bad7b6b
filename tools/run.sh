#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Installs what is missing, builds the program and starts it.
# Usage: tools/run.sh        (on a machine with no display: xvfb-run -a tools/run.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: neither DISPLAY nor WAYLAND_DISPLAY is set, so the window has nowhere to open." >&2
    echo "Run it on a desktop, or in a virtual X display:" >&2
    echo "  apt-get install -y xvfb xauth && xvfb-run -a tools/run.sh" >&2
    exit 1
fi

tools/deps.sh "${BUILD_PACKAGES[@]}" "${UI_PACKAGES[@]}"
cmake --preset default >/dev/null
cmake --build --preset default --target corvanel
exec build/default/ui/corvanel
