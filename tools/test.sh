#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Installs what is missing, then configures, builds and runs every test.
# Usage: tools/test.sh [preset...]   (default: the "default" preset)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(default)
extra=()
[[ " ${presets[*]} " == *" clang "* ]] && extra+=("${CLANG_PACKAGES[@]}")

tools/deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${UI_PACKAGES[@]}" "${E2E_PACKAGES[@]}" \
    "${PACKAGE_PACKAGES[@]}" ${extra[@]+"${extra[@]}"}

for preset in "${presets[@]}"; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j "$(nproc)"
done
