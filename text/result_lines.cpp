// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "text/result_lines.h"

#include "text/number_text.h"

#include <algorithm>
#include <charconv>

namespace corvanel {

namespace {

char* WriteText(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

char* WriteInt(char* out, std::int32_t value) {
    // 11 bytes hold any 32-bit value with its sign.
    return std::to_chars(out, out + 11, value).ptr;
}

} // namespace

char* WriteTrialLine(char* out, bool hit, const TTrialTally& tally) {
    out = WriteText(out, hit ? "当たり:A=" : "はずれ:A=");
    out = WriteInt(out, tally.A);
    out = WriteText(out, ", B=");
    out = WriteInt(out, tally.B);
    out = WriteText(out, ",C=");
    return WriteInt(out, tally.C);
}

std::string TrialLine(bool hit, const TTrialTally& tally) {
    char line[MaxTrialLineSize];
    return std::string(line, WriteTrialLine(line, hit, tally));
}

std::string SummaryLine(std::int32_t trialCount, std::int32_t hitCount,
                        std::string_view decimalSeparator) {
    const double ratio = static_cast<double>(hitCount) / static_cast<double>(trialCount);
    std::string line = "総カウント=";
    line += IntText(trialCount);
    line += ", 当たり=";
    line += IntText(hitCount);
    line += ", 割合=";
    line += RatioText(ratio, decimalSeparator);
    return line;
}

} // namespace corvanel
