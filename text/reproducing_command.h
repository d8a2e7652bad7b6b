// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/trial_engine.h"
#include "text/language.h"

#include <cstdint>
#include <string>

namespace corvanel {

// The corvanel-cli command that makes the same trials, with the same lines:
// every value in decimal, which the command line reads as the fields do, and
// --lang en when the run's lines were English (Japanese is its default).
std::string ReproducingCommand(std::uint32_t seed, const TTrialSettings& settings, std::int64_t trials,
                               TLanguage linesLanguage);

} // namespace corvanel
