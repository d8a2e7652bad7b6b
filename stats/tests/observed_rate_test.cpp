// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/observed_rate.h"

#include "stats/analysis_figures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace corvanel {
namespace {

// Figures in the order estimate, Clopper-Pearson low and high, Jeffreys low
// and high, Wilson low and high, posterior mean, low and high, P(X <= k),
// P(X >= k).
using TFigures = std::array<double, 12>;

// Lays a rate and its check out by position, so the test can compare all twelve figures in one
// loop. Only the index ties an entry to its label in FigureNames and to its column in the
// reference rows. Since they are all plain doubles, a change of order here compiles without
// complaint and must be repeated in both of those places.
TFigures Figures(const TObservedRate& rate, const TPublishedCheck& check) {
    return {rate.Estimate,
            rate.ClopperPearson.Low,
            rate.ClopperPearson.High,
            rate.Jeffreys.Low,
            rate.Jeffreys.High,
            rate.Wilson.Low,
            rate.Wilson.High,
            rate.PosteriorMean,
            rate.Posterior.Low,
            rate.Posterior.High,
            check.AtMost,
            check.AtLeast};
}

// Used in failure messages alone: a label out of place fails no test but blames the wrong figure.
constexpr std::array<std::string_view, 12> FigureNames{
    "estimate",    "Clopper-Pearson low", "Clopper-Pearson high", "Jeffreys low",   "Jeffreys high", "Wilson low",
    "Wilson high", "posterior mean",      "posterior low",        "posterior high", "P(X <= k)",     "P(X >= k)"};

// One row of the reference table, filled by position. The first ten expected figures depend on
// `observed` alone (draws, hits, level); the last two and the four flags depend on `chance` as
// well.
struct ObservedCase {
    std::string_view name;
    TObservedDraws observed;
    double chance;
    TFigures expected;
    // True where `chance` lies within that interval. With no hits in 1000 and a chance of 0.003,
    // only the Jeffreys interval, which ends at 0.002508, leaves it out; the other three end
    // between 0.003678 and 0.003827, hence true, false, true, true.
    std::array<bool, 4> inside; // Clopper-Pearson, Jeffreys, Wilson, posterior
};

// GoogleTest prints a failing parameter through this operator, which it finds by being in the
// type's own namespace. Without it the message would show the row's raw bytes.
std::ostream& operator<<(std::ostream& out, const ObservedCase& c) {
    return out << c.name;
}

class ObservedRateCases : public testing::TestWithParam<ObservedCase> {};

// Exact 0 and 1 where the figure is one by definition, else within 1e-9 of
// the figure or 1e-12 absolute near 0.
TEST_P(ObservedRateCases, MatchesTheHighPrecisionReference) {
    const ObservedCase& c = GetParam();
    const std::optional<TObservedRate> rate = ComputeObservedRate(c.observed);
    // ASSERT rather than EXPECT, because `*rate` is read on the next line and dereferencing an
    // empty optional is undefined. The same goes for `check` below.
    ASSERT_TRUE(rate);
    const std::optional<TPublishedCheck> check = CheckPublished(c.observed, *rate, c.chance);
    ASSERT_TRUE(check);
    const TFigures got = Figures(*rate, *check);
    // The checks inside are EXPECTs, so one bad figure does not hide the others: a failing row
    // lists each of them by name.
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double want = c.expected[i];
        // Needs its own branch because the tolerance below would be too kind here: with no hits, a
        // Clopper-Pearson low end of 1e-13 would pass for 0.
        if (want == 0 || want == 1) {
            EXPECT_EQ(got[i], want) << FigureNames[i];
        } else {
            // The two margins meet at 1e-3. A figure of 0.14 is held to 1.4e-10, while one of
            // 4.66e-10 gets the 1e-12 floor, about 0.2 % of its size.
            EXPECT_NEAR(got[i], want, std::max(1e-9 * want, 1e-12)) << FigureNames[i];
        }
    }
    // Compared exactly, as the check is to hand back the chance it was given, not a figure worked
    // out from it.
    EXPECT_EQ(check->Chance, c.chance);
    const std::array<bool, 4> inside{check->InClopperPearson, check->InJeffreys, check->InWilson, check->InPosterior};
    EXPECT_EQ(inside, c.inside);
}

// From stats/tests/observed_rate_reference.py (mpmath, 60 digits, no Boost).
// The first three rows round to the figures computed independently beforehand:
// 7 in 50 gives Clopper-Pearson 0.0581917 to 0.2673960; 2 in 300 gives
// 0.080839 % to 2.3873 %, Jeffreys 0.13879 % to 2.1213 %, Wilson 0.18301 % to
// 2.3978 %, posterior mean 0.99338 % with 0.20601 % to 2.3795 %, and
// P(X <= 2) = 0.571819 % at 3 %; 4 in 240 at 6 % gives P(X <= 4) = 0.105285 %.
INSTANTIATE_TEST_SUITE_P(
    Reference, ObservedRateCases,
    testing::Values(
        ObservedCase{"SevenIn50",
                     {50, 7, 0.95},
                     0.1,
                     {0.14, 0.0581917003403721, 0.2673960024970084, 0.06487170115051851, 0.2553250281563916,
                      0.0695083342701629, 0.2618619371058554, 0.1538461538461538, 0.07024083345730882,
                      0.262551543304546, 0.8778549163987217, 0.2297731581963771},
                     {true, true, true, true}},
        ObservedCase{"TwoIn300",
                     {300, 2, 0.95},
                     0.03,
                     {0.006666666666666667, 0.0008083864127997915, 0.02387349757217365, 0.001387864570396828,
                      0.02121302487019056, 0.001830148357911784, 0.02397758325030697, 0.009933774834437086,
                      0.002060124254045662, 0.02379487200073005, 0.005718189282818047, 0.9988947928040626},
                     {false, false, false, false}},
        ObservedCase{"FourIn240",
                     {240, 4, 0.95},
                     0.06,
                     {0.01666666666666667, 0.004559301975038304, 0.04212112258452689, 0.005651205575786748,
                      0.0391369643477073, 0.006499940721831638, 0.04206218188834188, 0.02066115702479339,
                      0.006769961046221477, 0.04194861659559112, 0.001052846893334388, 0.9997423994028438},
                     {false, false, false, false}},
        ObservedCase{"NoHitsIn1000",
                     {1000, 0, 0.95},
                     0.003,
                     {0, 0, 0.003682083896865671, 0, 0.002508164341422298, 0, 0.003826758485555123,
                      0.0009980039920159681, 2.529219561584834e-5, 0.003678412265034924, 0.04956308282315556, 1},
                     {true, false, true, true}},
        ObservedCase{"AllOf20",
                     {20, 20, 0.9},
                     0.99,
                     {1, 0.8608916593317348, 1, 0.9095235734621277, 1, 0.8808421626390354, 1, 0.9545454545454545,
                      0.8670540889734766, 0.9975604427403311, 1, 0.8179069375972307},
                     {true, true, true, true}},
        ObservedCase{"OneDrawOneHit",
                     {1, 1, 0.95},
                     0.5,
                     {1, 0.02500000000000002, 1, 0.1467463163095752, 1, 0.2065493143772375, 1, 0.6666666666666667,
                      0.158113883008419, 0.9874208829065749, 1, 0.5},
                     {true, true, true, true}},
        ObservedCase{"OneDrawNoHit",
                     {1, 0, 0.5},
                     0.25,
                     {0, 0, 0.75, 0, 0.402849921614484, 0, 0.3126847440825833, 0.3333333333333333, 0.1339745962155614,
                      0.5, 0.75, 1},
                     {true, true, true, true}},
        ObservedCase{"MostDrawsNoHit",
                     {2147483647, 0, 0.95},
                     1e-09,
                     {0, 0, 1.7177683546503e-9, 0, 1.169714654360712e-9, 0, 1.788818657217207e-9, 4.656612870908988e-10,
                      1.17895230577051e-11, 1.717768353850402e-9, 0.1167776420082361, 1},
                     {true, true, true, true}},
        ObservedCase{"MostDraws1000Hits",
                     {2147483647, 1000, 0.99},
                     5e-07,
                     {4.656612875245797e-7, 4.286058542463108e-7, 5.049504559800392e-7, 4.288292034375691e-7,
                      5.047081461603627e-7, 4.292442754879626e-7, 5.051679111680474e-7, 4.661269483779897e-7,
                      4.290525547979319e-7, 5.049504557449033e-7, 0.01202972479386605, 0.9889145015467006},
                     {true, true, true, true}},
        ObservedCase{"MostDrawsAllHits",
                     {2147483647, 2147483647, 0.95},
                     0.999999999,
                     {1, 0.9999999982822316, 1, 0.9999999988302853, 1, 0.9999999982111813, 1, 0.9999999995343387,
                      0.9999999982822316, 0.9999999999882105, 1, 0.1167776491007247},
                     {true, true, true, true}},
        ObservedCase{"NearlyCertainLevel",
                     {10, 3, 0.999999},
                     0.0,
                     {0.3, 0.001613701250400902, 0.9348767115514131, 0.003691224962964465, 0.9170681093433656,
                      0.03117373190348958, 0.8509299868568822, 0.3333333333333333, 0.006294311982209715,
                      0.9111685982582029, 1, 0},
                     {false, false, false, false}},
        ObservedCase{"NearlyEmptyLevel",
                     {10, 3, 1e-06},
                     1.0,
                     {0.3, 0.2585745546205001, 0.3551001527050402, 0.3068234544838547, 0.3068238103114362,
                      0.299999818377558, 0.3000001816225049, 0.3333333333333333, 0.3238042899849293, 0.323804635185478,
                      0, 1},
                     {false, false, false, false}},
        ObservedCase{"TwelveNinesLevel",
                     {1000, 3, 0.999999999999},
                     0.003,
                     {0.003, 1.44373505185078e-7, 0.03684587420963001, 6.172908221597956e-7, 0.03556059520290704,
                      0.0001587937213757863, 0.05393502235829273, 0.003992015968063872, 1.86282344587353e-6,
                      0.0368096964862462, 0.6472320573190901, 0.5771465148207752},
                     {true, true, true, true}}),
    [](const testing::TestParamInfo<ObservedCase>& param) { return std::string(param.param.name); });

// Three entry points have to agree on a bad record: CheckObserved names the problem, while
// ComputeObservedRate and CheckPublished return nothing.
TEST(ObservedRate, RefusesWhatIsNotADrawRecord) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        TObservedDraws observed;
        TObservedProblem problem;
    };
    // The level's range is open, so 0 and 1 themselves are refused. NaN has its own row because
    // every ordered comparison with it is false: a test of the form `level <= 0 || level >= 1`
    // would let it through. The row with -5 draws also has more hits than draws, and so fixes that
    // the draws are reported first.
    const Case cases[] = {
        {{0, 0, 0.95}, TObservedProblem::DrawsOutOfRange},  {{-5, 0, 0.95}, TObservedProblem::DrawsOutOfRange},
        {{10, -1, 0.95}, TObservedProblem::HitsOutOfRange}, {{10, 11, 0.95}, TObservedProblem::HitsOutOfRange},
        {{10, 3, 0}, TObservedProblem::LevelOutOfRange},    {{10, 3, 1}, TObservedProblem::LevelOutOfRange},
        {{10, 3, -0.5}, TObservedProblem::LevelOutOfRange}, {{10, 3, nan}, TObservedProblem::LevelOutOfRange},
    };
    const TObservedRate anyRate{};
    for (const Case& c : cases) {
        EXPECT_EQ(CheckObserved(c.observed), c.problem) << c.observed.Draws << " " << c.observed.Hits;
        EXPECT_FALSE(ComputeObservedRate(c.observed));
        EXPECT_FALSE(CheckPublished(c.observed, anyRate, 0.5));
    }
    const TObservedDraws fine{10, 3, 0.95};
    EXPECT_EQ(CheckObserved(fine), TObservedProblem::None);
    // The record is good here, so the chance alone causes the refusal. Just past either end is
    // refused; 0 and 1 themselves are accepted, as the NearlyCertainLevel and NearlyEmptyLevel
    // rows show.
    for (const double chance : {-0.001, 1.001, nan}) {
        EXPECT_FALSE(CheckPublished(fine, *ComputeObservedRate(fine), chance)) << chance;
    }
}

// The analysis window's CSV: a row per figure, read back to the same doubles.
TEST(ObservedRate, CsvHasARowPerFigure) {
    const TObservedDraws observed{300, 2, 0.95};
    TMoreFigures more;
    more.Observed = observed;
    // Has to be set before the next line, which reads it to place the published chance against the
    // intervals.
    more.ObservedRate = ComputeObservedRate(observed);
    more.Published = CheckPublished(observed, *more.ObservedRate, 0.03);
    std::istringstream csv(FiguresCsv(TRunFigures{}, std::nullopt, more));
    std::map<std::string, std::array<std::string, 3>> rows;
    for (std::string line; std::getline(csv, line);) {
        std::istringstream fields(line);
        // Declared afresh for each line: a getline on a stream already at its end leaves its
        // string untouched, so a short line gives empty fields and not those of the line before.
        std::string section, name;
        std::array<std::string, 3> values;
        std::getline(fields, section, ',');
        std::getline(fields, name, ',');
        for (std::string& value : values) {
            std::getline(fields, value, ',');
        }
        // Rows of other sections are dropped, so a name they share with this one cannot overwrite
        // a figure.
        if (section == "observed") {
            rows[name] = values;
        }
    }
    const TObservedRate& rate = *more.ObservedRate;
    // An empty field becomes -1, which none of the figures below can equal, where std::stod would
    // throw. It covers a missing row too: `rows[...]` then inserts three empty strings, and the
    // comparison fails instead of the test ending in an exception.
    const auto number = [](const std::string& text) { return text.empty() ? -1.0 : std::stod(text); };
    // The counts are compared as text, so a form such as 300.0 would fail.
    EXPECT_EQ(rows["draws"][0], "300");
    EXPECT_EQ(rows["hits"][0], "2");
    // Exact equality from here on: the CSV must carry enough digits for each double to survive the
    // trip through text, up to 17 significant ones.
    EXPECT_EQ(number(rows["level"][0]), 0.95);
    EXPECT_EQ(number(rows["estimate"][0]), rate.Estimate);
    // The first value column holds a single figure, the second and third an interval's low and
    // high ends. The posterior row uses the first for its mean as well.
    EXPECT_EQ(number(rows["clopper_pearson"][1]), rate.ClopperPearson.Low);
    EXPECT_EQ(number(rows["clopper_pearson"][2]), rate.ClopperPearson.High);
    EXPECT_EQ(number(rows["jeffreys"][1]), rate.Jeffreys.Low);
    EXPECT_EQ(number(rows["wilson"][2]), rate.Wilson.High);
    EXPECT_EQ(number(rows["posterior"][0]), rate.PosteriorMean);
    EXPECT_EQ(number(rows["posterior"][1]), rate.Posterior.Low);
    EXPECT_EQ(number(rows["published"][0]), 0.03);
    EXPECT_EQ(number(rows["p_at_most"][0]), more.Published->AtMost);
    EXPECT_EQ(number(rows["p_at_least"][0]), more.Published->AtLeast);
    // Catches a row too many. A missing one would not show in this count, as the lookups above
    // insert the names they ask for; it fails at its own comparison instead.
    EXPECT_EQ(rows.size(), 11u);
}

} // namespace
} // namespace corvanel
