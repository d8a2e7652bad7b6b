// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "cli/cli_run.h"

#include "cli/cli_json.h"
#include "cli/cli_plan.h"
#include "cli/cli_texts.h"
#include "core/cycle_limit.h"
#include "core/engine_paths.h"
#include "core/model_trial.h"
#include "core/seconds_clock.h"
#include "run/run_loop.h"
#include "stats/analysis_figures.h"
#include "stats/interval.h"
#include "stats/model_probability.h"
#include "text/number_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace corvanel {

namespace {

using TClock = std::chrono::steady_clock;

// The output could not be written; Code is the C library's errno.
class TOutputError : public std::runtime_error {
public:
    // No errno from the C library still means the output is lost.
    explicit TOutputError(int code) : std::runtime_error("output error"), code_(code != 0 ? code : EIO) {}
    int Code() const { return code_; }

private:
    int code_;
};

// Throws at the first failed write, so that a full disk or a closed pipe
// ends the run at once instead of after all its trials.
void WriteOut(std::FILE* out, std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::ferror(out) != 0) {
        throw TOutputError(errno);
    }
}

void FlushOut(std::FILE* out) {
    if (std::fflush(out) != 0) {
        throw TOutputError(errno);
    }
}

// The C library's reason for `code`, in Japanese where it is a common one.
std::string ReasonText(int code, TLanguage language) {
    if (language == TLanguage::Japanese) {
        for (const TJapaneseReason& reason : JapaneseReasons) {
            if (reason.Code == code) {
                return std::string(reason.Text);
            }
        }
    }
    return std::strerror(code);
}

// Why a thread could not start or memory ran out, as ReasonText gives it.
std::string ReasonText(const std::exception& error, TLanguage language) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        return ReasonText(system->code().value(), language);
    }
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return ReasonText(ENOMEM, language);
    }
    return error.what();
}

void ReportOutputError(std::FILE* err, int code, TLanguage language) {
    std::fprintf(err, RunTextsIn(language).WriteFailed, ReasonText(code, language).c_str());
}

// A line on a terminal's standard error, rewritten in place, once a run has
// taken more than a second.
class TProgressLine {
public:
    TProgressLine(std::FILE* err, std::int64_t trials, bool enabled, const char* format)
        : err_(err), trials_(trials), enabled_(enabled), format_(format), start_(TClock::now()), last_(start_) {}

    ~TProgressLine() { Clear(); }

    // Before anything else reaches the terminal.
    void Clear() {
        if (shown_) {
            std::fputs("\r\033[K", err_);
            std::fflush(err_);
            shown_ = false;
        }
    }

    void Update(std::int64_t done) {
        if (!enabled_) {
            return;
        }
        const TClock::time_point now = TClock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(250)) {
            return;
        }
        last_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double rate = static_cast<double>(done) / seconds;
        const double left = rate > 0 ? static_cast<double>(trials_ - done) / rate : 0.0;
        std::fprintf(err_, format_, static_cast<long long>(done), static_cast<long long>(trials_), rate,
                     std::ceil(left));
        std::fflush(err_);
        shown_ = true;
    }

private:
    std::FILE* err_;
    std::int64_t trials_;
    bool enabled_;
    const char* format_;
    TClock::time_point start_;
    TClock::time_point last_;
    bool shown_ = false;
};

bool IsTerminal(std::FILE* file) {
    return isatty(fileno(file)) == 1;
}

// The progress line is redrawn in place; log lines on the same terminal,
// flushed in blocks that end anywhere, would be cut by it.
bool SameTerminal(std::FILE* one, std::FILE* other) {
    struct stat oneStatus = {};
    struct stat otherStatus = {};
    return IsTerminal(one) && IsTerminal(other) && fstat(fileno(one), &oneStatus) == 0 &&
        fstat(fileno(other), &otherStatus) == 0 && oneStatus.st_rdev == otherStatus.st_rdev;
}

// What --exact adds: the answers the ratio is compared with, the run's own
// limit on the generator's cycle, and how far off the run may be.
struct TExactRunFigures {
    TExactFigures Exact;
    std::int64_t DistinctTrials = 0;
    std::optional<TCycleLimit> Limit; // none when its count was stopped, failed or is not made
    TInterval Interval;
    bool LimitComputed = true;     // false: not computed for this model
    double Miss = 0;               // 1 - Exact.Probability, kept where the probability reads as 1
    bool MissUnderDoubles = false; // a miss is possible, yet too rare for a double
    double IdealMiss = 0;          // the same for Exact.Ideal
    bool IdealMissUnderDoubles = false;
};

// Only the distinct trials count: past its repeat point a run only repeats
// them, which makes an interval narrower without telling anything new. A run
// that far has made every distinct trial once, and the limit's hits are
// exactly theirs; a run short of it has only distinct trials.
TInterval RunInterval(const TCliOptions& options, const TRunTotals& totals, const std::optional<TCycleLimit>& limit) {
    const std::int64_t distinct = DistinctModelTrialsAmong(options.Settings, options.Model, totals.TrialCount);
    return DistinctTrialInterval(totals.TrialCount, totals.HitCount, distinct,
                                 limit ? std::optional(limit->Hits) : std::nullopt);
}

TExactRunFigures ExactRunFigures(const TCliOptions& options, const TRunTotals& totals,
                                 std::optional<TCycleLimit> limit) {
    TExactRunFigures figures{ComputeExactFigures(options.Settings),
                             DistinctModelTrialsAmong(options.Settings, options.Model, totals.TrialCount),
                             limit,
                             {}};
    if (!IsPlainPool(options.Model)) {
        figures.Exact.Probability = HitProbability(options.Settings, options.Model);
        figures.Exact.Ideal = IdealHitProbability(options.Settings, options.Model);
        figures.LimitComputed = HasModelCycleLimit(options.Model);
    }
    figures.Interval = RunInterval(options, totals, limit);
    if (SignificantText(figures.Exact.Probability) == "1") {
        figures.Miss = MissProbability(options.Settings, options.Model);
        figures.MissUnderDoubles = figures.Miss <= 0 && !MissImpossible(options.Settings, options.Model);
    }
    if (figures.Exact.Ideal && SignificantText(*figures.Exact.Ideal) == "1") {
        figures.IdealMiss = IdealMissProbability(options.Settings, options.Model).value_or(0);
        // Where a miss cannot happen, the needs and the exchange rule it out
        // whatever the chances, so the mapping's answer holds for the ideal.
        figures.IdealMissUnderDoubles = figures.IdealMiss <= 0 && !MissImpossible(options.Settings, options.Model);
    }
    return figures;
}

// The exact probability to ten digits, more where ten would read as 1 for a
// value under 1, and as 1 minus its miss where even a double reads as 1.
std::string ProbabilityText(double probability, double miss, bool missUnderDoubles) {
    if (missUnderDoubles) {
        return "1 - under " + ShortestText(std::numeric_limits<double>::denorm_min());
    }
    if (miss <= 0) {
        return SignificantText(probability);
    }
    if (probability >= 1) {
        return "1 - " + SignificantText(miss, 3);
    }
    int digits = 10;
    while (digits < 17 && SignificantText(probability, digits) == "1") {
        ++digits;
    }
    return SignificantText(probability, digits);
}

std::string ExactLines(const TExactRunFigures& figures, TLanguage language) {
    const TRunTexts& run = RunTextsIn(language);
    const TPlanTexts& texts = PlanTextsIn(language);
    std::string lines = std::string(run.Exact) +
        ProbabilityText(figures.Exact.Probability, figures.Miss, figures.MissUnderDoubles) + "\n";
    lines += std::string(run.Ideal) +
        (figures.Exact.Ideal ? ProbabilityText(*figures.Exact.Ideal, figures.IdealMiss, figures.IdealMissUnderDoubles)
                             : std::string(run.NoIdeal)) +
        "\n";
    const auto [low, high] = IntervalTexts(figures.Interval.Low, figures.Interval.High);
    lines += std::string(run.Interval) + low + std::string(run.IntervalTo) + high + "\n";
    lines += std::string(texts.DistinctTrials) + std::to_string(figures.DistinctTrials) + "\n";
    lines += texts.CycleLimit;
    if (figures.Limit) {
        // An exact ratio: its decimal may show every digit of the format.
        lines += std::to_string(figures.Limit->Hits) + "/" + std::to_string(figures.Limit->Trials) + " = " +
            FigureExponent(RatioText(figures.Limit->Ratio())) + "\n";
    } else {
        lines += std::string(figures.LimitComputed ? run.NoIdeal : run.NotComputed) + "\n";
    }
    return lines;
}

std::string JsonObject(const TCliOptions& options, std::uint32_t seed, const TRunTotals& totals,
                       const std::optional<TExactRunFigures>& exact) {
    TJsonObject json;
    json.Add("seed", seed)
        .Add("total", options.Settings.PoolSize)
        .Add("nums", options.Settings.DrawsPerTrial)
        .Add("count_a", options.Settings.NeedA)
        .Add("count_b", options.Settings.NeedB)
        .Add("count_c", options.Settings.NeedC);
    AddModelKeys(json, options.Model);
    json.Add("trials", totals.TrialCount).Add("hits", totals.HitCount);
    // A run stopped before its first trial has no ratio.
    json.Add("ratio",
             totals.TrialCount > 0
                 ? std::optional<double>(static_cast<double>(totals.HitCount) / static_cast<double>(totals.TrialCount))
                 : std::nullopt);
    if (exact) {
        json.Add("exact", exact->Exact.Probability)
            .Add("ideal", exact->Exact.Ideal)
            .Add("interval_low", exact->Interval.Low)
            .Add("interval_high", exact->Interval.High)
            .Add("distinct_trials", exact->DistinctTrials);
        const std::optional<TCycleLimit>& limit = exact->Limit;
        json.Add("cycle_limit", limit ? std::optional<double>(limit->Ratio()) : std::nullopt)
            .Add("cycle_limit_hits", limit ? std::optional<std::int64_t>(limit->Hits) : std::nullopt)
            .Add("cycle_limit_trials", limit ? std::optional<std::int64_t>(limit->Trials) : std::nullopt);
    }
    return json.Line();
}

} // namespace

TCycleLimitOptions RunLimitOptions(const TCliOptions& options, const TSignalStop& stop) {
    TCycleLimitOptions limitOptions;
    limitOptions.Threads = std::min(options.Threads, std::max(1u, std::thread::hardware_concurrency()));
    limitOptions.Stop = &stop.Asked;
    return limitOptions;
}

int RunCli(const TCliOptions& options, std::FILE* out, std::FILE* err, const TSignalStop& stop) {
    const TRunTexts& texts = RunTextsIn(MessageLanguage(options));
    const std::uint32_t seed = options.Seed.value_or(SystemSeconds());
    // Even when quiet: without it a clock-seeded run could not be repeated.
    if (!options.Seed) {
        std::fprintf(err, texts.SeedNote, static_cast<unsigned>(seed));
    }

    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.SetLanguage(LinesLanguage(options));
    loop.Start(seed);

    const bool logLines = options.Log && !options.Json;
    TProgressLine progress(err, options.Trials,
                           !options.Quiet && IsTerminal(err) && !(logLines && SameTerminal(out, err)), texts.Progress);
    TBatchOptions batch;
    batch.Trials = options.Trials;
    batch.Threads = options.Threads;
    batch.Stop = &stop.Asked;
    batch.Progress = [&progress](std::int64_t done) { progress.Update(done); };
    if (logLines) {
        batch.WriteLines = [out](std::string_view lines) { WriteOut(out, lines); };
    }
    // The run's limit is counted beside the trials, on as many threads as
    // the trials. A write error or a stop signal ends it early, and the
    // summary then says the limit is missing, as it does without a thread
    // for it (a limit on threads or memory).
    std::optional<TCycleLimit> limit;
    std::string limitFailure;
    std::jthread limitCount;
    if (options.Exact) {
        const auto count = [&limit, &limitFailure, &options, &stop, seed,
                            language = MessageLanguage(options)](std::stop_token stopCount) {
            try {
                TDrawGenerator seeded;
                seeded.Seed(seed);
                if (IsPlainPool(options.Model)) {
                    limit = CycleLimit(options.Settings, seeded.State(), RunLimitOptions(options, stop),
                                       std::move(stopCount));
                } else {
                    limit = ModelCycleLimit(options.Settings, options.Model, seeded.State(), std::move(stopCount));
                }
            } catch (const std::exception& error) {
                limitFailure = ReasonText(error, language);
            }
        };
        try {
            limitCount = std::jthread(count);
        } catch (const std::system_error& error) {
            limitFailure = ReasonText(error, MessageLanguage(options));
        }
    }
    try {
        try {
            if (IsPlainPool(options.Model)) {
                loop.RunBatch(options.Settings, batch);
            } else {
                loop.RunBatch(options.Settings, options.Model, batch);
            }
        } catch (const TOutputError&) {
            throw;
        } catch (const std::exception& error) {
            // Not one worker could start, or memory ran out: nothing to write.
            progress.Clear();
            std::fprintf(err, texts.RunFailed, ReasonText(error, MessageLanguage(options)).c_str());
            return 1;
        }
        progress.Clear();
        std::optional<TExactRunFigures> exact;
        if (options.Exact) {
            if (limitCount.joinable()) {
                limitCount.join();
            }
            exact = ExactRunFigures(options, totals, limit);
        }
        std::string text;
        if (options.Json) {
            text = JsonObject(options, seed, totals, exact);
        } else {
            // The summary line would say 割合=NAN.
            text = totals.TrialCount > 0 ? loop.Summary() + "\n" : std::string(texts.NoTrials);
            if (exact) {
                text += ExactLines(*exact, MessageLanguage(options));
            }
        }
        WriteOut(out, text);
        FlushOut(out);
    } catch (const TOutputError& error) {
        progress.Clear();
        ReportOutputError(err, error.Code(), MessageLanguage(options));
        return 1;
    }
    if (!limitFailure.empty()) {
        std::fprintf(err, texts.LimitFailed, limitFailure.c_str());
        return 1;
    }
    return stop.Asked.load() ? 128 + stop.Signal.load() : 0;
}

void ReportForcedEngine(std::FILE* err, TLanguage language) {
    const char* forced = std::getenv("CORVANEL_ENGINE");
    if (forced == nullptr || *forced == '\0') {
        return;
    }
    const TRunTexts& texts = RunTextsIn(language);
    const std::string shown = EscapedText(forced);
    const std::optional<TEnginePath> path = EnginePathByName(forced);
    if (!path) {
        std::string known;
        for (const TEnginePath compiled : CompiledEnginePaths()) {
            known += known.empty() ? "" : ", ";
            known += EnginePathName(compiled);
        }
        std::fprintf(err, texts.EngineUnknown, shown.c_str(), known.c_str());
    } else if (!CpuHasEnginePath(*path)) {
        std::fprintf(err, texts.EngineLacking, shown.c_str());
    } else {
        return;
    }
    unsetenv("CORVANEL_ENGINE");
}

bool WriteAllOut(std::FILE* out, std::string_view text, std::FILE* err, TLanguage language) {
    try {
        WriteOut(out, text);
        FlushOut(out);
    } catch (const TOutputError& error) {
        ReportOutputError(err, error.Code(), language);
        return false;
    }
    return true;
}

} // namespace corvanel
