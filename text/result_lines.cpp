// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/result_lines.h"

#include "text/number_text.h"

namespace corvanel {

std::string TrialLine(bool hit, const TTrialTally& tally) {
    std::string line = hit ? "当たり:" : "はずれ:";
    line += "A=";
    line += IntText(tally.A);
    line += ", B=";
    line += IntText(tally.B);
    line += ",C=";
    line += IntText(tally.C);
    return line;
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
