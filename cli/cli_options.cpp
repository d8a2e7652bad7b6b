// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "cli/cli_options.h"

#include "cli/cli_texts.h"
#include "core/version.h"
#include "text/chance_text.h"
#include "text/number_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvanel {

namespace {

// Turns the command line into a TCliOptions to run with, or a TCliExit holding the text and status
// to end with. OptionTable drives it: a row holds an option's names, help, refused and required
// companions, and the function that checks its text and stores it. ParseCliOptions lets
// ReadArguments match arguments to rows, fixes the message language, answers --help and --version,
// checks combinations, applies the values in table order and lets ModelProblem judge them
// together. The functions that apply a value return a problem's text, or nothing when it was
// stored, and the first problem ends the parse.
constexpr unsigned MaxThreads = 256;

// `pattern` with each {name} of `values` replaced, from left to right: a
// replaced text is never looked into again.
std::string Filled(std::string_view pattern,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string text;
    while (!pattern.empty()) {
        const auto open = pattern.find('{');
        // With no brace left, open is npos and this takes the whole rest.
        text += pattern.substr(0, open);
        if (open == std::string_view::npos) {
            break;
        }
        pattern.remove_prefix(open);
        const auto close = pattern.find('}');
        // A brace that never closes is plain text, so the rest is copied as it stands.
        if (close == std::string_view::npos) {
            text += pattern;
            break;
        }
        // For "{low} to" close is 4, so the name is the 3 characters from index 1.
        const std::string_view name = pattern.substr(1, close - 1);
        const auto value =
            std::find_if(values.begin(), values.end(), [name](const auto& entry) { return entry.first == name; });
        // An unknown name stays in the text with its braces, so a misspelt placeholder shows in
        // the message.
        text += value != values.end() ? value->second : pattern.substr(0, close + 1);
        pattern.remove_prefix(close + 1);
    }
    return text;
}

std::string UsageLine(std::string_view problem, TLanguage language) {
    // The problem goes in as a value, so braces a user typed into it are not taken for
    // placeholders here.
    return Filled(UsageTextsIn(language).Line, {{"text", problem}});
}

// Why `text` is no target, or nothing with `target` set. The range is checked
// on the digits, so that 1.00000000000000000001 (which rounds to 1) is out.
std::optional<std::string> TargetProblem(std::string_view text, double& target, const TUsageTexts& texts) {
    const std::string_view NotADecimal = texts.NotADecimal;
    const std::string_view OutOfRange = texts.TargetOutOfRange;
    bool negative = false;
    // The sign comes off first because from_chars refuses a plus. A minus is only remembered:
    // "-0.5" is a decimal out of range, while "-abc" is no decimal.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    const auto allDigits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // One side of the point may be empty, as in ".5" or "5.", but not both. A second sign,
    // exponents, inf and nan fail the digit test, so from_chars below sees digits and at most one
    // point.
    if (whole.size() + fraction.size() == 0 || !allDigits(whole) || !allDigits(fraction)) {
        return std::string(NotADecimal);
    }
    // Leading zeros do not count: "001" leaves "1", and "000" leaves nothing, as min turns npos
    // into the size.
    const std::string_view wholeValue = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
    const bool fractionZero = fraction.find_first_not_of('0') == std::string_view::npos;
    const bool zero = wholeValue.empty() && fractionZero;
    // "1" and "1.000" are exactly one and pass; "1.01", "2" and "10" are over.
    const bool overOne = wholeValue.size() > 1 || (wholeValue.size() == 1 && (wholeValue != "1" || !fractionZero));
    if (negative || zero || overOne) {
        return std::string(OutOfRange);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (end != text.data() + text.size() || (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return std::string(NotADecimal);
    }
    // Digits under 1 that the double reads as 1 would be answered as a target of 1.
    if (value == 1 && !(wholeValue == "1" && fractionZero)) {
        // Twenty nines after the point lie closer to 1 than to the next double below it, about
        // 0.99999999999999989, and end here.
        return std::string(texts.TargetRoundsToOne);
    }
    // Only an underflow is out of range here: the digits are over 0 and at most 1.
    target = error == std::errc::result_out_of_range || value == 0 ? std::numeric_limits<double>::denorm_min() : value;
    return std::nullopt;
}

} // namespace

std::optional<double> ParseTarget(std::string_view text) {
    double target = 0;
    if (TargetProblem(text, target, UsageTextsIn(TLanguage::English))) {
        return std::nullopt;
    }
    return target;
}

std::optional<std::uint32_t> ParseSeed(std::string_view text) {
    // The fields' grammar with the unsigned range: decimals up to 4294967295,
    // hex as its pattern, and no negative but -0.
    const std::optional<TFieldNumber> number = ParseFieldNumber(text);
    // "-0" has magnitude 0 and is taken as 0; "-1" is refused.
    if (!number || (number->Negative && number->Magnitude != 0)) {
        return std::nullopt;
    }
    return number->Magnitude;
}

namespace {

// The bounds are 64-bit and inclusive, and target is written only on success, so a refused number
// leaves it as it was.
std::optional<std::string> IntoInt(std::int32_t& target, std::string_view text, std::int64_t low, std::int64_t high,
                                   const TUsageTexts& texts) {
    const std::optional<std::int32_t> value = ParseFieldInt(text);
    if (!value) {
        return std::string(texts.NotAnInteger);
    }
    if (*value < low || *value > high) {
        return Filled(texts.OutOfRange, {{"low", std::to_string(low)}, {"high", std::to_string(high)}});
    }
    target = *value;
    return std::nullopt;
}

// A field of the window: any 32-bit integer, as the window takes it.
template <std::int32_t TTrialSettings::*Field>
std::optional<std::string> IntoField(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    // The bounds are those of the type, so a number that ParseFieldInt can return is not refused
    // for its range.
    return IntoInt(options.Settings.*Field, text, INT32_MIN, INT32_MAX, texts);
}

// The text is ignored: ReadArguments has already refused a value given to a row without a
// ValueName.
template <bool TCliOptions::*Flag>
std::optional<std::string> SetFlag(TCliOptions& options, std::string_view, const TUsageTexts&) {
    options.*Flag = true;
    return std::nullopt;
}

std::optional<std::string> IntoSeed(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    // Stored before the test, so a refused text leaves Seed empty.
    options.Seed = ParseSeed(text);
    return options.Seed ? std::nullopt : std::optional<std::string>(texts.NotASeed);
}

std::optional<std::string> IntoTrials(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    return IntoInt(options.Trials, text, 1, MaxTrialCount, texts);
}

std::optional<std::string> IntoThreads(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    // Threads is unsigned while IntoInt writes a 32-bit signed integer, hence the local. On a
    // problem 0 is stored, but ParseCliOptions then returns the error and drops the options.
    std::int32_t threads = 0;
    std::optional<std::string> problem = IntoInt(threads, text, 1, MaxThreads, texts);
    options.Threads = static_cast<unsigned>(threads);
    return problem;
}

std::optional<std::string> IntoTarget(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    double target = 0;
    std::optional<std::string> problem = TargetProblem(text, target, texts);
    if (!problem) {
        options.Target = target;
    }
    return problem;
}

// Refuses an unknown language here, after ParseCliOptions has already settled on English for the
// message that says so.
std::optional<std::string> IntoLanguage(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    if (text != "en" && text != "ja") {
        return std::string(texts.NotALanguage);
    }
    options.Language = text == "en" ? TLanguage::English : TLanguage::Japanese;
    return std::nullopt;
}

// Why a text is no chance, in the messages' words; nothing when it is one.
std::optional<std::string> ChanceProblem(std::string_view text, const TUsageTexts& texts) {
    // A negative chance and one over 1 share a message; an empty text falls to the general one
    // after the switch.
    switch (ChanceTextProblem(text)) {
    case TChanceTextProblem::None: return std::nullopt;
    case TChanceTextProblem::Negative:
    case TChanceTextProblem::OverOne: return std::string(texts.ChanceOutOfRange);
    case TChanceTextProblem::TooManyPlaces: return std::string(texts.ChanceTooManyPlaces);
    case TChanceTextProblem::Empty:
    case TChanceTextProblem::Malformed: break;
    }
    return std::string(texts.NotAChance);
}

// Giving one rate is enough to switch to the chances model. RateGiven tells a chance the user gave
// from a default, which ModelProblem needs when a count asks for that card. ParseChance is
// dereferenced on the strength of ChanceProblem having found nothing in the same text.
template <std::size_t Card>
std::optional<std::string> IntoRate(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    if (std::optional<std::string> problem = ChanceProblem(text, texts)) {
        return problem;
    }
    options.Model.Kind = TDrawModelKind::Chances;
    options.Model.Chances[Card] = *ParseChance(text);
    options.RateGiven[Card] = true;
    return std::nullopt;
}

// Its row refuses the rate options, so Kind cannot have been set to Chances by the same command
// line.
std::optional<std::string> SetDeck(TCliOptions& options, std::string_view, const TUsageTexts&) {
    options.Model.Kind = TDrawModelKind::Deck;
    return std::nullopt;
}

// Only the fixed range is checked here. The comparison with the deck's size is left to CheckModel,
// called from ModelProblem.
template <std::size_t Card>
std::optional<std::string> IntoCopies(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    return IntoInt(options.Model.Copies[Card], text, 0, MaxDeckSize, texts);
}

std::optional<std::string> IntoExchange(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    return IntoInt(options.Model.Exchange.Every, text, 1, INT32_MAX, texts);
}

// The real upper end is K - 1, which ModelProblem reports once both exchange options are stored.
std::optional<std::string> IntoProgress(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    return IntoInt(options.Model.Exchange.Progress, text, 0, INT32_MAX, texts);
}

// An amount of currency: a plain decimal of at least 0 (digits with at most
// one point), finite as a double.
std::optional<double> ParseAmount(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // Same shape as a target but without a sign: "12", ".5" and "3." pass, "-1", "1e3" and "." do
    // not.
    if (whole.size() + fraction.size() == 0 || whole.find_first_not_of("0123456789") != std::string_view::npos ||
        fraction.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (end != text.data() + text.size() || (error != std::errc{} && error != std::errc::result_out_of_range) ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        // Past the largest double, or a fraction under the smallest: from_chars leaves the value unset.
        if (whole.find_first_not_of('0') != std::string_view::npos) {
            // A nonzero digit before the point means the value was too large: 1 followed by 400
            // zeros has no finite double.
            return std::nullopt;
        }
        // What is left is a fraction too small for a double, such as a 1 after 400 zeros behind
        // the point; it counts as 0.
        value = 0;
    }
    return value;
}

template <std::optional<double> TCliOptions::*Amount>
std::optional<std::string> IntoAmount(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    options.*Amount = ParseAmount(text);
    return options.*Amount ? std::nullopt : std::optional<std::string>(texts.NotAnAmount);
}

// A person's own draws. The hits are checked against the draws, which the
// table's order applies first.
std::optional<std::string> IntoObservedDraws(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    // Keeps what another observed option has stored and starts from the defaults otherwise, so the
    // three options that fill Observed do not wipe each other's values.
    options.Observed = options.Observed.value_or(TObservedDraws{});
    return IntoInt(options.Observed->Draws, text, 1, INT32_MAX, texts);
}

std::optional<std::string> IntoObservedHits(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    options.Observed = options.Observed.value_or(TObservedDraws{});
    std::int32_t hits = 0;
    if (std::optional<std::string> problem = IntoInt(hits, text, 0, INT32_MAX, texts)) {
        return problem;
    }
    // Draws holds the user's number by now: the hits row requires --observed-draws and stands
    // after it in OptionTable. With 300 draws, 300 hits pass and 301 do not.
    if (hits > options.Observed->Draws) {
        return Filled(texts.HitsOverDraws, {{"draws", std::to_string(options.Observed->Draws)}});
    }
    options.Observed->Hits = hits;
    return std::nullopt;
}

// A plain decimal as for --target, short of 1: a level of 1 has no interval.
std::optional<std::string> IntoLevel(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    double level = 0;
    if (const std::optional<std::string> problem = TargetProblem(text, level, texts)) {
        // The other two messages of TargetProblem are for targets, so the level's own text
        // replaces them. The reason is told apart by comparing the message, so NotADecimal must
        // differ from those two in each language.
        return *problem == texts.NotADecimal ? problem : std::string(texts.LevelOutOfRange);
    }
    // A target may be exactly 1, so "1" and "1.0" get past TargetProblem and stop here.
    if (level >= 1) {
        return std::string(texts.LevelOutOfRange);
    }
    options.Observed = options.Observed.value_or(TObservedDraws{});
    options.Observed->Level = level;
    return std::nullopt;
}

std::optional<std::string> IntoAdvertised(TCliOptions& options, std::string_view text, const TUsageTexts& texts) {
    std::optional<std::string> problem = ChanceProblem(text, texts);
    if (!problem) {
        options.Advertised = ParseChance(text);
    }
    return problem;
}

// The rows in --help's order. Combinations are checked in this order too,
// each from the row that names them.
constexpr TCliOptionRow OptionTable[] = {
    {"--help", "-h", "", "Print this help message and exit", nullptr},
    {"--version", "", "", "Display program version information and exit", nullptr},
    {"--total", "", "T", "cards in the pool (default 99)", IntoField<&TTrialSettings::PoolSize>},
    {"--nums", "", "N", "draws per trial (default 250)", IntoField<&TTrialSettings::DrawsPerTrial>},
    {"--count-a", "", "A", "at least this many A for a hit (default 2)", IntoField<&TTrialSettings::NeedA>},
    {"--count-b", "", "B", "at least this many B for a hit (default 2)", IntoField<&TTrialSettings::NeedB>},
    {"--count-c", "", "C", "at least this many C for a hit (default 0)", IntoField<&TTrialSettings::NeedC>},
    {"--seed", "", "S", "seed, 0 to 4294967295 (default: the clock's current second, as START takes it)", IntoSeed},
    {"--trials", "", "K", "trials, 1 to 2147483647 (default 1000)", IntoTrials},
    {"--threads", "", "J", "worker threads, 1 to 256 (default: every core)", IntoThreads},
    {"--log", "", "", "write every trial's line before the summary (not with --json)", SetFlag<&TCliOptions::Log>,
     "--json"},
    {"--json", "", "", "write one JSON object instead of the text (not with --log; also for --target)",
     SetFlag<&TCliOptions::Json>},
    {"--quiet", "", "", "no progress line on standard error", SetFlag<&TCliOptions::Quiet>},
    {"--exact", "", "",
     "also the exact hit probability, the one with every card equally likely, the run's 95% interval over its "
     "distinct trials, the distinct trials and the run's own limit on the generator's cycle",
     SetFlag<&TCliOptions::Exact>},
    // --target and --curve make no trials: the run's options would be ignored.
    {"--target", "", "P",
     "no trials: the fewest draws whose exact hit probability reaches P, a decimal over 0 and at most 1 such as "
     "0.9, with the probability there and one draw before, and the average draws until met",
     IntoTarget, "--curve --trials --seed --log --threads --exact"},
    {"--curve", "", "",
     "no trials: the exact hit probability from 0 draws to those that reach 0.999, as CSV (draws,exact,ideal), "
     "at most 1001 rows",
     SetFlag<&TCliOptions::Curve>, "--target --trials --seed --log --threads --exact --json"},
    {"--lang", "", "en|ja", "language of the lines and messages (default: Japanese lines, English messages)",
     IntoLanguage},
    // The draw models. Chances and the exchange go with every question; the deck has no exchange.
    {"--rate-a", "", "R", "the chances model: A's chance per draw, a percentage (0.75%) or a fraction (0.0075)",
     IntoRate<0>},
    {"--rate-b", "", "R", "B's chance per draw (the chances model)", IntoRate<1>},
    {"--rate-c", "", "R", "C's chance per draw (the chances model)", IntoRate<2>},
    {"--deck", "", "", "the deck model: --total cards drawn without replacement, --copies-a/b/c of A, B and C in it",
     SetDeck, "--rate-a --rate-b --rate-c --exchange --exchange-progress"},
    {"--copies-a", "", "K", "copies of A in the deck (default 1)", IntoCopies<0>, "", "--deck"},
    {"--copies-b", "", "K", "copies of B in the deck (default 1)", IntoCopies<1>, "", "--deck"},
    {"--copies-c", "", "K", "copies of C in the deck (default 1)", IntoCopies<2>, "", "--deck"},
    {"--exchange", "", "K", "one card of your choice after every K draws (the pool or the chances)", IntoExchange},
    {"--exchange-progress", "", "D", "draws already counted toward the next exchange, 0 to K - 1 (default 0)",
     IntoProgress, "", "--exchange"},
    {"--cost", "", "C", "with --target and --budget: the currency one draw costs, a decimal of at least 0",
     IntoAmount<&TCliOptions::Cost>, "", "--target --budget"},
    {"--budget", "", "B",
     "with --target and --cost: the currency at hand; adds the draws it buys, the probability within it, the "
     "target's cost and the average cost",
     IntoAmount<&TCliOptions::Budget>, "", "--target --cost"},
    // A person's own draws make no trials either, and have nothing to do with the fields or the models.
    {"--observed-draws", "", "D",
     "no trials: intervals for the chance behind D draws of your own (1 to 2147483647), with --observed-hits",
     IntoObservedDraws,
     "--total --nums --count-a --count-b --count-c --seed --trials --threads --log --quiet --exact --target "
     "--curve --rate-a --rate-b --rate-c --deck --exchange",
     "--observed-hits"},
    {"--observed-hits", "", "H", "the hits among those draws, 0 to D", IntoObservedHits, "", "--observed-draws"},
    {"--advertised", "", "R",
     "a published chance to set against your draws: a percentage with % such as 0.75% or a fraction such as 0.0075",
     IntoAdvertised, "", "--observed-draws"},
    {"--level", "", "L", "level of the intervals for your draws, over 0 and under 1 (default 0.95)", IntoLevel, "",
     "--observed-draws"},
};

// Ends with the heading line, as CliHelp appends the option rows straight after it.
constexpr std::string_view HelpHead = "Runs the card-draw trials of the Corvanel window headless: the same trials, "
                                      "lines and summary for the same seed and fields, on every core.\n"
                                      "Usage: corvanel-cli [OPTIONS]\n\nOptions:\n";
// The results in these examples are fixed text. Nothing here computes them, so they have to be
// updated by hand when the calculation changes.
constexpr std::string_view HelpFoot =
    "--target and --curve make no trials: not with --trials, --seed, --log, --threads or --exact. Example: "
    "corvanel-cli --count-a 2 --count-b 2 --target 0.9 (465 draws; 272.2 on average).\n"
    "--observed-draws and --observed-hits make no trials either and take none of the fields, models or run's "
    "options. Example: corvanel-cli --observed-draws 300 --observed-hits 2 --advertised 3% (the chance lies "
    "between 0.0008084 and 0.02387, Clopper-Pearson at 0.95; a true 3% gives 2 hits or fewer in 0.57% of cases).\n"
    "Numbers take the window's field grammar: decimal with an optional sign, or hexadecimal after $, x or 0x. "
    "Ctrl+C, SIGTERM or SIGHUP stops the run and writes the summary of the trials made so far (status 128 plus "
    "the signal's number: 130, 143, 129). After --, every argument is an error: the program takes no operands.\n";

const TCliOptionRow* RowNamed(std::string_view name) {
    const auto row =
        std::find_if(std::begin(OptionTable), std::end(OptionTable), [name](const TCliOptionRow& candidate) {
            // The whole name has to match; abbreviations find no row. A row without a short name
            // is kept from matching an empty name.
            return candidate.Name == name || (!candidate.Short.empty() && candidate.Short == name);
        });
    // The pointer leads into OptionTable, so two options given are the same when their pointers
    // are equal; ParseCliOptions relies on that.
    return row != std::end(OptionTable) ? row : nullptr;
}

// The names of a space-separated list, in order.
std::vector<std::string_view> Names(std::string_view list) {
    std::vector<std::string_view> names;
    while (!list.empty()) {
        // For "--target --budget" space is 8; the first name is 8 characters and 9 are removed.
        // With no space left, min gives the size, and doubled spaces yield no empty name.
        const std::size_t space = std::min(list.find(' '), list.size());
        if (space > 0) {
            names.push_back(list.substr(0, space));
        }
        list.remove_prefix(std::min(space + 1, list.size()));
    }
    return names;
}

// An argument that stands for an option, not for a value: "--x", or "-" and
// a letter ("-h", "-x"). "-1", "-$10" and "-" are values.
bool LooksLikeOption(std::string_view arg) {
    // "--" itself counts, so it is not taken as an option's value. The cast is needed because
    // isalpha is undefined for negative characters. A text such as "-x10" also counts and reaches
    // an option only as "--total=-x10".
    return arg.substr(0, 2) == "--" ||
        (arg.size() > 1 && arg[0] == '-' && std::isalpha(static_cast<unsigned char>(arg[1])) != 0);
}

// One option as given: its row and its text ("--x=text" or "--x text").
struct TGivenOption {
    // Points into OptionTable and is not null for an entry in TReadArguments::Given.
    const TCliOptionRow* Row = nullptr;
    // Empty for a flag and for a missing value; ParseCliOptions tells the two apart by ValueName.
    // It views argv, which must outlive it.
    std::string_view Text;
};

// The first argument that reads as no option: a message's pattern (in the
// messages' language, which is known only once every argument is read), the
// option and the text.
struct TArgumentProblem {
    std::string_view TUsageTexts::*Pattern = nullptr;
    std::string_view Option;
    std::string_view Text;
};

// The options given, in order; nothing after "--" is one, and as the program
// takes no operands every argument that is no option is a problem.
struct TReadArguments {
    std::vector<TGivenOption> Given;
    std::optional<TArgumentProblem> Problem;
};

TReadArguments ReadArguments(int argc, const char* const* argv) {
    TReadArguments read;
    bool endOfOptions = false;
    // Keeps the first problem only, yet reading goes on, so that a --lang further along can still
    // set the language of its message.
    const auto fail = [&read](std::string_view TUsageTexts::*pattern, std::string_view option, std::string_view text) {
        if (!read.Problem) {
            read.Problem = TArgumentProblem{pattern, option, text};
        }
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A second "--" is past the end of options and becomes an unexpected argument.
        if (!endOfOptions && arg == "--") {
            endOfOptions = true;
        } else if (endOfOptions || !LooksLikeOption(arg)) {
            fail(&TUsageTexts::UnexpectedArgument, "", arg);
        } else {
            // The first equals sign splits: "--seed=5" gives "--seed" and "5", and later ones stay
            // in the value.
            const std::size_t equals = arg.find('=');
            const std::string_view name = arg.substr(0, equals);
            const TCliOptionRow* row = RowNamed(name);
            if (row == nullptr) {
                fail(&TUsageTexts::UnknownOption, "", arg);
            } else if (equals != std::string_view::npos && row->ValueName.empty()) {
                fail(&TUsageTexts::TakesNoValue, name, arg.substr(equals + 1));
            } else if (equals != std::string_view::npos) {
                // Joined with =, a value may look like an option, since LooksLikeOption is not
                // asked.
                read.Given.push_back({row, arg.substr(equals + 1)});
            } else if (!row->ValueName.empty() && i + 1 < argc && !LooksLikeOption(argv[i + 1])) {
                read.Given.push_back({row, argv[++i]});
            } else {
                // A value may be missing: an option after it is never taken for it.
                read.Given.push_back({row, ""});
            }
        }
    }
    return read;
}

bool IsGiven(const TReadArguments& read, std::string_view name) {
    // Matches the row's long name, so "-h" counts as "--help".
    return std::any_of(read.Given.begin(), read.Given.end(),
                       [name](const TGivenOption& given) { return given.Row->Name == name; });
}

// Why `row` cannot be given with `other`: said in general, or for --curve's
// CSV in its own words.
std::string NotTogether(std::string_view row, std::string_view other, const TUsageTexts& texts) {
    // One order is enough: --json is listed in the row of --curve, not the other way round.
    if (row == "--curve" && other == "--json") {
        return std::string(texts.CurveWithJson);
    }
    return Filled(texts.NotTogether, {{"option", row}, {"other", other}});
}

// Why the draw model does not go with the other values, in one line naming
// the options; nothing when it does.
std::optional<std::string> ModelProblem(const TCliOptions& options, const TUsageTexts& texts) {
    const TTrialSettings& settings = options.Settings;
    const auto badValue = [&texts](std::string_view option, std::int64_t value, std::string_view problem) {
        // The value is written from the stored integer, so $10 on the command line shows as 16.
        return Filled(texts.BadValue, {{"option", option}, {"text", std::to_string(value)}}) + std::string(problem);
    };
    if (options.Model.Kind == TDrawModelKind::Chances) {
        const std::int32_t needs[] = {settings.NeedA, settings.NeedB, settings.NeedC};
        constexpr std::string_view Counts[] = {"--count-a", "--count-b", "--count-c"};
        constexpr std::string_view Rates[] = {"--rate-a", "--rate-b", "--rate-c"};
        for (std::size_t card = 0; card < 3; ++card) {
            // A count over 0 for a card without a chance is refused. As A and B default to 2,
            // --rate-a alone stops at --count-b until --rate-b or --count-b 0 is given.
            if (needs[card] > 0 && !options.RateGiven[card]) {
                return Filled(texts.NeedWithoutChance, {{"option", Counts[card]}, {"other", Rates[card]}});
            }
        }
    }
    // --target and --curve ignore --nums.
    TTrialSettings checked = settings;
    if (options.Target || options.Curve) {
        // Without this a small deck would fail on a number the question does not use: --deck
        // --target 0.9 has 99 cards, and the default 250 draws exceed them.
        checked.DrawsPerTrial = 0;
    }
    const TExchange& exchange = options.Model.Exchange;
    switch (CheckModel(options.Model, checked)) {
    case TModelProblem::None: return std::nullopt;
    case TModelProblem::ChanceSumOverOne: return std::string(texts.ChancesOverOne);
    case TModelProblem::ProgressOutOfRange:
        // K is at least 1 here, as --exchange-progress requires --exchange and IntoExchange
        // refuses less. With K = 10 the range reads 0 to 9.
        return badValue("--exchange-progress", exchange.Progress,
                        Filled(texts.OutOfRange, {{"low", "0"}, {"high", std::to_string(exchange.Every - 1)}}));
    case TModelProblem::DeckSizeOutOfRange:
        return badValue("--total", settings.PoolSize,
                        Filled(texts.OutOfRange, {{"low", "1"}, {"high", std::to_string(MaxDeckSize)}}));
    case TModelProblem::CopiesOverDeck: return std::string(texts.CopiesOverDeck);
    case TModelProblem::DrawsOverDeck:
        return badValue("--nums", settings.DrawsPerTrial,
                        Filled(texts.DrawsOverDeck, {{"high", std::to_string(settings.PoolSize)}}));
    case TModelProblem::ChanceOutOfRange:
    case TModelProblem::ExchangeWithDeck:
    case TModelProblem::ExchangeOutOfRange:
    case TModelProblem::CopiesOutOfRange: break; // the options' own ranges and combinations refuse these first
    }
    return Filled(texts.NotTogether, {{"option", "--deck"}, {"other", "--exchange"}});
}

} // namespace

std::span<const TCliOptionRow> CliOptionTable() {
    return OptionTable;
}

std::string CliHelp() {
    constexpr std::size_t Column = 28;
    std::string help(HelpHead);
    for (const TCliOptionRow& row : OptionTable) {
        std::string names = "  ";
        names += row.Short.empty() ? "" : std::string(row.Short) + ",";
        names += row.Name;
        if (!row.ValueName.empty()) {
            names += ' ';
            names += row.ValueName;
        }
        // Pads the names to where the descriptions start: "  --exchange-progress D" is 23
        // characters and gets 5 spaces. Names of 28 or more would still get one.
        names.resize(std::max(Column, names.size() + 1), ' ');
        help += names + std::string(row.Description) + "\n";
    }
    return help + "\n" + std::string(HelpFoot);
}

std::variant<TCliOptions, TCliExit> ParseCliOptions(int argc, const char* const* argv, unsigned defaultThreads) {
    TCliOptions options;
    // The caller's default may lie outside the option's range: 0 becomes 1 and 300 becomes 256.
    options.Threads = std::clamp(defaultThreads, 1u, MaxThreads);

    // Every message is in the language the last --lang asks for; English
    // where it asks for none or for one there is not.
    const TReadArguments read = ReadArguments(argc, argv);
    TLanguage language = TLanguage::English;
    for (const TGivenOption& given : read.Given) {
        if (given.Row->Name == "--lang") {
            language = given.Text == "ja" ? TLanguage::Japanese : TLanguage::English;
        }
    }
    const TUsageTexts& texts = UsageTextsIn(language);
    const auto usageError = [language](const std::string& problem) {
        // Error lines go in the last field, while help and version text go in the middle one with
        // status 0.
        return TCliExit{UsageErrorStatus, "", UsageLine(problem, language)};
    };
    // Comes before --help, so an unknown option next to --help is still an error.
    if (read.Problem) {
        return usageError(Filled(texts.*read.Problem->Pattern,
                                 {{"option", read.Problem->Option}, {"text", EscapedText(read.Problem->Text)}}));
    }
    // Asked for help or the version, the other options' values are not looked at.
    for (const TGivenOption& given : read.Given) {
        // Of --help and --version, the one given first is answered. Returning here also matters
        // for the loop that applies values: these rows have no Apply function to call.
        if (given.Row->Name == "--help") {
            return TCliExit{0, CliHelp(), ""};
        }
        if (given.Row->Name == "--version") {
            return TCliExit{0, "corvanel-cli " + std::string(Version) + "\n", ""};
        }
    }
    // Refused combinations whatever their values: the option is not wanted at all.
    for (const TCliOptionRow& row : OptionTable) {
        if (!IsGiven(read, row.Name)) {
            continue;
        }
        // A pair needs listing in one row only: --target names --trials, and the row of --trials
        // is silent about it.
        for (const std::string_view other : Names(row.Excludes)) {
            if (IsGiven(read, other)) {
                return usageError(NotTogether(row.Name, other, texts));
            }
        }
        // Every name listed has to be there, and the first one absent is reported: --cost alone
        // asks for --target before --budget.
        for (const std::string_view other : Names(row.Needs)) {
            if (!IsGiven(read, other)) {
                return usageError(Filled(texts.NeedsOption, {{"option", row.Name}, {"other", other}}));
            }
        }
    }
    // The values, in the table's order; the last of an option given twice counts.
    for (const TCliOptionRow& row : OptionTable) {
        // Searching from the back finds the last use. Earlier ones are not checked at all, so
        // --seed abc --seed 2 is accepted with 2.
        const auto last = std::find_if(read.Given.rbegin(), read.Given.rend(),
                                       [&row](const TGivenOption& given) { return given.Row == &row; });
        if (last == read.Given.rend()) {
            continue;
        }
        // An empty text is a missing value or "--seed="; stopping here keeps empty texts from the
        // apply functions that read one.
        if (!row.ValueName.empty() && last->Text.empty()) {
            return usageError(Filled(texts.NeedsAValue, {{"option", row.Name}}));
        }
        if (const std::optional<std::string> problem = row.Apply(options, last->Text, texts)) {
            return usageError(Filled(texts.BadValue, {{"option", row.Name}, {"text", EscapedText(last->Text)}}) +
                              *problem);
        }
    }
    // Runs last, since it compares settings, model and target that separate options have stored.
    if (const std::optional<std::string> problem = ModelProblem(options, texts)) {
        return usageError(*problem);
    }
    return options;
}

} // namespace corvanel
