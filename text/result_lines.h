// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/trial_engine.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace corvanel {

// One log line per trial, e.g. "当たり:A=3, B=2,C=0" (note ", B=" but ",C=").
std::string TrialLine(bool hit, const TTrialTally& tally);

// The run summary, e.g. "総カウント=4, 当たり=1, 割合=0.25".
std::string SummaryLine(std::int32_t trialCount, std::int32_t hitCount,
                        std::string_view decimalSeparator = ".");

} // namespace corvanel
