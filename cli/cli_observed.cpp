// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "cli/cli_observed.h"

#include "cli/cli_json.h"
#include "cli/cli_plan.h"
#include "text/number_text.h"

#include <string_view>

namespace corvanel {

namespace {

// The words of the lines in each language; {k} is the hits, {hits} the
// English noun in its number.
struct TObservedTexts {
    std::string_view Draws;
    std::string_view Hits;
    std::string_view Level;
    std::string_view Estimate;
    std::string_view ClopperPearson;
    std::string_view Jeffreys;
    std::string_view Wilson;
    std::string_view PosteriorMean;
    std::string_view Posterior;
    std::string_view To; // between an interval's ends
    std::string_view Advertised;
    std::string_view AtMost;  // {k}
    std::string_view AtLeast; // {k}
    std::string_view Inside;  // after an interval that holds the advertised chance
    std::string_view Outside; // after one that does not
};

// The labels carry their own separator and trailing space, since ObservedText joins label and
// value with nothing between. There is no {hits} here, which WithHits allows for.
constexpr TObservedTexts JapaneseTexts{
    .Draws = "引いた回数: ",
    .Hits = "当たりの数: ",
    .Level = "信頼水準: ",
    .Estimate = "推定値: ",
    .ClopperPearson = "Clopper–Pearson 区間: ",
    .Jeffreys = "Jeffreys 区間: ",
    .Wilson = "Wilson 区間: ",
    .PosteriorMean = "事後平均 (一様事前分布): ",
    .Posterior = "事後分布の中央区間: ",
    .To = " 〜 ",
    .Advertised = "公表された確率: ",
    .AtMost = "公表どおりなら当たりが {k} 回以下になる確率: ",
    .AtLeast = "公表どおりなら当たりが {k} 回以上になる確率: ",
    .Inside = " (公表値を含む)",
    .Outside = " (公表値を含まない)",
};

// In the order of the struct's members, as designated initializers require; a member left out
// would be an empty text.
constexpr TObservedTexts EnglishTexts{
    .Draws = "draws: ",
    .Hits = "hits: ",
    .Level = "level: ",
    .Estimate = "estimate: ",
    .ClopperPearson = "Clopper-Pearson interval: ",
    .Jeffreys = "Jeffreys interval: ",
    .Wilson = "Wilson interval: ",
    .PosteriorMean = "posterior mean (uniform prior): ",
    .Posterior = "posterior central interval: ",
    .To = " to ",
    .Advertised = "advertised chance: ",
    .AtMost = "P({k} {hits} or fewer) at the advertised chance: ",
    .AtLeast = "P({k} {hits} or more) at the advertised chance: ",
    .Inside = " (advertised chance inside)",
    .Outside = " (advertised chance outside)",
};

// Fills the first {k} and the first {hits}; a pattern without one of them keeps the rest as it is.
// With 1 hit, "P({k} {hits} or fewer)" becomes "P(1 hit or fewer)"; with 0 it reads "0 hits".
std::string WithHits(std::string_view pattern, std::int32_t hits) {
    std::string text(pattern);
    if (const auto at = text.find("{k}"); at != std::string::npos) {
        text.replace(at, 3, IntText(hits));
    }
    if (const auto at = text.find("{hits}"); at != std::string::npos) {
        text.replace(at, 6, hits == 1 ? "hit" : "hits");
    }
    return text;
}

} // namespace

// Check is filled exactly when a chance is advertised, and ObservedText and ObservedJson go by
// Check alone to decide whether to write the advertised figures.
std::optional<TObservedFigures> ComputeObservedFigures(const TObservedDraws& observed,
                                                       std::optional<TChance> advertised) {
    const std::optional<TObservedRate> rate = ComputeObservedRate(observed);
    // Without a rate there is nothing to check the advertised chance against, so the whole result
    // is empty.
    if (!rate) {
        return std::nullopt;
    }
    TObservedFigures figures{observed, *rate, advertised, std::nullopt};
    if (advertised) {
        figures.Check = CheckPublished(observed, *rate, advertised->Value());
    }
    return figures;
}

std::string ObservedText(const TObservedFigures& figures, TLanguage language) {
    // Any language other than English gets the Japanese lines.
    const TObservedTexts& texts = language == TLanguage::English ? EnglishTexts : JapaneseTexts;
    const TObservedRate& rate = figures.Rate;
    // One interval line with its newline. The verdict on the advertised chance is added only with
    // a Check; without one, inside is ignored.
    const auto interval = [&](std::string_view label, const TInterval& ends, bool inside) {
        std::string line =
            std::string(label) + SignificantText(ends.Low) + std::string(texts.To) + SignificantText(ends.High);
        if (figures.Check) {
            line += inside ? texts.Inside : texts.Outside;
        }
        return line + "\n";
    };
    // With no Check, a default one lets the calls below read its flags without a test of their
    // own; interval leaves them unused then.
    const TPublishedCheck check = figures.Check.value_or(TPublishedCheck{});
    std::string lines = std::string(texts.Draws) + IntText(figures.Observed.Draws) + "\n";
    lines += std::string(texts.Hits) + IntText(figures.Observed.Hits) + "\n";
    // The level, like the advertised chance below, is an input and goes through ShortestText,
    // which reads back as the same value; the computed figures go through SignificantText.
    lines += std::string(texts.Level) + ShortestText(figures.Observed.Level) + "\n";
    lines += std::string(texts.Estimate) + SignificantText(rate.Estimate) + "\n";
    lines += interval(texts.ClopperPearson, rate.ClopperPearson, check.InClopperPearson);
    lines += interval(texts.Jeffreys, rate.Jeffreys, check.InJeffreys);
    lines += interval(texts.Wilson, rate.Wilson, check.InWilson);
    lines += std::string(texts.PosteriorMean) + SignificantText(rate.PosteriorMean) + "\n";
    lines += interval(texts.Posterior, rate.Posterior, check.InPosterior);
    if (figures.Check) {
        lines += std::string(texts.Advertised) + ShortestText(check.Chance) + "\n";
        lines += WithHits(texts.AtMost, figures.Observed.Hits) + SignificantText(check.AtMost) + "\n";
        lines += WithHits(texts.AtLeast, figures.Observed.Hits) + SignificantText(check.AtLeast) + "\n";
    }
    return lines;
}

// Passes the doubles themselves to TJsonObject rather than the SignificantText that ObservedText
// writes, so a reader gets the figures back as the same values. The keys keep this order in the
// output.
std::string ObservedJson(const TObservedFigures& figures) {
    const TObservedRate& rate = figures.Rate;
    TJsonObject json;
    json.Add("draws", figures.Observed.Draws)
        .Add("hits", figures.Observed.Hits)
        .Add("level", figures.Observed.Level)
        .Add("estimate", rate.Estimate)
        .Add("clopper_pearson_low", rate.ClopperPearson.Low)
        .Add("clopper_pearson_high", rate.ClopperPearson.High)
        .Add("jeffreys_low", rate.Jeffreys.Low)
        .Add("jeffreys_high", rate.Jeffreys.High)
        .Add("wilson_low", rate.Wilson.Low)
        .Add("wilson_high", rate.Wilson.High)
        .Add("posterior_mean", rate.PosteriorMean)
        .Add("posterior_low", rate.Posterior.Low)
        .Add("posterior_high", rate.Posterior.High);
    // Without an advertised chance these keys are absent, not null.
    if (figures.Check) {
        json.Add("advertised", figures.Check->Chance)
            .Add("p_at_most", figures.Check->AtMost)
            .Add("p_at_least", figures.Check->AtLeast);
    }
    return json.Line();
}

} // namespace corvanel
