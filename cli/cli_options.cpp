// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include "core/version.h"
#include "text/number_text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <vector>

namespace corvanel {

namespace {

constexpr unsigned MaxThreads = 256;

std::string UsageError(std::string_view option, std::string_view text, std::string_view problem) {
    std::string line = "corvanel-cli: ";
    line += option;
    line += ": '";
    line += text;
    line += "' ";
    line += problem;
    line += "; see --help\n";
    return line;
}

// One option's text and how it becomes a checked value.
struct TValueOption {
    std::string Name;
    std::string Text;
    std::function<std::optional<std::string>(std::string_view)> Apply; // a problem, or nothing
};

std::function<std::optional<std::string>(std::string_view)> IntoInt(std::int32_t& target, std::int64_t low,
                                                                    std::int64_t high) {
    return [&target, low, high](std::string_view text) -> std::optional<std::string> {
        const std::optional<std::int32_t> value = ParseFieldInt(text);
        if (!value) {
            return "is not a 32-bit integer";
        }
        if (*value < low || *value > high) {
            return "is out of range " + std::to_string(low) + " to " + std::to_string(high);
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
    const std::int64_t any32Low = INT32_MIN;
    const std::int64_t any32High = INT32_MAX;
    std::vector<TValueOption> values;
    values.push_back({"--total", "", IntoInt(options.Settings.PoolSize, any32Low, any32High)});
    values.push_back({"--nums", "", IntoInt(options.Settings.DrawsPerTrial, any32Low, any32High)});
    values.push_back({"--count-a", "", IntoInt(options.Settings.NeedA, any32Low, any32High)});
    values.push_back({"--count-b", "", IntoInt(options.Settings.NeedB, any32Low, any32High)});
    values.push_back({"--count-c", "", IntoInt(options.Settings.NeedC, any32Low, any32High)});
    values.push_back({"--seed", "", [&seed](std::string_view text) -> std::optional<std::string> {
                          const std::optional<std::uint32_t> value = ParseSeed(text);
                          if (!value) {
                              return "is not a seed from 0 to 4294967295";
                          }
                          seed = *value;
                          return std::nullopt;
                      }});
    values.push_back({"--trials", "", IntoInt(options.Trials, 1, MaxTrialCount)});
    values.push_back({"--threads", "", IntoInt(threads, 1, MaxThreads)});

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

    for (TValueOption& value : values) {
        if (app.count(value.Name) == 0) {
            continue;
        }
        if (const std::optional<std::string> problem = value.Apply(value.Text)) {
            return TCliExit{UsageErrorStatus, "", UsageError(value.Name, value.Text, *problem)};
        }
        if (value.Name == "--seed") {
            options.Seed = seed;
        }
    }
    options.Threads = static_cast<unsigned>(threads);
    return options;
}

} // namespace corvanel
