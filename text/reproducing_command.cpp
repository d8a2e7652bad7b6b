// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "text/reproducing_command.h"

namespace corvanel {

// Joins the seed and the settings into a single shell line in plain decimal, seed first and trial
// count last, then appends the language flag when the run's lines were English.
std::string ReproducingCommand(std::uint32_t seed, const TTrialSettings& settings, std::int64_t trials,
                               TLanguage linesLanguage) {
    std::string command = "corvanel-cli --seed " + std::to_string(seed) + " --total " +
        std::to_string(settings.PoolSize) + " --nums " + std::to_string(settings.DrawsPerTrial) + " --count-a " +
        std::to_string(settings.NeedA) + " --count-b " + std::to_string(settings.NeedB) + " --count-c " +
        std::to_string(settings.NeedC) + " --trials " + std::to_string(trials);
    // The flag brings its own leading space, so without it the command ends with no trailing
    // blank.
    if (linesLanguage == TLanguage::English) {
        command += " --lang en";
    }
    return command;
}

} // namespace corvanel
