// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/version.h"
#include "run/run_loop.h"
#include "text/number_text.h"

#include <cstdio>

// Drives a run loop through a single tick and prints the version, the field text $1F read as 31,
// and the line of the tick's output, or nothing when the tick returns none.
int main() {
    corvanel::TRunTotals totals;
    corvanel::TDrawGenerator generator;
    corvanel::TRunLoop loop(totals, generator);
    loop.Start(1u);
    const auto output = loop.Tick({99, 250, 2, 2, 0});
    std::printf("%.*s %s %s\n", static_cast<int>(corvanel::Version.size()), corvanel::Version.data(),
                corvanel::IntText(corvanel::FieldInt("$1F", 0)).c_str(), output ? output->Line.c_str() : "");
    return 0;
}
