// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include "core/version.h"
#include "text/number_text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <functional>
#include <vector>

namespace corvanel {

namespace {

constexpr unsigned MaxThreads = 256;

std::string UsageError(std::string_view option, std::string_view text, std::string_view problem,
                       TLanguage language) {
    std::string line = "corvanel-cli: ";
    line += option;
    line += ": '";
    line += text;
    line += language == TLanguage::English ? "' " : "' は ";
    line += problem;
    line += language == TLanguage::English ? "; see --help\n" : " (--help を参照)\n";
    return line;
}

// What is wrong with an option's text, in the messages' language.
struct TProblems {
    std::string NotAnInteger;
    std::string OutOfRange; // "{low}" and "{high}" stand for the limits
    std::string NotASeed;
};

const TProblems& ProblemsIn(TLanguage language) {
    static const TProblems english{"is not a 32-bit integer", "is out of range {low} to {high}",
                                   "is not a seed from 0 to 4294967295"};
    static const TProblems japanese{"32 ビットの整数ではありません", "{low} から {high} の範囲にありません",
                                    "0 から 4294967295 の乱数の種ではありません"};
    return language == TLanguage::English ? english : japanese;
}

std::string Replaced(std::string text, std::string_view name, std::string_view value) {
    if (const auto at = text.find(name); at != std::string::npos) {
        text.replace(at, name.size(), value);
    }
    return text;
}

// One option's text and how it becomes a checked value.
struct TValueOption {
    std::string Name;
    std::string Text;
    std::function<std::optional<std::string>(std::string_view)> Apply; // a problem, or nothing
};

std::function<std::optional<std::string>(std::string_view)> IntoInt(std::int32_t& target, std::int64_t low,
                                                                    std::int64_t high, const TLanguage& language) {
    return [&target, low, high, &language](std::string_view text) -> std::optional<std::string> {
        const std::optional<std::int32_t> value = ParseFieldInt(text);
        if (!value) {
            return ProblemsIn(language).NotAnInteger;
        }
        if (*value < low || *value > high) {
            return Replaced(Replaced(ProblemsIn(language).OutOfRange, "{low}", std::to_string(low)), "{high}",
                            std::to_string(high));
        }
        target = *value;
        return std::nullopt;
    };
}

// CLI11 reports its own errors in many shapes; say them in one line that
// names the option and what it got.
std::string ParserError(const CLI::ParseError& error) {
    std::string message = error.what();
    for (char& c : message) {
        if (c == '\n') {
            c = ' ';
        }
    }
    while (!message.empty() && message.back() == ' ') {
        message.pop_back();
    }
    return "corvanel-cli: " + message + "; see --help\n";
}

} // namespace

std::optional<std::uint32_t> ParseSeed(std::string_view text) {
    if (const std::optional<std::int32_t> value = ParseFieldInt(text)) {
        const auto start = text.find_first_not_of(' ');
        const char first = text[start];
        const bool hex = first == '$' || first == 'x' || first == 'X' ||
                         (first == '0' && start + 1 < text.size() && (text[start + 1] == 'x' || text[start + 1] == 'X'));
        if (hex || *value >= 0) {
            return static_cast<std::uint32_t>(*value);
        }
        return std::nullopt; // a negative decimal
    }
    // Decimals past the signed range, up to the unsigned one: the same
    // grammar (leading blanks, an optional +), a wider limit.
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view digits = text.substr(start);
    if (digits.front() == '+') {
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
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
    // Known once the command line is parsed, before any value is checked.
    TLanguage language = TLanguage::English;
    const std::int64_t any32Low = INT32_MIN;
    const std::int64_t any32High = INT32_MAX;
    std::vector<TValueOption> values;
    values.push_back({"--total", "", IntoInt(options.Settings.PoolSize, any32Low, any32High, language)});
    values.push_back({"--nums", "", IntoInt(options.Settings.DrawsPerTrial, any32Low, any32High, language)});
    values.push_back({"--count-a", "", IntoInt(options.Settings.NeedA, any32Low, any32High, language)});
    values.push_back({"--count-b", "", IntoInt(options.Settings.NeedB, any32Low, any32High, language)});
    values.push_back({"--count-c", "", IntoInt(options.Settings.NeedC, any32Low, any32High, language)});
    values.push_back({"--seed", "", [&seed, &language](std::string_view text) -> std::optional<std::string> {
                          const std::optional<std::uint32_t> value = ParseSeed(text);
                          if (!value) {
                              return ProblemsIn(language).NotASeed;
                          }
                          seed = *value;
                          return std::nullopt;
                      }});
    values.push_back({"--trials", "", IntoInt(options.Trials, 1, MaxTrialCount, language)});
    values.push_back({"--threads", "", IntoInt(threads, 1, MaxThreads, language)});

    const char* const descriptions[] = {
        "cards in the pool (default 99)",
        "draws per trial (default 250)",
        "at least this many A for a hit (default 2)",
        "at least this many B for a hit (default 2)",
        "at least this many C for a hit (default 0)",
        "seed, 0 to 4294967295 (default: the clock's current second, as START takes it)",
        "trials, 1 to 2147483647 (default 1000)",
        "worker threads, 1 to 256 (default: every core)",
    };
    const char* const metavars[] = {"T", "N", "A", "B", "C", "S", "K", "J"};
    for (std::size_t i = 0; i < values.size(); ++i) {
        app.add_option(values[i].Name, values[i].Text, descriptions[i])
            ->option_text(metavars[i])
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
    CLI::Option* log = app.add_flag("--log", options.Log, "write every trial's line before the summary");
    CLI::Option* json = app.add_flag("--json", options.Json, "write one JSON object instead of the text");
    log->excludes(json);
    app.add_flag("--quiet", options.Quiet, "no progress line on standard error");
    std::string lang;
    app.add_option("--lang", lang,
                   "language of the lines and messages: en or ja (default: Japanese lines, English messages)")
        ->option_text("L")
        ->check(CLI::IsMember({"en", "ja"}))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--exact", options.Exact,
                 "also the exact hit probability, the one with every card equally likely, and the run's 95% "
                 "interval");
    app.footer("Numbers take the window's field grammar: decimal with an optional sign, or hexadecimal after "
               "$ or 0x. Ctrl+C stops the run and writes the summary of the trials made so far (status 130).");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return TCliExit{0, app.help(), ""};
    } catch (const CLI::CallForAllHelp&) {
        return TCliExit{0, app.help("", CLI::AppFormatMode::All), ""};
    } catch (const CLI::CallForVersion&) {
        return TCliExit{0, "corvanel-cli " + std::string(Version) + "\n", ""};
    } catch (const CLI::ParseError& error) {
        return TCliExit{UsageErrorStatus, "", ParserError(error)};
    }

    if (app.count("--lang") > 0) {
        options.Language = lang == "en" ? TLanguage::English : TLanguage::Japanese;
        language = *options.Language;
    }
    for (TValueOption& value : values) {
        if (app.count(value.Name) == 0) {
            continue;
        }
        if (const std::optional<std::string> problem = value.Apply(value.Text)) {
            return TCliExit{UsageErrorStatus, "", UsageError(value.Name, value.Text, *problem, language)};
        }
        if (value.Name == "--seed") {
            options.Seed = seed;
        }
    }
    options.Threads = static_cast<unsigned>(threads);
    return options;
}

} // namespace corvanel
