#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Configures a project that adds Corvanel with add_subdirectory and checks that
# it asked for no test framework and no Qt, and got no tests of Corvanel's.
# Usage: subproject_test.sh <source dir> <scratch build dir>
set -euo pipefail
source=$1
build=$2
rm -rf "$build"
cmake -S "$source/tests/subproject" -B "$build" -DCORVANEL_SOURCE_DIR="$source" >/dev/null
for variable in GTEST_INCLUDE_DIR GTest_DIR Qt6_DIR benchmark_DIR; do
    if grep -q "^$variable:" "$build/CMakeCache.txt"; then
        echo "FAIL: the parent project was made to look for $variable" >&2
        exit 1
    fi
done
if [ -f "$build/CTestTestfile.cmake" ] || [ -f "$build/corvanel/CTestTestfile.cmake" ]; then
    echo "FAIL: Corvanel added tests to the parent project" >&2
    exit 1
fi
echo "configured with no test framework, no Qt and no tests"
