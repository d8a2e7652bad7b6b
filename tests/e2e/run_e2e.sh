#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Runs the end-to-end test on its own session bus (the test starts its own X server).
# Where a tool it needs is missing it says which and exits 77, which CTest
# counts as skipped; tools/test.sh installs them all.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "$1")"

Skip() {
    echo "SKIP: $* (tools/test.sh installs it)"
    exit 77
}

command -v Xvfb >/dev/null || Skip "Xvfb is not installed"
command -v dbus-run-session >/dev/null || Skip "dbus-run-session is not installed"
# The accessibility bus is started by D-Bus activation, from its service file.
found=
IFS=: read -ra dataDirs <<<"${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
for dir in "${dataDirs[@]}"; do
    [ -f "$dir/dbus-1/services/org.a11y.Bus.service" ] && found=1
done
[ -n "$found" ] || Skip "the accessibility bus (org.a11y.Bus) is not installed"
for module in pyatspi Xlib; do
    /usr/bin/python3 -c "import $module" 2>/dev/null || Skip "the Python module $module is not installed"
done

export PYTHONPATH="$here"
exec dbus-run-session -- /usr/bin/python3 "$here/e2e_test.py" "$program"
