// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/trial_engine.h"
#include "text/language.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvanel {

// One log line per trial, e.g. "当たり:A=3, B=2,C=0" (note ", B=" but ",C=");
// in English "Hit:A=3, B=2,C=0" and "Miss:...", with the same punctuation.
std::string TrialLine(bool hit, const TTrialTally& tally);
std::string TrialLine(bool hit, const TTrialTally& tally, TLanguage language);

// The most bytes a trial line takes: the verdict, three labels and three
// 32-bit numbers with their signs.
inline constexpr std::size_t MaxTrialLineSize = 64;

// The same line written at `out`, which has room for MaxTrialLineSize bytes;
// returns its end. For writing many lines without a string each.
char* WriteTrialLine(char* out, bool hit, const TTrialTally& tally, TLanguage language = TLanguage::Japanese);

// The run summary, e.g. "総カウント=4, 当たり=1, 割合=0.25"; in English
// "Trials=4, Hits=1, Ratio=0.25".
std::string SummaryLine(std::int32_t trialCount, std::int32_t hitCount, std::string_view decimalSeparator = ".");
std::string SummaryLine(std::int32_t trialCount, std::int32_t hitCount, std::string_view decimalSeparator,
                        TLanguage language);

} // namespace corvanel
