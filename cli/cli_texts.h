// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The words corvanel-cli writes, one table per language and purpose: its
// usage errors, --target's lines and --exact's, and a run's messages.
// --target's lines follow the trial lines' language (Japanese unless --lang
// en); the others follow the messages' (English unless --lang ja). --help
// stays English: it is derived from the option table.

#include "text/language.h"

#include <cerrno>
#include <string_view>

namespace corvanel {

// The program's own words about its command line; {option}, {other},
// {text}, {low} and {high} stand for what they name. A space stands between
// Japanese and digits or Latin letters, not between Japanese words: the
// problems bring their own.
struct TUsageTexts {
    std::string_view Line;     // {text}: the problem
    std::string_view BadValue; // {option}, {text} and then the problem
    std::string_view NotAnInteger;
    std::string_view OutOfRange; // {low}, {high}
    std::string_view NotASeed;
    std::string_view NotALanguage;
    std::string_view NotADecimal;
    std::string_view TargetOutOfRange;
    std::string_view TargetRoundsToOne;
    std::string_view UnknownOption;      // {text}
    std::string_view UnexpectedArgument; // {text}
    std::string_view NotTogether;        // {option}, {other}
    std::string_view CurveWithJson;
    std::string_view NeedsOption;  // {option}, {other}
    std::string_view NeedsAValue;  // {option}
    std::string_view TakesNoValue; // {option}, {text}
    // The draw models' values.
    std::string_view NotAChance;
    std::string_view ChanceOutOfRange;
    std::string_view ChanceTooManyPlaces;
    std::string_view NotAnAmount;
    std::string_view NeedWithoutChance; // {option}, {other}
    std::string_view ChancesOverOne;
    std::string_view CopiesOverDeck;
    std::string_view DrawsOverDeck; // {high}
    // A person's own draws.
    std::string_view HitsOverDraws; // {draws}
    std::string_view LevelOutOfRange;
};

inline constexpr TUsageTexts EnglishUsageTexts{
    .Line = "corvanel-cli: {text}; see --help\n",
    .BadValue = "{option}: '{text}' ",
    .NotAnInteger = "is not a 32-bit integer",
    .OutOfRange = "is out of range {low} to {high}",
    .NotASeed = "is not a seed from 0 to 4294967295",
    .NotALanguage = "is not en or ja",
    .NotADecimal = "is not a decimal such as 0.9",
    .TargetOutOfRange = "is out of range: a target is over 0 and at most 1",
    .TargetRoundsToOne = "is under 1 by less than a double tells apart from 1: give 1, or at most "
                         "0.9999999999999999",
    .UnknownOption = "unknown option '{text}'",
    .UnexpectedArgument = "unexpected argument '{text}'",
    .NotTogether = "{option} and {other} do not go together",
    .CurveWithJson = "--curve writes CSV: not with --json",
    .NeedsOption = "{option} needs {other}",
    .NeedsAValue = "{option}: needs a value",
    .TakesNoValue = "{option}: takes no value, got '{text}'",
    .NotAChance = "is not a chance such as 0.75% or 0.0075",
    .ChanceOutOfRange = "is out of range 0 to 1 (0% to 100%)",
    .ChanceTooManyPlaces = "has more decimal places than a chance keeps (9, or 7 before %)",
    .NotAnAmount = "is not a decimal of at least 0 such as 150 or 2.5",
    .NeedWithoutChance = "{option} above 0 needs {other}: once a chance is given, every needed card needs one",
    .ChancesOverOne = "--rate-a, --rate-b and --rate-c add up to more than 1",
    .CopiesOverDeck = "--copies-a, --copies-b and --copies-c add up to more than the deck's --total",
    .DrawsOverDeck = "is more than the deck's {high} cards (--total)",
    .HitsOverDraws = "is more than the draws ({draws})",
    .LevelOutOfRange = "is out of range: a level is over 0 and under 1, such as 0.95",
};

inline constexpr TUsageTexts JapaneseUsageTexts{
    .Line = "corvanel-cli: {text} (--help を参照)\n",
    .BadValue = "{option}: '{text}' は",
    .NotAnInteger = " 32 ビットの整数ではありません",
    .OutOfRange = " {low} から {high} の範囲にありません",
    .NotASeed = " 0 から 4294967295 の乱数の種ではありません",
    .NotALanguage = " en か ja ではありません",
    .NotADecimal = " 0.9 のような小数ではありません",
    .TargetOutOfRange = "範囲外です: 目標は 0 より大きく 1 以下です",
    .TargetRoundsToOne = " 1 より小さいものの、その差が倍精度では 1 と区別できません: 1 か、"
                         "0.9999999999999999 以下を指定してください",
    .UnknownOption = "不明なオプション '{text}'",
    .UnexpectedArgument = "余分な引数 '{text}'",
    .NotTogether = "{option} と {other} は一緒に使えません",
    .CurveWithJson = "--curve は CSV を書きます: --json とは使えません",
    .NeedsOption = "{option} は {other} と一緒に使います",
    .NeedsAValue = "{option}: 値がありません",
    .TakesNoValue = "{option}: 値をとりませんが '{text}' が付いています",
    .NotAChance = " 0.75% や 0.0075 のような確率ではありません",
    .ChanceOutOfRange = " 0 から 1 (0% から 100%) の範囲にありません",
    .ChanceTooManyPlaces = "小数の桁が多すぎます (9 桁まで、% では 7 桁まで)",
    .NotAnAmount = " 150 や 2.5 のような 0 以上の小数ではありません",
    .NeedWithoutChance =
        "{option} が 0 より大きいときは {other} が必要です: 確率を指定したら、必要なカードすべてに指定します",
    .ChancesOverOne = "--rate-a、--rate-b、--rate-c の合計が 1 を超えています",
    .CopiesOverDeck = "--copies-a、--copies-b、--copies-c の合計が山札の --total を超えています",
    .DrawsOverDeck = "山札の {high} 枚 (--total) より多い値です",
    .HitsOverDraws = "引いた回数 ({draws}) より多い値です",
    .LevelOutOfRange = "範囲外です: 信頼水準は 0.95 のように 0 より大きく 1 より小さい値です",
};

inline const TUsageTexts& UsageTextsIn(TLanguage language) {
    return language == TLanguage::English ? EnglishUsageTexts : JapaneseUsageTexts;
}

struct TPlanTexts {
    // --target, one "label: value" line each; {n} is a draw count.
    std::string_view Target;
    std::string_view Draws;
    std::string_view DrawsUnit;     // after a count of draws
    std::string_view ProbabilityAt; // {n}: the draw count
    std::string_view Expected;
    std::string_view None; // a figure there is none of, before its reason
    // Why no draw count reaches the target; {card} is a card's letter, {pool}
    // the pool, {target} the target, {limit} the largest draw count.
    std::string_view CardNeverDrawn;
    std::string_view CardsNeverDrawn; // the same for several cards
    std::string_view CardNoChance;    // the chances model: {card} has a chance of 0
    std::string_view CardsNoChance;
    std::string_view CardOverCopies; // the deck: fewer {card} than needed
    std::string_view CardJoin;       // between the letters of several cards
    std::string_view NeverCertain;   // a target of 1 that a miss never leaves; {limit}
    // With --cost and --budget.
    std::string_view BudgetDraws;
    std::string_view InBudget;
    std::string_view TargetCost;
    std::string_view ExpectedCost;
    std::string_view PastDrawLimit;
    std::string_view ExpectedNever;      // the expected draws of needs never met
    std::string_view ExpectedOutOfReach; // the expected draws past the exact answer's work budget
    // --exact's lines on the generator's cycle.
    std::string_view DistinctTrials;
    std::string_view CycleLimit;
};

inline constexpr TPlanTexts JapanesePlanTexts{
    .Target = "目標の確率: ",
    .Draws = "必要な引く回数: ",
    .DrawsUnit = " 回",
    .ProbabilityAt = "{n} 回での確率: ",
    .Expected = "揃うまでの平均の回数: ",
    .None = "なし",
    .CardNeverDrawn = "山札 {pool} 枚では乱数のどの値もカード{card}にならず、{card}は一度も出ないため、"
                      "何回引いても条件を満たせません",
    .CardsNeverDrawn = "山札 {pool} 枚では乱数のどの値もカード{card}にならず、{card}は一度も出ないため、"
                       "何回引いても条件を満たせません",
    .CardNoChance = "カード{card}の確率が 0 で、{card}は一度も出ないため、何回引いても条件を満たせません",
    .CardsNoChance = "カード{card}の確率が 0 で、{card}は一度も出ないため、何回引いても条件を満たせません",
    .CardOverCopies = "山札のカード{card}が必要な枚数より少ないため、何回引いても条件を満たせません",
    .CardJoin = "と",
    .NeverCertain = "{limit} 回までのどの回数でも外れる可能性が残るため (確率は 1 に近づくだけで 1 になりません)",
    .BudgetDraws = "予算で引ける回数: ",
    .InBudget = "予算内での確率: ",
    .TargetCost = "必要な引く回数の費用: ",
    .ExpectedCost = "揃うまでの平均の費用: ",
    .PastDrawLimit = "扱える上限の {limit} 回引いても確率 {target} に届かないため",
    .ExpectedNever = "条件を満たせないため",
    .ExpectedOutOfReach = "厳密に求めるには大きすぎるため",
    .DistinctTrials = "異なる試行の数: ",
    .CycleLimit = "実行の極限: ",
};

inline constexpr TPlanTexts EnglishPlanTexts{
    .Target = "target: ",
    .Draws = "draws needed: ",
    .DrawsUnit = "",
    .ProbabilityAt = "probability at {n} draws: ",
    .Expected = "average draws until met: ",
    .None = "none",
    .CardNeverDrawn = "with a pool of {pool}, no value of the generator gives card {card}, so {card} never "
                      "comes up and no number of draws meets the needs",
    .CardsNeverDrawn = "with a pool of {pool}, no value of the generator gives cards {card}, so {card} never "
                       "come up and no number of draws meets the needs",
    .CardNoChance = "card {card} has a chance of 0, so {card} never comes up and no number of draws meets the needs",
    .CardsNoChance = "cards {card} have a chance of 0, so {card} never come up and no number of draws meets the "
                     "needs",
    .CardOverCopies = "the deck holds fewer of card {card} than needed, so no number of draws meets the needs",
    .CardJoin = " and ",
    .NeverCertain = "a miss stays possible at every draw count up to {limit}: the probability comes closer to 1 "
                    "but never reaches it",
    .BudgetDraws = "draws the budget buys: ",
    .InBudget = "probability within the budget: ",
    .TargetCost = "cost of the draws needed: ",
    .ExpectedCost = "average cost: ",
    .PastDrawLimit = "even {limit} draws, the most there can be, do not reach the probability {target}",
    .ExpectedNever = "the needs can never be met",
    .ExpectedOutOfReach = "too large to work out exactly",
    .DistinctTrials = "distinct trials: ",
    .CycleLimit = "run's limit: ",
};

inline const TPlanTexts& PlanTextsIn(TLanguage language) {
    return language == TLanguage::English ? EnglishPlanTexts : JapanesePlanTexts;
}

// A run's other texts: what --exact adds before the plan's lines, and the
// messages on standard error.
struct TRunTexts {
    const char* SeedNote;      // printf: the seed
    const char* Progress;      // printf: done, of all, trials a second, seconds left
    const char* WriteFailed;   // printf: the reason
    const char* RunFailed;     // printf: the reason no trial could be made
    const char* LimitFailed;   // printf: the reason the run's limit is missing
    const char* EngineUnknown; // printf: CORVANEL_ENGINE's text, the known paths
    const char* EngineLacking; // printf: CORVANEL_ENGINE's text
    std::string_view NoTrials;
    std::string_view Exact;
    std::string_view Ideal;
    std::string_view NoIdeal;
    std::string_view NotComputed; // the cycle limit of a model it is not counted for
    std::string_view Interval;    // before the low end
    std::string_view IntervalTo;  // between the ends
};

inline constexpr TRunTexts EnglishRunTexts{
    .SeedNote = "corvanel-cli: seed %u\n",
    .Progress = "\r\033[K%lld of %lld trials, %.3g trials/s, %.0f s left",
    .WriteFailed = "corvanel-cli: could not write the output: %s\n",
    .RunFailed = "corvanel-cli: could not run the trials: %s\n",
    .LimitFailed = "corvanel-cli: could not count the run's limit: %s\n",
    .EngineUnknown = "corvanel-cli: CORVANEL_ENGINE='%s' is not an engine path (known: %s); ignored\n",
    .EngineLacking = "corvanel-cli: CORVANEL_ENGINE='%s': this CPU lacks that path; ignored\n",
    .NoTrials = "stopped before the first trial\n",
    .Exact = "exact: ",
    .Ideal = "ideal: ",
    .NoIdeal = "none",
    .NotComputed = "not computed for this draw model",
    .Interval = "95% interval: ",
    .IntervalTo = " to ",
};

inline constexpr TRunTexts JapaneseRunTexts{
    .SeedNote = "corvanel-cli: 乱数の種 %u\n",
    .Progress = "\r\033[K試行 %lld / %lld 回、毎秒 %.3g 回、残り %.0f 秒",
    .WriteFailed = "corvanel-cli: 出力を書き込めませんでした: %s\n",
    .RunFailed = "corvanel-cli: 試行を実行できませんでした: %s\n",
    .LimitFailed = "corvanel-cli: 実行の極限を数えられませんでした: %s\n",
    .EngineUnknown = "corvanel-cli: CORVANEL_ENGINE='%s' はエンジンの経路ではありません (使える名前: %s)。無視します\n",
    .EngineLacking = "corvanel-cli: CORVANEL_ENGINE='%s': この CPU にはその経路がありません。無視します\n",
    .NoTrials = "最初の試行の前に止まりました\n",
    .Exact = "厳密な確率: ",
    .Ideal = "理想の確率 (1/N): ",
    .NoIdeal = "なし",
    .NotComputed = "この引き方では計算しません",
    .Interval = "95%信頼区間: ",
    .IntervalTo = " 〜 ",
};

inline const TRunTexts& RunTextsIn(TLanguage language) {
    return language == TLanguage::English ? EnglishRunTexts : JapaneseRunTexts;
}

// The reasons a run or its output most often fails for, in Japanese; the C
// library's own words (English) for the others and in English.
struct TJapaneseReason {
    int Code; // errno
    std::string_view Text;
};

inline constexpr TJapaneseReason JapaneseReasons[] = {
    {ENOSPC, "デバイスに空きがありません"},
    {EPIPE, "パイプが閉じられています"},
    {EBADF, "ファイル記述子が不正です (出力が閉じられています)"},
    {EIO, "入出力エラー"},
    {EAGAIN, "資源が一時的に足りません (スレッドを作れません)"},
    {ENOMEM, "メモリが足りません"},
    {EACCES, "許可がありません"},
    {EFBIG, "ファイルが大きすぎます"},
    {EDQUOT, "ディスクの割り当て量を超えました"},
};

} // namespace corvanel
