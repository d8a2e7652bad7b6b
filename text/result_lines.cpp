#include "text/result_lines.h"

#include "text/number_text.h"

namespace corvanel {

void AppendTrialLine(std::string& out, bool hit, const TTrialTally& tally) {
    out += hit ? "当たり:A=" : "はずれ:A=";
    AppendIntText(out, tally.A);
    out += ", B=";
    AppendIntText(out, tally.B);
    out += ",C=";
    AppendIntText(out, tally.C);
}

std::string TrialLine(bool hit, const TTrialTally& tally) {
    std::string line;
    AppendTrialLine(line, hit, tally);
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
