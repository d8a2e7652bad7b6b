// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// What --observed-draws and --observed-hits write: intervals for the chance
// behind a person's own draws and, with --advertised, how that chance fares
// against them. No trials.

#include "core/draw_model.h"
#include "stats/observed_rate.h"
#include "text/language.h"

#include <optional>
#include <string>

namespace corvanel {

struct TObservedFigures {
    TObservedDraws Observed;
    TObservedRate Rate;
    std::optional<TChance> Advertised;
    std::optional<TPublishedCheck> Check; // with Advertised
};

// Nothing when the draws are out of range (the options are checked before).
std::optional<TObservedFigures> ComputeObservedFigures(const TObservedDraws& observed,
                                                       std::optional<TChance> advertised);

// "label: value" lines, in the program's language unless English is asked for.
std::string ObservedText(const TObservedFigures& figures, TLanguage language = TLanguage::Japanese);

// One JSON object and a newline: draws, hits, level, the figures, and with a
// chance advertised, advertised, p_at_most and p_at_least.
std::string ObservedJson(const TObservedFigures& figures);

} // namespace corvanel
