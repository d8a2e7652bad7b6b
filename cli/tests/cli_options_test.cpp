// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "cli/cli_options.h"

#include "text/reproducing_command.h"
#include "text/tests/test_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace corvanel {
namespace {

// Puts the program's name in front, so the arguments reach ParseCliOptions as main() would pass
// them. args is taken by value because the insert changes it, and argv holds pointers into its
// strings: the insert has to come before the pointers are collected, and they are good only until
// Parse returns. argv has no null pointer after its last entry, so only the count marks its end.
std::variant<TCliOptions, TCliExit> Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "corvanel-cli");
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    // The 4 is the thread count to use when --threads is not given; the test of the defaults
    // expects it back in Threads.
    return ParseCliOptions(static_cast<int>(argv.size()), argv.data(), 4);
}

// A test name for a command line: each argument as NameForText spells it,
// an option without its leading dashes, a bare "--" as EndOfOptions.
std::string ArgsName(const std::vector<std::string>& args) {
    std::string name;
    for (const std::string& arg : args) {
        // A bare "--" is two characters long and is left out here: taking its dashes away would
        // leave an empty text.
        const bool option = arg.starts_with("--") && arg.size() > 2;
        // An underscore goes between arguments, so {"--trials", "0"} becomes the names of "trials"
        // and "0" joined by "_". With the dashes gone, "--log" and "log" spell the same name; two
        // such rows in one table would clash, as GoogleTest wants names unique within an
        // instantiation.
        name += (name.empty() ? "" : "_") + (arg == "--" ? "EndOfOptions" : NameForText(option ? arg.substr(2) : arg));
    }
    // GoogleTest takes no empty test name, and the languages' table has a row without arguments.
    return name.empty() ? "NoArguments" : name;
}

// For command lines that should parse. A refusal is recorded as a failure with its message, and
// default options are returned, so the calling test goes on and may report further mismatches.
// ASSERT_* is no choice here: it needs a function returning void.
TCliOptions Accepted(const std::vector<std::string>& args) {
    auto parsed = Parse(args);
    if (const TCliExit* exit = std::get_if<TCliExit>(&parsed)) {
        ADD_FAILURE() << "rejected: " << exit->Stderr;
        return {};
    }
    return std::get<TCliOptions>(parsed);
}

// The numbers are written out rather than taken from the window's code, so a default changed there
// has to be changed here too.
TEST(CliOptions, DefaultsAreTheWindowsInitialFields) {
    const TCliOptions options = Accepted({});
    EXPECT_EQ(options.Settings.PoolSize, 99);
    EXPECT_EQ(options.Settings.DrawsPerTrial, 250);
    EXPECT_EQ(options.Settings.NeedA, 2);
    EXPECT_EQ(options.Settings.NeedB, 2);
    EXPECT_EQ(options.Settings.NeedC, 0);
    EXPECT_EQ(options.Seed, std::nullopt);
    EXPECT_EQ(options.Trials, 1000);
    EXPECT_EQ(options.Threads, 4u);
    // One check for three flags: the "or" is false only when each of them is false.
    EXPECT_FALSE(options.Log || options.Json || options.Quiet);
}

TEST(CliOptions, ValuesInTheFieldGrammar) {
    // Each value stands for a rule of the grammar. $FFFFFFFF is read as a 32-bit pattern and so
    // gives -1, --nums= carries its value after the equals sign, "  +7" may have leading blanks
    // and a plus, 0x10 is 16, and "-1" as an argument of its own is a value although it starts
    // with a dash.
    const TCliOptions options =
        Accepted({"--total", "$FFFFFFFF", "--nums=-2147483648", "--count-a", "  +7", "--count-b", "0x10", "--count-c",
                  "-1", "--seed", "4294967295", "--trials", "2147483647", "--threads", "3", "--log", "--quiet"});
    EXPECT_EQ(options.Settings.PoolSize, -1);
    EXPECT_EQ(options.Settings.DrawsPerTrial, INT32_MIN);
    EXPECT_EQ(options.Settings.NeedA, 7);
    EXPECT_EQ(options.Settings.NeedB, 16);
    EXPECT_EQ(options.Settings.NeedC, -1);
    // Above the largest signed 32-bit value, which the number fields refuse as decimal text; the
    // seed is unsigned.
    EXPECT_EQ(options.Seed, 4294967295u);
    EXPECT_EQ(options.Trials, 2147483647);
    EXPECT_EQ(options.Threads, 3u);
    EXPECT_TRUE(options.Log && options.Quiet);
}

// A text and the seed it gives, or nothing where the text is refused.
struct TSeedsCase {
    std::string_view Text;
    std::optional<std::uint32_t> Expected;
};
// The rows sit on the edges: 2147483648 is one past the signed limit and still a seed, 4294967295
// is the last one, and 4294967296, in hexadecimal $100000000, is one too many. Leading blanks are
// accepted and trailing ones are not; "-0" is zero, while "-1" is refused rather than wrapped to
// 4294967295.
const TSeedsCase SeedsRows[] = {
    {"0", 0u},
    {"-0", 0u},
    {"+12", 12u},
    {" 12", 12u},
    {"2147483648", 2147483648u},
    {"4294967295", 4294967295u},
    {"$FFFFFFFF", 4294967295u},
    {"0x80000000", 2147483648u},
    {"4294967296", std::nullopt},
    {"-1", std::nullopt},
    {"12 ", std::nullopt},
    {"", std::nullopt},
    {"+", std::nullopt},
    {"1e3", std::nullopt},
    {"$100000000", std::nullopt},
    {"++1", std::nullopt},
};

class SeedsCases : public testing::TestWithParam<TSeedsCase> {};

// Calls ParseSeed itself rather than going through a command line, so the empty text is judged by
// the seed grammar and not by the check for a missing value.
TEST_P(SeedsCases, SeedsFromZeroToTheUnsignedLimit) {
    const TSeedsCase& c = GetParam();
    // The quotes in the failure message make blanks such as those of "12 " visible.
    EXPECT_EQ(ParseSeed(c.Text), c.Expected) << '"' << c.Text << '"';
}

// The test names come from the texts alone, so a text may stand only once in the table.
INSTANTIATE_TEST_SUITE_P(Rows, SeedsCases, testing::ValuesIn(SeedsRows),
                         [](const testing::TestParamInfo<TSeedsCase>& row) { return NameForText(row.param.Text); });

// A refused command line and its message, after "corvanel-cli: " and before "; see --help\n".
struct TRefusal {
    // Without the program's name, which Parse adds.
    std::vector<std::string> Args;
    std::string Message;
};

// Returns a pointer into parsed, or null if the command line was accepted. The caller has to keep
// the variant in a variable: with a temporary passed in, the pointer would dangle once the
// statement ends. It also has to check for null before reading Stderr.
const TCliExit* Rejected(const std::variant<TCliOptions, TCliExit>& parsed) {
    const TCliExit* exit = std::get_if<TCliExit>(&parsed);
    if (exit != nullptr) {
        // Non-fatal, so a wrong status still lets the caller compare the message and report both.
        EXPECT_EQ(exit->Status, UsageErrorStatus);
        EXPECT_EQ(exit->Stdout, "");
    }
    return exit;
}

// Every refused command line exits 2, names the option and its text, and
// writes nothing to standard output.
class Refusals : public testing::TestWithParam<TRefusal> {};

// One body for several tables: each INSTANTIATE_TEST_SUITE_P on Refusals runs it over its own
// rows.
TEST_P(Refusals, ExitTwoNamingTheOptionAndItsText) {
    const auto parsed = Parse(GetParam().Args);
    const TCliExit* exit = Rejected(parsed);
    ASSERT_NE(exit, nullptr);
    // Compares the whole text, so a second message or an extra line after the expected one fails
    // as well.
    EXPECT_EQ(exit->Stderr, "corvanel-cli: " + GetParam().Message + "; see --help\n");
}

// Shared by the tables of refusals. Two tables may hold the same arguments, since the
// instantiation's prefix keeps their names apart; within one table they may not repeat.
std::string RefusalName(const testing::TestParamInfo<TRefusal>& row) {
    return ArgsName(row.param.Args);
}

// The grammar is judged before the range: --trials 2147483648 does not fit 32 bits and is called
// no integer, while 0 is one and is out of range. An option's name has to be given in full, so
// --tot is not taken for --total. An option after --count-b is not swallowed as its value, and
// "-x" after --nums is reported as an unknown option, unlike a negative number, which is a value.
const TRefusal RejectedOptionsRows[] = {
    {{"--frobnicate"}, "unknown option '--frobnicate'"},
    {{"stray"}, "unexpected argument 'stray'"},
    // The first of several, in the order given.
    {{"--tot", "5"}, "unknown option '--tot'"},
    {{"5", "--tot"}, "unexpected argument '5'"},
    {{"--total", "abc"}, "--total: 'abc' is not a 32-bit integer"},
    {{"--total", "2147483648"}, "--total: '2147483648' is not a 32-bit integer"},
    {{"--nums", "12 "}, "--nums: '12 ' is not a 32-bit integer"},
    {{"--seed", "-1"}, "--seed: '-1' is not a seed from 0 to 4294967295"},
    {{"--seed", "4294967296"}, "--seed: '4294967296' is not a seed from 0 to 4294967295"},
    {{"--trials", "0"}, "--trials: '0' is out of range 1 to 2147483647"},
    {{"--trials", "2147483648"}, "--trials: '2147483648' is not a 32-bit integer"},
    {{"--threads", "0"}, "--threads: '0' is out of range 1 to 256"},
    {{"--threads", "257"}, "--threads: '257' is out of range 1 to 256"},
    {{"--threads", "x"}, "--threads: 'x' is not a 32-bit integer"},
    {{"--count-b"}, "--count-b: needs a value"},
    {{"--count-b", "--log"}, "--count-b: needs a value"},
    {{"--count-b="}, "--count-b: needs a value"},
    {{"--nums", "-x"}, "unknown option '-x'"},
    {{"--log", "--json"}, "--log and --json do not go together"},
    {{"--json", "--log"}, "--log and --json do not go together"},
    {{"--log=abc"}, "--log: takes no value, got 'abc'"},
    {{"--quiet=0"}, "--quiet: takes no value, got '0'"},
    {{"--lang", "fr"}, "--lang: 'fr' is not en or ja"},
    {{"--lang"}, "--lang: needs a value"},
    {{"--trials", "0", "--lang=en"}, "--trials: '0' is out of range 1 to 2147483647"},
};

INSTANTIATE_TEST_SUITE_P(Options, Refusals, testing::ValuesIn(RejectedOptionsRows), RefusalName);

// A message is one line, and no text from the command line reaches the
// terminal as a control character or an escape sequence.
const TRefusal EchoedTextRows[] = {
    {{"--total", "\x1b[31mred"}, "--total: '\\x1b[31mred' is not a 32-bit integer"},
    {{"--seed", "1\n2"}, "--seed: '1\\n2' is not a seed from 0 to 4294967295"},
    {{"--nums", "\t\r\x7f"}, "--nums: '\\t\\r\\x7f' is not a 32-bit integer"},
    {{"--bogus\x1b]0;title\x07"}, "unknown option '--bogus\\x1b]0;title\\x07'"},
    {{"stray\n"}, "unexpected argument 'stray\\n'"},
    {{"--log=\x1b[2J"}, "--log: takes no value, got '\\x1b[2J'"},
    // C1 controls (CSI here), bidirectional overrides and bytes that are not UTF-8.
    {{"--nums",
      "\xc2\x9b"
      "2J"},
     "--nums: '\\xc2\\x9b2J' is not a 32-bit integer"},
    {{"--nums",
      "1\xe2\x80\xae"
      "2"},
     "--nums: '1\\xe2\\x80\\xae2' is not a 32-bit integer"},
    {{"--nums", "\xff\xc3"}, "--nums: '\\xff\\xc3' is not a 32-bit integer"},
    {{"--nums", "\xed\xa0\x80"}, "--nums: '\\xed\\xa0\\x80' is not a 32-bit integer"}, // a surrogate
    // Text that is already printable stays as it is; a backslash is doubled, so escapes stay unambiguous.
    {{"--nums", "五十"}, "--nums: '五十' is not a 32-bit integer"},
    {{"--nums", "\\x1b"}, "--nums: '\\\\x1b' is not a 32-bit integer"},
};

// Some literals in these rows are split after a \x escape. C++ takes each hex digit that follows
// as part of the escape, so "\x9b2J" written in one piece would be the single value 0x9b2, too
// large for a char, instead of the byte 0x9b followed by "2J".
INSTANTIATE_TEST_SUITE_P(EchoedText, Refusals, testing::ValuesIn(EchoedTextRows), RefusalName);

// Text owns its characters because one row builds its text at run time, with 400 zeros in it.
struct TTargetsCase {
    std::string Text;
    std::optional<double> Expected; // nothing: rejected
    // The message after the quoted text and before "; see --help". Read only when Expected is
    // empty, so accepted rows leave it out.
    std::string_view Problem = "";
};
// The two kinds of refusal: a text that is not written as a decimal, and a decimal whose value
// does not fit. "-0" and "-0.1" are well formed and so belong to the second kind.
const std::string_view notDecimal = "is not a decimal such as 0.9";
const std::string_view outOfRange = "is out of range: a target is over 0 and at most 1";
// The edges come from rounding. Just below 1, doubles lie about 1.1e-16 apart: 0.9999999999999999
// is 1e-16 under 1 and lands on the neighbour below, while 0.99999999999999995 is only 5e-17 under
// and rounds to 1. So the double alone cannot tell whether a text is under, at or over 1. In the
// same way 1e-401, the row with 400 zeros, would round to 0 although it is over 0.
const TTargetsCase TargetsRows[] = {
    {"0.9", 0.9},
    {"1", 1.0},
    {"1.000", 1.0},
    {".5", 0.5},
    {"+0.25", 0.25},
    {"0001.", 1.0},
    // Under the smallest double: still over 0, and every computed probability reaching it reaches that double.
    {"0." + std::string(400, '0') + "1", std::numeric_limits<double>::denorm_min()},
    {"0", std::nullopt, outOfRange},
    {"0.000", std::nullopt, outOfRange},
    {"-0", std::nullopt, outOfRange},
    {"1.5", std::nullopt, outOfRange},
    {"-0.1", std::nullopt, outOfRange},
    {"2", std::nullopt, outOfRange},
    // Rounds to 1 as a double, yet is over 1.
    {"1.00000000000000000001", std::nullopt, outOfRange},
    // Under 1, yet read as 1 by a double: it would be answered as a target of 1.
    {"0.99999999999999995", std::nullopt,
     "is under 1 by less than a double tells apart from 1: give 1, or at most 0.9999999999999999"},
    {"0.9999999999999999", 0.9999999999999999},
    {"nan", std::nullopt, notDecimal},
    {"abc", std::nullopt, notDecimal},
    {"0x1", std::nullopt, notDecimal},
    {"1e-3", std::nullopt, notDecimal},
    {"inf", std::nullopt, notDecimal},
    {"0,9", std::nullopt, notDecimal},
    {" 0.9", std::nullopt, notDecimal},
    {"0.9 ", std::nullopt, notDecimal},
    {".", std::nullopt, notDecimal},
    {"1.2.3", std::nullopt, notDecimal},
    {"90%", std::nullopt, notDecimal},
    {"--5", std::nullopt, notDecimal},
};

class TargetsCases : public testing::TestWithParam<TTargetsCase> {};

// Takes each text down two paths: ParseTarget has to give the value or nothing, and the whole
// command line has to store that same value or refuse with the row's message.
TEST_P(TargetsCases, TargetsAreDecimalsOverZeroUpToOne) {
    const TTargetsCase& c = GetParam();
    EXPECT_EQ(ParseTarget(c.Text), c.Expected) << '"' << c.Text << '"';
    // The text is joined to the option with "=", so that one with a leading dash, such as "--5",
    // arrives as a value and is not looked up as an option.
    auto parsed = Parse({"--target=" + c.Text});
    if (c.Expected) {
        const TCliOptions* options = std::get_if<TCliOptions>(&parsed);
        ASSERT_NE(options, nullptr) << c.Text;
        // Compared exactly, with no tolerance: the row of the smallest double would pass for 0
        // under one.
        EXPECT_EQ(options->Target, c.Expected);
    } else {
        const TCliExit* exit = Rejected(parsed);
        ASSERT_NE(exit, nullptr) << c.Text;
        EXPECT_EQ(exit->Stderr,
                  "corvanel-cli: --target: '" + c.Text + "' " + std::string(c.Problem) + "; see --help\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TargetsCases, testing::ValuesIn(TargetsRows),
                         [](const testing::TestParamInfo<TTargetsCase>& row) { return NameForText(row.param.Text); });

// The empty text stands apart from the table because its message is built differently: it quotes
// no value, whereas the table's test puts the quoted text before the problem.
TEST(CliOptions, TargetsAreDecimalsOverZeroUpToOne) {
    const auto parsedEmpty = Parse({"--target", ""});
    const TCliExit* empty = Rejected(parsedEmpty);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Stderr, "corvanel-cli: --target: needs a value; see --help\n");
}

// The message names --target or --curve first, wherever it stands: --seed 1 --target 0.9 gives the
// same order of names as if --target had come first. When both of these are given, --target is the
// one named first. Clashes are found before values are judged, so --target abc with --trials is
// refused for the pair and not for "abc".
const TRefusal TargetAndCurveRefusalsRows[] = {
    {{"--target", "0.9", "--curve"}, "--target and --curve do not go together"},
    {{"--curve", "--target", "0.9"}, "--target and --curve do not go together"},
    {{"--target", "0.9", "--trials", "5"}, "--target and --trials do not go together"},
    {{"--seed", "1", "--target", "0.9"}, "--target and --seed do not go together"},
    {{"--target", "0.9", "--log"}, "--target and --log do not go together"},
    {{"--target", "0.9", "--threads", "2"}, "--target and --threads do not go together"},
    {{"--target", "0.9", "--exact"}, "--target and --exact do not go together"},
    // Refused whatever the value: the option is not wanted at all.
    {{"--target", "abc", "--trials", "5"}, "--target and --trials do not go together"},
    {{"--curve", "--trials", "5"}, "--curve and --trials do not go together"},
    {{"--curve", "--seed", "1"}, "--curve and --seed do not go together"},
    {{"--curve", "--log"}, "--curve and --log do not go together"},
    {{"--curve", "--threads", "1"}, "--curve and --threads do not go together"},
    {{"--curve", "--exact"}, "--curve and --exact do not go together"},
    {{"--curve", "--json"}, "--curve writes CSV: not with --json"},
    {{"--curve=1"}, "--curve: takes no value, got '1'"},
};

INSTANTIATE_TEST_SUITE_P(TargetAndCurve, Refusals, testing::ValuesIn(TargetAndCurveRefusalsRows), RefusalName);

// The accepting side of the refusals above: a row added there for one of these options has to
// agree with this test.
TEST(CliOptions, TargetAndCurveMakeNoTrialsSoTheRunsOptionsAreRefused) {
    // The card options, --json (for --target) and --quiet go with them.
    const TCliOptions target =
        Accepted({"--target", "0.5", "--json", "--total", "5", "--count-a", "1", "--count-c", "3", "--quiet"});
    EXPECT_EQ(target.Target, 0.5);
    EXPECT_TRUE(target.Json);
    EXPECT_EQ(target.Settings.PoolSize, 5);
    EXPECT_EQ(target.Settings.NeedC, 3);
    const TCliOptions curve = Accepted({"--curve", "--count-b", "7"});
    EXPECT_TRUE(curve.Curve);
    EXPECT_EQ(curve.Settings.NeedB, 7);
    // Without --target there is no target, rather than a default one; that is how a plain run is
    // told apart.
    EXPECT_EQ(Accepted({}).Target, std::nullopt);
}

// A person's own draws: values checked against each other, and nothing of
// a run or of the fields beside them.
const TRefusal ObservedDrawsRefusalsRows[] = {
    {{"--observed-draws", "300", "--observed-hits", "301"}, "--observed-hits: '301' is more than the draws (300)"},
    {{"--observed-draws", "0", "--observed-hits", "0"}, "--observed-draws: '0' is out of range 1 to 2147483647"},
    {{"--observed-draws", "-5", "--observed-hits", "0"}, "--observed-draws: '-5' is out of range 1 to 2147483647"},
    {{"--observed-draws", "many", "--observed-hits", "0"}, "--observed-draws: 'many' is not a 32-bit integer"},
    {{"--observed-draws", "9", "--observed-hits", "-1"}, "--observed-hits: '-1' is out of range 0 to 2147483647"},
    {{"--observed-draws", "9"}, "--observed-draws needs --observed-hits"},
    {{"--observed-hits", "1"}, "--observed-hits needs --observed-draws"},
    {{"--advertised", "3%"}, "--advertised needs --observed-draws"},
    {{"--level", "0.9"}, "--level needs --observed-draws"},
    {{"--observed-draws", "9", "--observed-hits", "1", "--level", "1"},
     "--level: '1' is out of range: a level is over 0 and under 1, such as 0.95"},
    {{"--observed-draws", "9", "--observed-hits", "1", "--level", "0"},
     "--level: '0' is out of range: a level is over 0 and under 1, such as 0.95"},
    {{"--observed-draws", "9", "--observed-hits", "1", "--level", "95%"},
     "--level: '95%' is not a decimal such as 0.9"},
    {{"--observed-draws", "9", "--observed-hits", "1", "--advertised", "-3%"},
     "--advertised: '-3%' is out of range 0 to 1 (0% to 100%)"},
    {{"--observed-draws", "9", "--observed-hits", "1", "--advertised", "0.00000001%"},
     "--advertised: '0.00000001%' has more decimal places than a chance keeps (9, or 7 before %)"},
    {{"--observed-draws", "9", "--observed-hits", "1", "--advertised", "1.5"},
     "--advertised: '1.5' is out of range 0 to 1 (0% to 100%)"},
    {{"--observed-draws", "9", "--observed-hits", "1", "--advertised", "3 %"},
     "--advertised: '3 %' is not a chance such as 0.75% or 0.0075"},
    {{"--observed-draws", "9", "--observed-hits", "1", "--trials", "5"},
     "--observed-draws and --trials do not go together"},
    {{"--count-a", "1", "--observed-draws", "9", "--observed-hits", "1"},
     "--observed-draws and --count-a do not go together"},
    {{"--observed-draws", "9", "--observed-hits", "1", "--quiet"}, "--observed-draws and --quiet do not go together"},
    {{"--target", "0.5", "--observed-draws", "9", "--observed-hits", "1"},
     "--observed-draws and --target do not go together"},
    {{"--curve", "--observed-draws", "9", "--observed-hits", "1"}, "--observed-draws and --curve do not go together"},
    {{"--observed-draws", "9", "--observed-hits", "1", "--rate-a", "1%"},
     "--observed-draws and --rate-a do not go together"},
    {{"--deck", "--observed-draws", "9", "--observed-hits", "1"}, "--observed-draws and --deck do not go together"},
};

// A chance is kept in billionths, nine decimal places. A percent sign divides by 100 and so uses
// up two of them, which leaves seven before it: 0.00000001% has eight places and is refused rather
// than rounded to 0.
INSTANTIATE_TEST_SUITE_P(ObservedDraws, Refusals, testing::ValuesIn(ObservedDrawsRefusalsRows), RefusalName);

// Draws and hits may come in either order; the second command line gives the hits first, so the
// two can be compared only once both are read. It also has as many hits as draws, the most that is
// accepted: 301 of 300 is refused above.
TEST(CliOptions, ObservedDrawsCheckTheirValuesAndTakeNoRunOptions) {
    const TCliOptions plain = Accepted({"--observed-draws", "300", "--observed-hits", "2"});
    // The third value is the level, 0.95 when --level is not given.
    EXPECT_EQ(plain.Observed, (TObservedDraws{300, 2, 0.95}));
    EXPECT_EQ(plain.Advertised, std::nullopt);
    const TCliOptions full = Accepted({"--json", "--lang", "en", "--level=0.99", "--advertised", "0.75%",
                                       "--observed-hits", "2147483647", "--observed-draws", "$7FFFFFFF"});
    EXPECT_EQ(full.Observed, (TObservedDraws{INT32_MAX, INT32_MAX, 0.99}));
    // 0.75% is 0.0075, which is 7,500,000 billionths.
    EXPECT_EQ(full.Advertised, TChance{7'500'000});
    EXPECT_TRUE(full.Json);
    EXPECT_EQ(Accepted({}).Observed, std::nullopt);
}

// What was asked for with --lang is kept apart from what follows from it: Language is empty
// without the option, while Lines and Messages are the languages then used for the output lines
// and for the program's messages.
struct TLanguagesCase {
    std::vector<std::string> Args;
    std::optional<TLanguage> Language;
    TLanguage Lines, Messages;
};
// The first row is the one where the two differ: with no --lang, the lines are Japanese and the
// messages English. The last row shows that a repeated --lang takes its last value.
const TLanguagesCase LanguagesRows[] = {
    {{}, std::nullopt, TLanguage::Japanese, TLanguage::English},
    {{"--lang", "en"}, TLanguage::English, TLanguage::English, TLanguage::English},
    {{"--lang=ja"}, TLanguage::Japanese, TLanguage::Japanese, TLanguage::Japanese},
    {{"--lang", "en", "--lang", "ja"}, TLanguage::Japanese, TLanguage::Japanese, TLanguage::Japanese},
};

class LanguagesCases : public testing::TestWithParam<TLanguagesCase> {};

TEST_P(LanguagesCases, LanguageOnlyWhenAsked) {
    const TLanguagesCase& c = GetParam();
    const TCliOptions options = Accepted(c.Args);
    EXPECT_EQ(options.Language, c.Language);
    EXPECT_EQ(LinesLanguage(options), c.Lines);
    EXPECT_EQ(MessageLanguage(options), c.Messages);
}

// ArgsName turns the first row's empty command line into "NoArguments".
INSTANTIATE_TEST_SUITE_P(Rows, LanguagesCases, testing::ValuesIn(LanguagesRows),
                         [](const testing::TestParamInfo<TLanguagesCase>& row) { return ArgsName(row.param.Args); });

// With --lang ja every message of the program's own is Japanese, wherever
// --lang stands; the text echoed stays as given.
struct TJapaneseMessagesCase {
    std::vector<std::string> Args;
    std::string_view Message; // after "corvanel-cli: ", before " (--help を参照)\n"
};
// In some rows the mistake comes before --lang, as in "stray --lang ja". The language therefore
// has to be settled from the whole command line before the first message is worded; reporting a
// mistake as soon as it is met would give English here.
const TJapaneseMessagesCase JapaneseMessagesRows[] = {
    {{"--lang", "ja", "--total", "abc"}, "--total: 'abc' は 32 ビットの整数ではありません"},
    {{"--trials", "0", "--lang=ja"}, "--trials: '0' は 1 から 2147483647 の範囲にありません"},
    {{"--lang", "ja", "--seed", "-1"}, "--seed: '-1' は 0 から 4294967295 の乱数の種ではありません"},
    {{"--lang", "ja", "--target", "2"}, "--target: '2' は範囲外です: 目標は 0 より大きく 1 以下です"},
    {{"--lang", "ja", "--bogus"}, "不明なオプション '--bogus'"},
    {{"stray", "--lang", "ja"}, "余分な引数 'stray'"},
    {{"--lang", "ja", "--log", "--json"}, "--log と --json は一緒に使えません"},
    {{"--lang", "ja", "--target", "0.9", "--seed", "1"}, "--target と --seed は一緒に使えません"},
    {{"--lang", "ja", "--nums"}, "--nums: 値がありません"},
    {{"--log=1", "--lang", "ja"}, "--log: 値をとりませんが '1' が付いています"},
    {{"--lang", "ja", "--nums", "\x1b[2J"}, "--nums: '\\x1b[2J' は 32 ビットの整数ではありません"},
};

class JapaneseMessagesCases : public testing::TestWithParam<TJapaneseMessagesCase> {};

TEST_P(JapaneseMessagesCases, JapaneseMessages) {
    const TJapaneseMessagesCase& c = GetParam();
    const auto parsed = Parse(c.Args);
    const TCliExit* exit = Rejected(parsed);
    ASSERT_NE(exit, nullptr) << c.Message;
    // The closing hint is translated too and stands in parentheses, with no semicolon as in
    // English, so the text is put together here and not by the Refusals test.
    EXPECT_EQ(exit->Stderr, "corvanel-cli: " + std::string(c.Message) + " (--help を参照)\n");
}

INSTANTIATE_TEST_SUITE_P(Rows, JapaneseMessagesCases, testing::ValuesIn(JapaneseMessagesRows),
                         [](const testing::TestParamInfo<TJapaneseMessagesCase>& row) {
    return ArgsName(row.param.Args);
});

// A TCliExit is not always an error: help and version also end the program without a run, with
// status 0 and their text on standard output. Rejected is not used here because it expects the
// usage error's status.
TEST(CliOptions, HelpAndVersionGoToStandardOutput) {
    for (const char* flag : {"--help", "--version"}) {
        auto parsed = Parse({flag});
        const TCliExit* exit = std::get_if<TCliExit>(&parsed);
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->Status, 0);
        EXPECT_EQ(exit->Stderr, "");
        EXPECT_FALSE(exit->Stdout.empty());
    }
}

// "--" ends the options, and the program takes no operands: whatever
// follows it is an error, at the start as at the end; a bare "--" is none.
// A flag takes no value, short or long, and short options do not cluster.
const TRefusal EndOfOptionsRows[] = {
    {{"--seed", "5", "--trials", "2", "--", "--log"}, "unexpected argument '--log'"},
    {{"--", "--log"}, "unexpected argument '--log'"},
    {{"--", "--"}, "unexpected argument '--'"},
    {{"--", "--help"}, "unexpected argument '--help'"},
    {{"--total", "--", "5"}, "unexpected argument '5'"},
    {{"-h=1"}, "-h: takes no value, got '1'"},
    {{"--help=1"}, "--help: takes no value, got '1'"},
    {{"--version="}, "--version: takes no value, got ''"},
    {{"-hh"}, "unknown option '-hh'"},
    {{"-ht"}, "unknown option '-ht'"},
    // An error in the command line is one, with --help or without.
    {{"--help", "--bogus"}, "unknown option '--bogus'"},
};

// An empty value after "=" is treated in two ways: --version= is refused for having a value at
// all, shown as '', while --count-b= in an earlier table counts as having none. In the row with
// --total and "--", the leftover 5 is what gets reported, and not --total.
INSTANTIATE_TEST_SUITE_P(EndOfOptions, Refusals, testing::ValuesIn(EndOfOptionsRows), RefusalName);

TEST(CliOptions, EndOfOptionsAndFlagValuesHaveOneRule) {
    // A "--" with nothing after it changes nothing: the default of 1000 trials stands.
    EXPECT_EQ(Accepted({"--"}).Trials, 1000);
    EXPECT_EQ(Accepted({"--trials", "7", "--"}).Trials, 7);
    // Help wins over a value out of range, so --trials 0 --help prints it, whereas an unknown
    // option next to --help is still refused. The first list spells out its type because the
    // loop's element type is deduced from it; the plain braces of the second then convert to that
    // type.
    for (const std::vector<std::string>& help : {std::vector<std::string>{"-h"}, {"--trials", "0", "--help"}}) {
        const auto parsed = Parse(help);
        const TCliExit* exit = std::get_if<TCliExit>(&parsed);
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->Status, 0);
        EXPECT_EQ(exit->Stdout, CliHelp());
    }
}

// Every row of the table once in --help and once in the man page's OPTIONS,
// with its value's name, and nothing else there.
TEST(CliOptions, TheTableIsTheHelpAndTheManPage) {
    std::map<std::string, std::string> table;
    for (const TCliOptionRow& row : CliOptionTable()) {
        // emplace reports false in .second when the name is there already, so a row entered twice
        // fails here.
        EXPECT_TRUE(table.emplace(row.Name, row.ValueName).second) << row.Name;
        if (!row.Short.empty()) {
            // The short form is a key of its own with the same value name, because the man page is
            // read that way: "-h, --help" gives two entries.
            table.emplace(row.Short, row.ValueName);
        }
        // The blank at the end keeps a name from matching the start of a longer one: "--exchange "
        // is not found inside "--exchange-progress".
        EXPECT_NE(CliHelp().find(std::string(row.Name) +
                                 (row.ValueName.empty() ? "" : " " + std::string(row.ValueName)) + " "),
                  std::string::npos)
            << row.Name;
        // Only --help and --version may lack an Apply function; a new row without one fails here.
        EXPECT_EQ(row.Apply == nullptr, row.Name == "--help" || row.Name == "--version") << row.Name;
        // A combination names options of the table.
        for (std::string_view list : {row.Excludes, row.Needs}) {
            // Excludes and Needs hold option names separated by blanks. An empty list gives no
            // words, and the loop below does not run.
            std::istringstream names{std::string(list)};
            for (std::string name; names >> name;) {
                // A misspelt name in such a list matches no row and is reported together with the
                // row that holds it.
                EXPECT_NE(std::find_if(CliOptionTable().begin(), CliOptionTable().end(),
                                       [&name](const TCliOptionRow& other) { return other.Name == name; }),
                          CliOptionTable().end())
                    << row.Name << " names " << name;
            }
        }
    }

    std::ifstream page(CORVANEL_CLI_MAN_PAGE);
    // Stops here if the page cannot be opened; otherwise the comparison at the end would report
    // each option as missing and hide the cause.
    ASSERT_TRUE(page) << CORVANEL_CLI_MAN_PAGE;
    std::map<std::string, std::string> man;
    bool inOptions = false;
    // True when the line before was .TP, which makes the current line a tag: the one that names
    // the options.
    bool tagLine = false;
    for (std::string line; std::getline(page, line);) {
        // Any section heading ends the one before, so .TP entries of other sections are not taken
        // for options.
        if (line.rfind(".SH ", 0) == 0) {
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (!inOptions || !tagLine) {
            tagLine = line == ".TP";
            continue;
        }
        // Cleared at once, so that the description below the tag is not read as names; the next
        // .TP sets it again.
        tagLine = false;
        // "\fB\-\-count\-a\fR \fIA\fR, \fB\-\-count\-b\fR ..." as "--count-a A, --count-b ...".
        // (Read by hand: GCC 12 warns falsely inside std::regex under the sanitizers.)
        std::string plain;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Near the end of the line compare() looks at the one character left and simply finds
            // no match, so no length check is needed.
            if (line.compare(i, 2, "\\f") == 0) {
                i += 2; // a font change: \fB, \fI or \fR
            } else if (line.compare(i, 2, "\\-") == 0) {
                plain += '-';
                // Steps over the second character of "\-"; the loop's own step takes the first.
                ++i;
            } else {
                plain += line[i];
            }
        }
        // Entries stand between ", ": a name, then perhaps its value's name.
        for (std::size_t start = 0; start < plain.size();) {
            // find gives npos when no separator is left, and min then makes the entry end with the
            // line.
            const std::size_t end = std::min(plain.find(", ", start), plain.size());
            std::istringstream words(plain.substr(start, end - start));
            std::string name, value;
            // An entry without a second word leaves value empty, which equals the empty ValueName
            // of a flag in the table.
            words >> name >> value;
            if (name.size() > 1 && name.front() == '-') {
                EXPECT_TRUE(man.emplace(name, value).second) << name;
            }
            // Skips the comma and the blank. After the last entry this lands beyond the end, which
            // stops the loop: in "-h, --help" the entries start at 0 and 4, and the next start
            // would be 12 in a text of 10.
            start = end + 2;
        }
    }
    // Equal maps rule out an option missing on either side as well as a differing value name.
    EXPECT_EQ(man, table);
}

// The window's CSV names the command that makes its run again: read back,
// it asks for the same seed, fields, trials and lines' language.
TEST(CliOptions, TheReproducingCommandReadsBackAsTheRun) {
    for (const TLanguage language : {TLanguage::Japanese, TLanguage::English}) {
        // The five fields have five different values, so two options swapped in the command would
        // show; among them are both ends of the 32-bit range.
        const TTrialSettings settings{-2147483648, 2147483647, 5, 0, -1};
        std::istringstream words(ReproducingCommand(4294967295u, settings, 123, language));
        // Splits at blanks, with no shell quoting, which is enough as long as no argument of the
        // command holds a blank or quotes. The empty braces are the default iterator, which marks
        // the end of the stream.
        std::vector<std::string> args{std::istream_iterator<std::string>(words), {}};
        ASSERT_EQ(args.front(), "corvanel-cli");
        // Parse puts the program's name in front again; left in, this one would count as a stray
        // argument.
        args.erase(args.begin());
        const TCliOptions options = Accepted(args);
        EXPECT_EQ(options.Settings, settings);
        EXPECT_EQ(options.Seed, 4294967295u);
        EXPECT_EQ(options.Trials, 123);
        EXPECT_EQ(LinesLanguage(options), language);
        // Japanese is what the lines use without --lang, so the command leaves the option out for
        // it and writes it only for English.
        EXPECT_EQ(options.Language.has_value(), language == TLanguage::English);
    }
}

TEST(CliOptions, DrawModelsFromTheirOptions) {
    // --count-c 0 is what lets --rate-c be left out: once one chance is given, a card that is
    // needed has to have one too. The two other chances are one value written in both ways, 0.75%
    // and 0.0075.
    const TCliOptions chances = Accepted({"--rate-a", "0.75%", "--rate-b", "0.0075", "--count-c", "0", "--exchange",
                                          "200", "--exchange-progress", "199"});
    EXPECT_EQ(chances.Model.Kind, TDrawModelKind::Chances);
    EXPECT_EQ(chances.Model.Chances[0].Billionths, 7'500'000u);
    EXPECT_EQ(chances.Model.Chances[1].Billionths, 7'500'000u);
    EXPECT_EQ(chances.Model.Chances[2].Billionths, 0u);
    // 199 is the highest progress accepted for an exchange of 200; 200 itself is refused in the
    // table below.
    EXPECT_EQ(chances.Model.Exchange, (TExchange{200, 199}));
    const TCliOptions deck = Accepted({"--deck", "--total", "60", "--nums", "7", "--copies-a", "4", "--copies-c", "0"});
    EXPECT_EQ(deck.Model.Kind, TDrawModelKind::Deck);
    // --copies-b is not given and comes out as 1, its default.
    EXPECT_EQ(deck.Model.Copies, (std::array<std::int32_t, 3>{4, 1, 0}));
    // --target and --curve ignore --nums, so the default 250 is no problem for a deck of 60.
    EXPECT_EQ(Accepted({"--deck", "--total", "60", "--curve"}).Model.Kind, TDrawModelKind::Deck);
    const TCliOptions budget = Accepted({"--target", "0.9", "--cost", "150", "--budget", "0.5"});
    EXPECT_EQ(budget.Cost, 150.0);
    EXPECT_EQ(budget.Budget, 0.5);
    EXPECT_TRUE(IsPlainPool(Accepted({}).Model));
    // An exchange does not change the kind of model: it goes with the pool here and with chances
    // above, and is refused only with --deck.
    EXPECT_EQ(Accepted({"--exchange", "1"}).Model.Kind, TDrawModelKind::Pool);
}

// Several rows break a rule through a default: --rate-a 1% alone fails because --count-b is 2
// unless given, and --deck --total 60 because --nums is 250. Sums are checked over the cards
// together: 0.6 + 0.5 is over 1, and 9 + 2 copies are more than a deck of 10. The budget of 1
// followed by 400 zeros is a well-formed decimal, but larger than a double can hold, and is
// refused rather than taken as infinity.
const TRefusal DrawModelRefusalsRows[] = {
    {{"--rate-a", "101%"}, "--rate-a: '101%' is out of range 0 to 1 (0% to 100%)"},
    {{"--rate-a", "-0"}, "--rate-a: '-0' is out of range 0 to 1 (0% to 100%)"},
    {{"--rate-b", "nan"}, "--rate-b: 'nan' is not a chance such as 0.75% or 0.0075"},
    {{"--rate-b", "inf"}, "--rate-b: 'inf' is not a chance such as 0.75% or 0.0075"},
    {{"--rate-c", ""}, "--rate-c: needs a value"},
    {{"--rate-a", "0.12345678%"},
     "--rate-a: '0.12345678%' has more decimal places than a chance keeps (9, or 7 before %)"},
    {{"--rate-a", "0.6", "--rate-b", "0.5"}, "--rate-a, --rate-b and --rate-c add up to more than 1"},
    {{"--rate-a", "1%"}, "--count-b above 0 needs --rate-b: once a chance is given, every needed card needs one"},
    {{"--deck", "--rate-a", "1%"}, "--deck and --rate-a do not go together"},
    {{"--deck", "--exchange", "5"}, "--deck and --exchange do not go together"},
    {{"--copies-a", "3"}, "--copies-a needs --deck"},
    {{"--deck", "--copies-a", "-1"}, "--copies-a: '-1' is out of range 0 to 1073741824"},
    {{"--deck", "--total", "10", "--nums", "5", "--copies-a", "9", "--copies-b", "2"},
     "--copies-a, --copies-b and --copies-c add up to more than the deck's --total"},
    {{"--deck", "--total", "60"}, "--nums: '250' is more than the deck's 60 cards (--total)"},
    {{"--deck", "--total", "0", "--nums", "0"}, "--total: '0' is out of range 1 to 1073741824"},
    {{"--exchange-progress", "3"}, "--exchange-progress needs --exchange"},
    {{"--exchange", "200", "--exchange-progress", "200"}, "--exchange-progress: '200' is out of range 0 to 199"},
    {{"--exchange", "0"}, "--exchange: '0' is out of range 1 to 2147483647"},
    {{"--cost", "5"}, "--cost needs --target"},
    {{"--target", "0.9", "--cost", "5"}, "--cost needs --budget"},
    {{"--target", "0.9", "--budget", "5"}, "--budget needs --cost"},
    {{"--target", "0.9", "--cost", "-1", "--budget", "5"},
     "--cost: '-1' is not a decimal of at least 0 such as 150 or 2.5"},
    {{"--target", "0.9", "--cost", "1", "--budget", "1e3"},
     "--budget: '1e3' is not a decimal of at least 0 such as 150 or 2.5"},
    {{"--target", "0.9", "--cost", "1", "--budget", "1" + std::string(400, '0')},
     "--budget: '1" + std::string(400, '0') + "' is not a decimal of at least 0 such as 150 or 2.5"},
};

INSTANTIATE_TEST_SUITE_P(DrawModels, Refusals, testing::ValuesIn(DrawModelRefusalsRows), RefusalName);

} // namespace
} // namespace corvanel
