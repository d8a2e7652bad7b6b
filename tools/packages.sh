# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Corvanel developers
# Debian packages, by purpose; sourced by the scripts in tools/.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libboost-math-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev python3 libboost-dev clang-format)  # libboost-dev: Boost.Multiprecision for the exact answer's reference; clang-format: the style check
UI_PACKAGES=(qt6-base-dev libgl-dev fonts-ipafont-gothic qt6-translations-l10n qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
             qt6-l10n-tools qt6-tools-dev  # Qt Linguist: lupdate, lrelease and their CMake functions
             locales)  # the sources localedef makes a comma locale from, for the window's tests
SCREENSHOT_PACKAGES=(xvfb xauth x11-utils xdotool imagemagick)
E2E_PACKAGES=(xvfb xauth dbus at-spi2-core python3-pyatspi python3-xlib)
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm)  # llvm: the symbolizer for readable reports
BENCH_PACKAGES=(libbenchmark-dev)
PACKAGE_PACKAGES=(dpkg-dev file lintian appstream desktop-file-utils reuse)  # dpkg-dev: dpkg-shlibdeps for Depends
CLANG_PACKAGES=(clang)
