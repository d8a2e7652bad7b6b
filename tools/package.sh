#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Installs what is missing, builds the release program (no tests) and packs it
# as a Debian package into dist/. Install it with: apt install ./dist/corvanel_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

tools/deps.sh "${BUILD_PACKAGES[@]}" "${UI_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

# The release date in the changelog and the software-centre data is the last
# commit's, so packing a commit again does not move it.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --git-dir >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi

cmake --preset package
cmake --build --preset package
cpack --preset package
rm -rf dist/_CPack_Packages
for deb in dist/*.deb; do
    echo "$deb: $(du -h "$deb" | cut -f1), Depends: $(dpkg-deb -f "$deb" Depends)"
done
