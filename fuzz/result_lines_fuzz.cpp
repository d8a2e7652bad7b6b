// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// TrialLine and SummaryLine on arbitrary counts. Input, through
// FuzzedDataProvider: the verdict, the decimal separator, then five int32:
// A, B, C, trial count, hit count.
//
// The program itself only passes counts from 0 up, hits never above trials and
// at least one trial; anything else here only has to come out well-formed.

#include "fuzz/fuzz_support.h"
#include "text/number_text.h"
#include "text/result_lines.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvanel {
namespace {

constexpr std::array<std::string_view, 3> Separators = {".", ",", "\u066B"};

bool ReadsCount(TTextCursor& cursor, std::int32_t expected) {
    return cursor.Integer() == expected;
}

std::string Counts(std::int32_t a, std::int32_t b, std::int32_t c) {
    return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
}

void CheckTrialLine(bool hit, const TTrialTally& tally) {
    const std::string line = TrialLine(hit, tally);
    TTextCursor cursor(line);
    const bool wellFormed = cursor.Literal(hit ? "当たり:" : "はずれ:") && cursor.Literal("A=") &&
        ReadsCount(cursor, tally.A) && cursor.Literal(", B=") && ReadsCount(cursor, tally.B) && cursor.Literal(",C=") &&
        ReadsCount(cursor, tally.C) && cursor.Rest().empty();
    Require(wellFormed, "verdict, then A=, B=, C= with the counts", [&] {
        return std::string(hit ? "hit " : "miss ") + Counts(tally.A, tally.B, tally.C) + "\nline \"" + line + "\"";
    });
}

// A run that has not counted a trial has no ratio; the texts only say so.
std::string_view NoTrialRatio(std::int32_t hitCount) {
    if (hitCount == 0) {
        return "NAN";
    }
    return hitCount > 0 ? "INF" : "-INF";
}

void CheckSummaryLine(std::int32_t trialCount, std::int32_t hitCount, std::string_view separator) {
    const std::string line = SummaryLine(trialCount, hitCount, separator);
    TTextCursor cursor(line);
    const bool wellFormed = cursor.Literal("総カウント=") && ReadsCount(cursor, trialCount) &&
        cursor.Literal(", 当たり=") && ReadsCount(cursor, hitCount) && cursor.Literal(", 割合=");
    const auto describe = [&] {
        return "trials " + std::to_string(trialCount) + " hits " + std::to_string(hitCount) + " separator \"" +
            std::string(separator) + "\"\nline \"" + line + "\"";
    };
    Require(wellFormed, "total count, hits, then the ratio", describe);

    const std::string_view ratio = cursor.Rest();
    if (trialCount == 0) {
        Require(ratio == NoTrialRatio(hitCount), "no trials: the ratio is NAN, INF or -INF", describe);
        return;
    }
    const double quotient = static_cast<double>(hitCount) / static_cast<double>(trialCount);
    Require(ratio == RatioText(quotient, separator), "the ratio is the quotient's RatioText", describe);
}

} // namespace
} // namespace corvanel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool hit = input.ConsumeBool();
    const auto separator = input.PickValueInArray(corvanel::Separators);
    corvanel::TTrialTally tally;
    tally.A = input.ConsumeIntegral<std::int32_t>();
    tally.B = input.ConsumeIntegral<std::int32_t>();
    tally.C = input.ConsumeIntegral<std::int32_t>();
    const auto trialCount = input.ConsumeIntegral<std::int32_t>();
    const auto hitCount = input.ConsumeIntegral<std::int32_t>();

    corvanel::CheckTrialLine(hit, tally);
    corvanel::CheckSummaryLine(trialCount, hitCount, separator);
    return 0;
}
