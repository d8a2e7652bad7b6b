// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// ParseCliOptions on arbitrary command lines. Input: the first byte is the
// default thread count (every core), the rest the arguments, each ended by a
// NUL byte as in argv (the last one may go without).

#include "cli/cli_options.h"
#include "core/draw_model.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvanel {
namespace {

using TParsed = std::variant<TCliOptions, TCliExit>;

// Builds an argv as main would get it: the program name first, then pointers into the strings of
// `arguments`, which must stay unchanged during the call.
TParsed Parse(const std::vector<std::string>& arguments, unsigned defaultThreads) {
    std::vector<const char*> argv{"corvanel-cli"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    // The count leaves out the closing null pointer, as argc does.
    return ParseCliOptions(static_cast<int>(argv.size() - 1), argv.data(), defaultThreads);
}

// Long arguments are cut to 100 bytes to keep the report readable; the brackets make empty
// arguments and stray spaces visible.
std::string Describe(const std::vector<std::string>& arguments, unsigned defaultThreads) {
    std::string out = "default threads " + std::to_string(defaultThreads) + ", arguments:";
    for (const std::string& argument : arguments) {
        out += " [" + argument.substr(0, 100) + "]";
    }
    return out;
}

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view text) {
    // The loop header does not step: `i` moves on by the length of each sequence at the end of the
    // body.
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte that cannot start a sequence: the continuation bytes 0x80 to 0xBF,
        // 0xC0 and 0xC1 (overlong forms only), and 0xF5 upwards (past U+10FFFF).
        const std::size_t length = byte < 0x80 ? 1
            : byte >= 0xC2 && byte <= 0xDF     ? 2
            : byte >= 0xE0 && byte <= 0xEF     ? 3
            : byte >= 0xF0 && byte <= 0xF4     ? 4
                                               : 0;
        // Checked before the inner loop reads ahead, so a sequence cut off by the end of the text
        // is refused and not read past.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F and 0x07 for lengths 2, 3
        // and 4. The bytes E3 81 82 start with 3, become 0xC1 after the second byte and 0x3042
        // after the third.
        std::uint32_t point = length == 1 ? byte : byte & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = point << 6 | (next & 0x3Fu);
        }
        // Indexed by length, the least value that needs that many bytes. E0 80 80 decodes to 0,
        // below 0x800, and is refused as overlong.
        constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < Smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

bool AsksForHelpOrVersion(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // A help flag after "--" does not count as a request for help.
        if (argument == "--") {
            return false;
        }
        if (argument == "--help" || argument == "-h" || argument == "--version") {
            return true;
        }
    }
    return false;
}

void CheckExit(const TCliExit& exit, const std::vector<std::string>& arguments, unsigned defaultThreads) {
    const auto describe = [&] {
        return Describe(arguments, defaultThreads) + "\nstatus " + std::to_string(exit.Status) + "\nstdout \"" +
            exit.Stdout.substr(0, 200) + "\"\nstderr \"" + exit.Stderr + "\"";
    };
    Require(exit.Status == 0 || exit.Status == UsageErrorStatus, "the parser ends only with 0 or the usage status",
            describe);
    if (exit.Status == 0) {
        // Only help and the version end the program well before a run.
        Require(AsksForHelpOrVersion(arguments), "status 0 only for --help, -h or --version", describe);
        Require(exit.Stderr.empty() && (exit.Stdout == CliHelp() || exit.Stdout.rfind("corvanel-cli ", 0) == 0),
                "help or the version on standard output, nothing on standard error", describe);
        return;
    }
    Require(exit.Stdout.empty(), "a usage error writes nothing on standard output", describe);
    // The first newline must also be the last character, which rules out a second line as well as
    // a missing line end.
    Require(exit.Stderr.rfind("corvanel-cli: ", 0) == 0 && exit.Stderr.find('\n') == exit.Stderr.size() - 1,
            "a usage error is one line on standard error", describe);
    // Leaves out the closing newline, which is itself a control character. It relies on the check
    // above for a message that is not empty. The cast keeps UTF-8 bytes of 0x80 and up from
    // comparing as negative.
    const bool plain = std::none_of(exit.Stderr.begin(), exit.Stderr.end() - 1,
                                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    Require(plain && IsUtf8(exit.Stderr), "the message shows no control character and is UTF-8", describe);
}

// A new option has to be added here and in CanonicalArguments, or the read back check will not
// notice when it is lost. Amounts and the target are compared exactly, so their text form must
// keep the full value.
bool SameOptions(const TCliOptions& a, const TCliOptions& b) {
    return a.Settings == b.Settings && a.Seed == b.Seed && a.Trials == b.Trials && a.Threads == b.Threads &&
        a.Log == b.Log && a.Json == b.Json && a.Quiet == b.Quiet && a.Exact == b.Exact && a.Target == b.Target &&
        a.Curve == b.Curve && a.Language == b.Language && a.Model == b.Model && a.RateGiven == b.RateGiven &&
        a.Cost == b.Cost && a.Budget == b.Budget;
}

// The options in their plain form: each value that is not the default once,
// as --name=value, in the table's order.
std::vector<std::string> CanonicalArguments(const TCliOptions& options, unsigned defaultThreads) {
    std::vector<std::string> arguments;
    const auto add = [&arguments](std::string_view name, const std::string& value) {
        arguments.push_back(std::string(name) + "=" + value);
    };
    const auto flag = [&arguments](std::string_view name, bool given) {
        if (given) {
            arguments.emplace_back(name);
        }
    };
    // These five are written even when they equal their defaults.
    add("--total", std::to_string(options.Settings.PoolSize));
    add("--nums", std::to_string(options.Settings.DrawsPerTrial));
    add("--count-a", std::to_string(options.Settings.NeedA));
    add("--count-b", std::to_string(options.Settings.NeedB));
    add("--count-c", std::to_string(options.Settings.NeedC));
    // Written whenever a seed is present, so a given seed of 0 stays distinct from none.
    if (options.Seed) {
        add("--seed", std::to_string(*options.Seed));
    }
    if (options.Trials != TCliOptions{}.Trials) {
        add("--trials", std::to_string(options.Trials));
    }
    // Mirrors the range that CheckOptions demands of the thread count. With a default byte of 0
    // the default counts as 1, so one thread is then left out of the plain form.
    if (options.Threads != std::clamp(defaultThreads, 1u, 256u)) {
        add("--threads", std::to_string(options.Threads));
    }
    flag("--log", options.Log);
    flag("--json", options.Json);
    flag("--quiet", options.Quiet);
    flag("--exact", options.Exact);
    if (options.Target) {
        add("--target", ShortestFixedText(*options.Target));
    }
    flag("--curve", options.Curve);
    if (options.Language) {
        add("--lang", *options.Language == TLanguage::English ? "en" : "ja");
    }
    constexpr std::string_view Rates[] = {"--rate-a", "--rate-b", "--rate-c"};
    constexpr std::string_view Copies[] = {"--copies-a", "--copies-b", "--copies-c"};
    for (std::size_t card = 0; card < 3; ++card) {
        // Goes by the given flag and not by the value: a rate of 0 that was given still selects
        // the chances model and has to be written.
        if (options.RateGiven[card]) {
            // Card B is written as a percentage and the other two as plain numbers, so one command
            // line can exercise both forms.
            add(Rates[card], ChanceCanonicalText(options.Model.Chances[card].Billionths, card == 1));
        }
    }
    if (options.Model.Kind == TDrawModelKind::Deck) {
        arguments.emplace_back("--deck");
        for (std::size_t card = 0; card < 3; ++card) {
            add(Copies[card], std::to_string(options.Model.Copies[card]));
        }
    }
    // Progress is written only along with an interval. Since SameOptions compares the whole model,
    // options with progress but no interval would not read back equal.
    if (options.Model.Exchange.Every != 0) {
        add("--exchange", std::to_string(options.Model.Exchange.Every));
        add("--exchange-progress", std::to_string(options.Model.Exchange.Progress));
    }
    if (options.Cost) {
        add("--cost", ShortestFixedText(*options.Cost));
    }
    if (options.Budget) {
        add("--budget", ShortestFixedText(*options.Budget));
    }
    return arguments;
}

// Holds accepted options to the rules the parser must enforce, then writes them in plain form and
// parses that again. The second parse must succeed and give equal options.
void CheckOptions(const TCliOptions& options, const std::vector<std::string>& arguments, unsigned defaultThreads) {
    const auto describe = [&] { return Describe(arguments, defaultThreads); };
    Require(options.Trials >= 1 && options.Threads >= 1 && options.Threads <= 256, "trials and threads in range",
            describe);
    Require(!options.Target || (*options.Target > 0.0 && *options.Target <= 1.0), "the target lies in (0, 1]",
            describe);
    Require(!(options.Log && options.Json) && !(options.Target && options.Curve) && !(options.Curve && options.Json),
            "no refused pair of options", describe);
    // Once both amounts are known to be present or absent together, testing the cost against the
    // target covers the budget too.
    Require(options.Cost.has_value() == options.Budget.has_value() && (!options.Cost || options.Target),
            "--cost and --budget only together and with --target", describe);
    Require((!options.Cost || *options.Cost >= 0.0) && (!options.Budget || *options.Budget >= 0.0),
            "amounts of at least 0", describe);

    const TDrawModel& model = options.Model;
    const bool anyRate = std::find(options.RateGiven.begin(), options.RateGiven.end(), true) != options.RateGiven.end();
    // Works both ways: a given rate must select this model, and the model must not appear without
    // one.
    Require((model.Kind == TDrawModelKind::Chances) == anyRate, "the chances model exactly when a rate is given",
            describe);
    // 64 bits wide, so three large chances cannot wrap round to a sum that looks small enough.
    std::uint64_t sum = 0;
    for (std::size_t card = 0; card < 3; ++card) {
        Require(options.RateGiven[card] || model.Chances[card].Billionths == 0, "no chance but a given one", describe);
        sum += model.Chances[card].Billionths;
    }
    Require(sum <= ChanceDenominator, "the chances sum to at most 1", describe);
    // Works on a copy, because the draw count is cleared for the model check when a target or
    // curve is asked for, while the read back below still needs the original settings.
    TTrialSettings checked = options.Settings;
    if (options.Target || options.Curve) {
        checked.DrawsPerTrial = 0;
    }
    Require(CheckModel(model, checked) == TModelProblem::None, "the model goes with the settings", describe);

    const std::vector<std::string> canonical = CanonicalArguments(options, defaultThreads);
    // Needs the same default thread count as the first parse, since the plain form leaves the
    // thread count out when it equals that default.
    const TParsed again = Parse(canonical, defaultThreads);
    const auto* reread = std::get_if<TCliOptions>(&again);
    Require(reread != nullptr && SameOptions(*reread, options), "the options' plain form reads back to them", [&] {
        std::string out = describe() + "\nplain form: " + Describe(canonical, defaultThreads);
        // If the plain form was refused, the report carries the parser's own message; otherwise
        // the two sets of options simply differ.
        if (const auto* exit = std::get_if<TCliExit>(&again)) {
            out += "\nrefused: " + exit->Stderr;
        }
        return out;
    });
}

void CheckCommandLine(const std::vector<std::string>& arguments, unsigned defaultThreads) {
    const TParsed parsed = Parse(arguments, defaultThreads);
    if (const auto* exit = std::get_if<TCliExit>(&parsed)) {
        CheckExit(*exit, arguments, defaultThreads);
    } else {
        CheckOptions(std::get<TCliOptions>(parsed), arguments, defaultThreads);
    }
}

} // namespace
} // namespace corvanel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no first byte to take the thread count from.
    if (size == 0) {
        return 0;
    }
    const unsigned defaultThreads = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> arguments;
    // At most 64 arguments are taken and the rest of the input is ignored, which bounds the work
    // per input.
    while (!rest.empty() && arguments.size() < 64) {
        // Without a NUL the search gives npos and the minimum takes all that is left. The bytes
        // "a", NUL, NUL, "b" give three arguments: "a", an empty one and "b".
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        arguments.emplace_back(rest.substr(0, end));
        // Skips the NUL too, but never more than is left when the last argument has none. A NUL at
        // the very end therefore adds no empty argument.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    corvanel::CheckCommandLine(arguments, defaultThreads);
    return 0;
}
