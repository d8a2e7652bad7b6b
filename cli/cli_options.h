// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/draw_model.h"
#include "core/trial_engine.h"
#include "stats/observed_rate.h"
#include "text/escaped_text.h"
#include "text/language.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace corvanel {

// What one corvanel-cli invocation asks for, all values checked.
struct TCliOptions {
    TTrialSettings Settings{99, 250, 2, 2, 0}; // the window's initial field texts
    std::optional<std::uint32_t> Seed;         // none: the clock's, as START takes it
    std::int32_t Trials = 1000;
    unsigned Threads = 1;
    bool Log = false;
    bool Json = false;
    bool Quiet = false;
    bool Exact = false;
    // --target: the fewest draws for this chance, no trials (in (0, 1]).
    std::optional<double> Target;
    // --curve: the exact hit probability over draw counts as CSV, no trials.
    bool Curve = false;
    // --lang: the lines' and the messages' language. Without it the lines
    // stay Japanese and the messages English, so a script's output does not
    // change with its environment.
    std::optional<TLanguage> Language;
    // How a draw is made: the pool unless --rate-a/b/c, --deck or --exchange
    // say otherwise; RateGiven says which chances were typed.
    TDrawModel Model;
    std::array<bool, 3> RateGiven{};
    // --cost and --budget, with --target: one draw's cost and the currency at hand.
    std::optional<double> Cost;
    std::optional<double> Budget;
    // --observed-draws and --observed-hits (with --level): intervals for the
    // chance behind a person's own draws, no trials; --advertised: a
    // published chance set against them.
    std::optional<TObservedDraws> Observed;
    std::optional<TChance> Advertised;
};

// The language of the trial lines and the summary.
inline TLanguage LinesLanguage(const TCliOptions& options) {
    return options.Language.value_or(TLanguage::Japanese);
}
// The language of the other lines and of the messages on standard error.
inline TLanguage MessageLanguage(const TCliOptions& options) {
    return options.Language.value_or(TLanguage::English);
}

// The program ends here with this status, after writing Stdout and Stderr
// (help and version go to standard output; errors are one line, status 2).
struct TCliExit {
    int Status = 0;
    std::string Stdout;
    std::string Stderr;
};

inline constexpr int UsageErrorStatus = 2;

// A seed in the fields' number grammar, 0..4294967295: decimal up to the
// unsigned limit, or hexadecimal (its 32-bit pattern).
std::optional<std::uint32_t> ParseSeed(std::string_view text);

// A target chance: a plain decimal such as 0.9 or .25 (an optional sign,
// digits with at most one point, no exponent), over 0 and at most 1. A
// decimal under the smallest double is taken as that double, which every
// computed probability at or above the decimal also reaches.
std::optional<double> ParseTarget(std::string_view text);

struct TUsageTexts;

// One option of corvanel-cli. The parser, --help and the man page's check
// all read the table of these rows, so an option is described once.
struct TCliOptionRow {
    std::string_view Name;        // "--total"
    std::string_view Short;       // "-h", or empty
    std::string_view ValueName;   // "T"; empty for a flag, which takes no value
    std::string_view Description; // --help's text
    // Sets what the option asks for from its text (empty for a flag): the
    // problem with the text, or nothing. Null for --help and --version.
    std::optional<std::string> (*Apply)(TCliOptions& options, std::string_view text, const TUsageTexts& texts);
    std::string_view Excludes = {}; // options refused beside this one, space-separated
    std::string_view Needs = {};    // options this one is only given with, space-separated
};

std::span<const TCliOptionRow> CliOptionTable();

// --help: the table's rows, one a line, and the notes after them.
std::string CliHelp();

// `defaultThreads` is the default of --threads (every core).
std::variant<TCliOptions, TCliExit> ParseCliOptions(int argc, const char* const* argv, unsigned defaultThreads);

} // namespace corvanel
