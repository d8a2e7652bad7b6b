// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "text/language.h"

#include <QStringList>

#include <optional>

namespace corvanel {

// The program's command line, read in two steps around the application
// object. Each returns the exit code when the program should stop there.

// Before the application object: --help and --version, which need no display,
// and the check that there is a display at all, so that a missing one is one
// line on standard error instead of Qt's abort.
std::optional<int> HandleCommandLineBeforeWindow(int argc, char** argv);

// After it, once Qt has taken its own options (-platform, -style, ...): any
// argument left is an error, and so is a --lang other than en or ja.
std::optional<int> RejectLeftoverArguments(const QStringList& arguments);

// The language --lang asks for, for this run only; none without it. The
// arguments have passed RejectLeftoverArguments.
std::optional<TLanguage> AskedLanguage(const QStringList& arguments);

// Why no window can be shown, or empty when one can: `platform` is the Qt
// platform asked for (-platform or QT_QPA_PLATFORM), empty when none was.
QString NoDisplayReason(const QString& display, const QString& waylandDisplay, const QString& platform);

} // namespace corvanel
