// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The words of the lines corvanel-cli writes for --target and of the lines
// --exact adds, kept together so that they can follow a language.

#include <string_view>

namespace corvanel {

struct TPlanTexts {
    // --target, one "label: value" line each; {n} is a draw count.
    std::string_view Target;
    std::string_view Draws;
    std::string_view DrawsUnit;        // after a count of draws
    std::string_view ProbabilityAt;    // {n}: the draw count
    std::string_view Expected;
    std::string_view None;             // a figure there is none of, before its reason
    // Why no draw count reaches the target; {card} is a card's letter, {pool}
    // the pool, {target} the target, {limit} the largest draw count.
    std::string_view CardNeverDrawn;
    std::string_view CardJoin;         // between the letters of several cards
    std::string_view PastDrawLimit;
    std::string_view NeverExactlyOne;  // a target of 1 that no count reaches
    std::string_view ExpectedNever;    // the expected draws of needs never met
    // --exact's lines on the generator's cycle.
    std::string_view DistinctTrials;
    std::string_view CycleLimit;
};

inline constexpr TPlanTexts PlanTexts{
    .Target = "目標の確率: ",
    .Draws = "必要な引く回数: ",
    .DrawsUnit = " 回",
    .ProbabilityAt = "{n} 回での確率: ",
    .Expected = "引く回数の期待値: ",
    .None = "なし",
    .CardNeverDrawn = "山札 {pool} 枚では乱数のどの値もカード{card}にならず、{card}は一度も出ないため、"
                      "何回引いても条件を満たせません",
    .CardJoin = "と",
    .PastDrawLimit = "扱える上限の {limit} 回引いても確率 {target} に届かないため",
    .NeverExactlyOne = "確率がちょうど 1 になる回数は {limit} 回までに見つかりません。確率は 1 に近づくだけで、"
                       "1 と計算されるのは 1 との差が丸めで消えたときだけです。1 との差が約 1e-14 より小さいところでは"
                       "計算の誤差で値が上下するため、そうなる回数が見つからないことがあります。"
                       "0.999999 のように 1 より小さい目標を指定してください",
    .ExpectedNever = "条件を満たせないため",
    .DistinctTrials = "distinct trials: ",
    .CycleLimit = "cycle limit: ",
};

} // namespace corvanel
