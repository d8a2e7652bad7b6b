// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "cli/cli_options.h"

#include "core/version.h"
#include "text/number_text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvanel {

namespace {

constexpr unsigned MaxThreads = 256;

// The program's own words about its command line, in the messages'
// language; {option}, {other}, {text}, {low} and {high} stand for what they
// name.
struct TUsageTexts {
    std::string_view Line;     // {text}: the problem
    std::string_view BadValue; // {option}, {text} and then the problem
    std::string_view NotAnInteger;
    std::string_view OutOfRange; // {low}, {high}
    std::string_view NotASeed;
    std::string_view NotALanguage;
    std::string_view NotADecimal;
    std::string_view TargetOutOfRange;
    std::string_view UnknownOption;      // {text}
    std::string_view UnexpectedArgument; // {text}
    std::string_view NotTogether;        // {option}, {other}
    std::string_view CurveWithJson;
    std::string_view NeedsAValue;  // {option}
    std::string_view TakesNoValue; // {option}, {text}
};

const TUsageTexts& UsageTextsIn(TLanguage language) {
    static constexpr TUsageTexts English{
        "corvanel-cli: {text}; see --help\n",
        "{option}: '{text}' ",
        "is not a 32-bit integer",
        "is out of range {low} to {high}",
        "is not a seed from 0 to 4294967295",
        "is not en or ja",
        "is not a decimal such as 0.9",
        "is out of range: a target is over 0 and at most 1",
        "unknown option '{text}'",
        "unexpected argument '{text}'",
        "{option} and {other} do not go together",
        "--curve writes CSV: not with --json",
        "{option}: needs a value",
        "{option}: takes no value, got '{text}'",
    };
    // A space stands between Japanese and digits or Latin letters, not
    // between Japanese words: the problems bring their own.
    static constexpr TUsageTexts Japanese{
        "corvanel-cli: {text} (--help を参照)\n",
        "{option}: '{text}' は",
        " 32 ビットの整数ではありません",
        " {low} から {high} の範囲にありません",
        " 0 から 4294967295 の乱数の種ではありません",
        " en か ja ではありません",
        " 0.9 のような小数ではありません",
        "範囲外です: 目標は 0 より大きく 1 以下です",
        "不明なオプション '{text}'",
        "余分な引数 '{text}'",
        "{option} と {other} は一緒に使えません",
        "--curve は CSV を書きます: --json とは使えません",
        "{option}: 値がありません",
        "{option}: 値をとりませんが '{text}' が付いています",
    };
    return language == TLanguage::English ? English : Japanese;
}

// `pattern` with each {name} of `values` replaced, from left to right: a
// replaced text is never looked into again.
std::string Filled(std::string_view pattern,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string text;
    while (!pattern.empty()) {
        const auto open = pattern.find('{');
        text += pattern.substr(0, open);
        if (open == std::string_view::npos) {
            break;
        }
        pattern.remove_prefix(open);
        const auto close = pattern.find('}');
        if (close == std::string_view::npos) {
            text += pattern;
            break;
        }
        const std::string_view name = pattern.substr(1, close - 1);
        const auto value =
            std::find_if(values.begin(), values.end(), [name](const auto& entry) { return entry.first == name; });
        text += value != values.end() ? value->second : pattern.substr(0, close + 1);
        pattern.remove_prefix(close + 1);
    }
    return text;
}

std::string UsageLine(std::string_view problem, TLanguage language) {
    return Filled(UsageTextsIn(language).Line, {{"text", problem}});
}

std::string UsageError(std::string_view option, std::string_view text, std::string_view problem, TLanguage language) {
    return UsageLine(Filled(UsageTextsIn(language).BadValue, {{"option", option}, {"text", EscapedText(text)}}) +
                         std::string(problem),
                     language);
}

// The language the last --lang asks for, looked for before the command line
// is parsed, so that every message is in it; English where it asks for none.
TLanguage MessagesLanguage(int argc, const char* const* argv) {
    std::string_view asked;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            break;
        }
        if (arg == "--lang" && i + 1 < argc) {
            asked = argv[i + 1];
        } else if (arg.substr(0, 7) == "--lang=") {
            asked = arg.substr(7);
        }
    }
    return asked == "ja" ? TLanguage::Japanese : TLanguage::English;
}

// The code point of the UTF-8 sequence `text` starts with, and its length;
// nothing for a byte that starts no well-formed sequence (overlong forms and
// surrogates included).
std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return std::pair{char32_t{lead}, std::size_t{1}};
    }
    std::size_t length = 0;
    char32_t point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07u;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u) {
            return std::nullopt;
        }
        point = (point << 6) | (next & 0x3Fu);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return std::nullopt;
    }
    return std::pair{point, length};
}

// C0 and C1 controls, DEL, and the marks and overrides that reorder text.
bool IsControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x061C || point == 0x200E ||
           point == 0x200F || (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

// One option's text and how it becomes a checked value.
struct TValueOption {
    std::string Name;
    std::string Text;
    std::function<std::optional<std::string>(std::string_view)> Apply; // a problem, or nothing
};

std::function<std::optional<std::string>(std::string_view)> IntoInt(std::int32_t& target, std::int64_t low,
                                                                    std::int64_t high, const TUsageTexts& texts) {
    return [&target, low, high, &texts](std::string_view text) -> std::optional<std::string> {
        const std::optional<std::int32_t> value = ParseFieldInt(text);
        if (!value) {
            return std::string(texts.NotAnInteger);
        }
        if (*value < low || *value > high) {
            return Filled(texts.OutOfRange, {{"low", std::to_string(low)}, {"high", std::to_string(high)}});
        }
        target = *value;
        return std::nullopt;
    };
}

// A flag given a value ("--log=abc"): CLI11 would take some values as
// booleans ("--quiet=0" as not quiet) and reject others in its own words.
std::optional<std::string> FlagWithValue(int argc, const char* const* argv, TLanguage language) {
    static constexpr std::string_view Flags[] = {"--log",  "--json",  "--quiet",  "--exact",
                                                 "--curve", "--help", "--version"};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            break;
        }
        const auto equals = arg.find('=');
        if (equals != std::string_view::npos &&
            std::find(std::begin(Flags), std::end(Flags), arg.substr(0, equals)) != std::end(Flags)) {
            return UsageLine(Filled(UsageTextsIn(language).TakesNoValue,
                                    {{"option", arg.substr(0, equals)}, {"text", EscapedText(arg.substr(equals + 1))}}),
                             language);
        }
    }
    return std::nullopt;
}

// Why `text` is no target, or nothing with `target` set. The range is checked
// on the digits, so that 1.00000000000000000001 (which rounds to 1) is out.
std::optional<std::string> TargetProblem(std::string_view text, double& target, const TUsageTexts& texts) {
    const std::string_view NotADecimal = texts.NotADecimal;
    const std::string_view OutOfRange = texts.TargetOutOfRange;
    bool negative = false;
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
    if (whole.size() + fraction.size() == 0 || !allDigits(whole) || !allDigits(fraction)) {
        return std::string(NotADecimal);
    }
    const std::string_view wholeValue = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
    const bool fractionZero = fraction.find_first_not_of('0') == std::string_view::npos;
    const bool zero = wholeValue.empty() && fractionZero;
    const bool overOne = wholeValue.size() > 1 || (wholeValue.size() == 1 && (wholeValue != "1" || !fractionZero));
    if (negative || zero || overOne) {
        return std::string(OutOfRange);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (end != text.data() + text.size() || (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return std::string(NotADecimal);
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

std::string EscapedText(std::string_view text) {
    static constexpr char HexDigits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        const auto decoded = DecodeUtf8(text);
        const std::size_t length = decoded ? decoded->second : 1;
        if (decoded && !IsControl(decoded->first)) {
            escaped.append(decoded->first == U'\\' ? "\\\\" : text.substr(0, length));
        } else if (decoded && decoded->first == U'\n') {
            escaped += "\\n";
        } else if (decoded && decoded->first == U'\r') {
            escaped += "\\r";
        } else if (decoded && decoded->first == U'\t') {
            escaped += "\\t";
        } else {
            for (const char c : text.substr(0, length)) {
                const auto byte = static_cast<unsigned char>(c);
                escaped += "\\x";
                escaped += HexDigits[byte >> 4];
                escaped += HexDigits[byte & 0x0Fu];
            }
        }
        text.remove_prefix(length);
    }
    return escaped;
}

std::optional<std::uint32_t> ParseSeed(std::string_view text) {
    // The fields' grammar with the unsigned range: decimals up to 4294967295,
    // hex as its pattern, and no negative but -0.
    const std::optional<TFieldNumber> number = ParseFieldNumber(text);
    if (!number || (number->Negative && number->Magnitude != 0)) {
        return std::nullopt;
    }
    return number->Magnitude;
}

std::variant<TCliOptions, TCliExit> ParseCliOptions(int argc, const char* const* argv, unsigned defaultThreads) {
    TCliOptions options;
    options.Threads = std::clamp(defaultThreads, 1u, MaxThreads);

    CLI::App app{"Runs the card-draw trials of the Corvanel window headless: the same trials, lines and "
                 "summary for the same seed and fields, on every core.",
                 "corvanel-cli"};
    app.set_version_flag("--version", std::string(Version));
    app.get_formatter()->column_width(26);

    std::int32_t threads = static_cast<std::int32_t>(options.Threads);
    std::uint32_t seed = 0;
    const TLanguage language = MessagesLanguage(argc, argv);
    const TUsageTexts& texts = UsageTextsIn(language);
    const std::int64_t any32Low = INT32_MIN;
    const std::int64_t any32High = INT32_MAX;
    std::vector<TValueOption> values;
    values.push_back({"--total", "", IntoInt(options.Settings.PoolSize, any32Low, any32High, texts)});
    values.push_back({"--nums", "", IntoInt(options.Settings.DrawsPerTrial, any32Low, any32High, texts)});
    values.push_back({"--count-a", "", IntoInt(options.Settings.NeedA, any32Low, any32High, texts)});
    values.push_back({"--count-b", "", IntoInt(options.Settings.NeedB, any32Low, any32High, texts)});
    values.push_back({"--count-c", "", IntoInt(options.Settings.NeedC, any32Low, any32High, texts)});
    values.push_back({"--seed", "", [&seed, &texts](std::string_view text) -> std::optional<std::string> {
                          const std::optional<std::uint32_t> value = ParseSeed(text);
                          if (!value) {
                              return std::string(texts.NotASeed);
                          }
                          seed = *value;
                          return std::nullopt;
                      }});
    values.push_back({"--trials", "", IntoInt(options.Trials, 1, MaxTrialCount, texts)});
    values.push_back({"--threads", "", IntoInt(threads, 1, MaxThreads, texts)});
    double target = 0;
    values.push_back(
        {"--target", "", [&target, &texts](std::string_view text) { return TargetProblem(text, target, texts); }});
    values.push_back({"--lang", "", [&options, &texts](std::string_view text) -> std::optional<std::string> {
                          if (text != "en" && text != "ja") {
                              return std::string(texts.NotALanguage);
                          }
                          options.Language = text == "en" ? TLanguage::English : TLanguage::Japanese;
                          return std::nullopt;
                      }});

    const char* const descriptions[] = {
        "cards in the pool (default 99)",
        "draws per trial (default 250)",
        "at least this many A for a hit (default 2)",
        "at least this many B for a hit (default 2)",
        "at least this many C for a hit (default 0)",
        "seed, 0 to 4294967295 (default: the clock's current second, as START takes it)",
        "trials, 1 to 2147483647 (default 1000)",
        "worker threads, 1 to 256 (default: every core)",
        ("no trials: the fewest draws whose exact hit probability reaches P, a decimal over 0 and at most 1 "
         "such as 0.9, with the probability there and one draw before, and the expected draws"),
        "language of the lines and messages, en or ja (default: Japanese lines, English messages)",
    };
    const char* const metavars[] = {"T", "N", "A", "B", "C", "S", "K", "J", "P", "L"};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A value may be missing here, so that the check below can say so in
        // its own words, and an option after it is never taken for it.
        app.add_option(values[i].Name, values[i].Text, descriptions[i])
            ->option_text(metavars[i])
            ->expected(0, 1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
    app.add_flag("--log", options.Log, "write every trial's line before the summary (not with --json)");
    app.add_flag("--json", options.Json,
                 "write one JSON object instead of the text (not with --log; also for --target)");
    app.add_flag("--quiet", options.Quiet, "no progress line on standard error");
    app.add_flag("--exact", options.Exact,
                 "also the exact hit probability, the one with every card equally likely, the run's 95% "
                 "interval over its distinct trials, the distinct trials and the run's own limit on the "
                 "generator's cycle");
    app.add_flag("--curve", options.Curve,
                 "no trials: the exact hit probability from 0 draws to those that reach 0.999, as CSV "
                 "(draws,exact,ideal), at most 1001 rows");
    app.footer("--target and --curve make no trials: not with --trials, --seed, --log, --threads or --exact. "
               "Example: corvanel-cli --count-a 2 --count-b 2 --target 0.9 (465 draws; 272.2 on average).\n"
               "Numbers take the window's field grammar: decimal with an optional sign, or hexadecimal after "
               "$, x or 0x. Ctrl+C, SIGTERM or SIGHUP stops the run and writes the summary of the trials made so "
               "far (status 128 plus the signal's number: 130, 143, 129).");
    // Unknown arguments are reported below in the program's words, the first
    // one given first.
    app.allow_extras();

    if (const std::optional<std::string> problem = FlagWithValue(argc, argv, language)) {
        return TCliExit{UsageErrorStatus, "", *problem};
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return TCliExit{0, app.help(), ""};
    } catch (const CLI::CallForAllHelp&) {
        return TCliExit{0, app.help("", CLI::AppFormatMode::All), ""};
    } catch (const CLI::CallForVersion&) {
        return TCliExit{0, "corvanel-cli " + std::string(Version) + "\n", ""};
    } catch (const CLI::ParseError& error) {
        // Not expected with the checks here; still one line, still escaped.
        return TCliExit{UsageErrorStatus, "", UsageLine(EscapedText(error.what()), language)};
    }

    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        const std::string_view first = extras.front();
        const bool option = first.size() > 1 && first.front() == '-' && first != "--";
        return TCliExit{
            UsageErrorStatus, "",
            UsageLine(Filled(option ? texts.UnknownOption : texts.UnexpectedArgument, {{"text", EscapedText(first)}}),
                      language)};
    }
    if (options.Log && options.Json) {
        return TCliExit{UsageErrorStatus, "",
                        UsageLine(Filled(texts.NotTogether, {{"option", "--log"}, {"other", "--json"}}), language)};
    }
    // --target and --curve make no trials: the run's options would be ignored.
    for (const char* plan : {"--target", "--curve"}) {
        if (app.count(plan) == 0) {
            continue;
        }
        for (const char* other : {"--target", "--curve", "--trials", "--seed", "--log", "--threads", "--exact"}) {
            if (other != std::string_view(plan) && app.count(other) > 0) {
                return TCliExit{UsageErrorStatus, "",
                                UsageLine(Filled(texts.NotTogether, {{"option", plan}, {"other", other}}), language)};
            }
        }
    }
    if (app.count("--curve") > 0 && options.Json) {
        return TCliExit{UsageErrorStatus, "", UsageLine(texts.CurveWithJson, language)};
    }
    for (TValueOption& value : values) {
        if (app.count(value.Name) == 0) {
            continue;
        }
        if (value.Text.empty()) {
            return TCliExit{UsageErrorStatus, "",
                            UsageLine(Filled(texts.NeedsAValue, {{"option", value.Name}}), language)};
        }
        if (const std::optional<std::string> problem = value.Apply(value.Text)) {
            return TCliExit{UsageErrorStatus, "", UsageError(value.Name, value.Text, *problem, language)};
        }
        if (value.Name == "--seed") {
            options.Seed = seed;
        } else if (value.Name == "--target") {
            options.Target = target;
        }
    }
    options.Threads = static_cast<unsigned>(threads);
    return options;
}

} // namespace corvanel
