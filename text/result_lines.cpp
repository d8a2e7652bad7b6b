// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "text/result_lines.h"

#include "text/number_text.h"

#include <algorithm>
#include <charconv>

namespace corvanel {

namespace {

// Builds the trial and summary lines in Japanese or English. A trial line goes straight into the
// caller's buffer: each small writer returns the new end, which is passed on as the start for the
// next one. The string overloads wrap that same writer with a stack buffer, so both routes give
// the same bytes, while the summary is joined from strings.
char* WriteText(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

char* WriteInt(char* out, std::int32_t value) {
    // 11 bytes hold any 32-bit value with its sign.
    return std::to_chars(out, out + 11, value).ptr;
}

} // namespace

char* WriteTrialLine(char* out, bool hit, const TTrialTally& tally, TLanguage language) {
    if (language == TLanguage::English) {
        out = WriteText(out, hit ? "Hit:A=" : "Miss:A=");
    } else {
        out = WriteText(out, hit ? "当たり:A=" : "はずれ:A=");
    }
    out = WriteInt(out, tally.A);
    out = WriteText(out, ", B=");
    out = WriteInt(out, tally.B);
    out = WriteText(out, ",C=");
    return WriteInt(out, tally.C);
}

std::string TrialLine(bool hit, const TTrialTally& tally) {
    return TrialLine(hit, tally, TLanguage::Japanese);
}

std::string TrialLine(bool hit, const TTrialTally& tally, TLanguage language) {
    // In UTF-8 the longest line takes 12 + 4 + 3 bytes of labels and 33 of numbers, 52 in all. No
    // terminator is written, so the string is built from the start and the returned end.
    char line[MaxTrialLineSize];
    return std::string(line, WriteTrialLine(line, hit, tally, language));
}

std::string SummaryLine(std::int32_t trialCount, std::int32_t hitCount, std::string_view decimalSeparator) {
    return SummaryLine(trialCount, hitCount, decimalSeparator, TLanguage::Japanese);
}

std::string SummaryLine(std::int32_t trialCount, std::int32_t hitCount, std::string_view decimalSeparator,
                        TLanguage language) {
    const bool english = language == TLanguage::English;
    // Converting before the division keeps the fraction: 1 hit in 4 trials gives 0.25, where
    // integers would give 0.
    const double ratio = static_cast<double>(hitCount) / static_cast<double>(trialCount);
    std::string line = english ? "Trials=" : "総カウント=";
    line += IntText(trialCount);
    line += english ? ", Hits=" : ", 当たり=";
    line += IntText(hitCount);
    line += english ? ", Ratio=" : ", 割合=";
    line += RatioText(ratio, decimalSeparator);
    return line;
}

} // namespace corvanel
