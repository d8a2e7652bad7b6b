// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_run.h"

#include "core/seconds_clock.h"
#include "run/run_loop.h"
#include "stats/analysis_figures.h"
#include "stats/interval.h"
#include "text/number_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

namespace corvanel {

namespace {

using TClock = std::chrono::steady_clock;

// The texts written besides the lines and the summary, in one language.
struct TCliTexts {
    const char* SeedNote;     // printf: the seed
    const char* Progress;     // printf: done, of all, trials a second, seconds left
    const char* WriteFailed;  // printf: the C library's reason
    std::string_view NoTrials;
    std::string_view Exact;
    std::string_view Ideal;
    std::string_view NoIdeal;
    std::string_view Interval;   // before the low end
    std::string_view IntervalTo; // between the ends
};

const TCliTexts& TextsIn(TLanguage language) {
    static constexpr TCliTexts English{
        "corvanel-cli: seed %u\n",
        "\r\033[K%lld of %lld trials, %.3g trials/s, %.0f s left",
        "corvanel-cli: could not write the output: %s\n",
        "stopped before the first trial\n",
        "exact: ", "ideal: ", "none", "95% interval: ", " to "};
    static constexpr TCliTexts Japanese{
        "corvanel-cli: 乱数の種 %u\n",
        "\r\033[K試行 %lld / %lld 回、毎秒 %.3g 回、残り %.0f 秒",
        "corvanel-cli: 出力を書き込めませんでした: %s\n",
        "最初の試行の前に止まりました\n",
        "厳密な確率: ", "理想の確率 (1/N): ", "なし", "95%信頼区間: ", " 〜 "};
    return language == TLanguage::English ? English : Japanese;
}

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

void ReportOutputError(std::FILE* err, int code, const TCliTexts& texts) {
    std::fprintf(err, texts.WriteFailed, std::strerror(code));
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

// What --exact adds: the answers the ratio is compared with, and how far off
// the run may be.
TInterval RunInterval(const TRunTotals& totals) {
    return WilsonInterval(totals.HitCount, totals.TrialCount, WilsonConfidence);
}

// The exact answers are good to about 1e-9 relative: ten significant digits
// say no more than that. The value rounded to them reads back in the
// summary's format with at most those digits.
constexpr int ExactDigits = 10;

std::string ExactText(double value) {
    char digits[32];
    const auto end =
        std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::scientific, ExactDigits - 1).ptr;
    double rounded = value;
    std::from_chars(digits, end, rounded);
    return RatioText(rounded);
}

std::string ExactLines(const TExactFigures& figures, const TInterval& interval, const TCliTexts& texts) {
    std::string lines = std::string(texts.Exact) + ExactText(figures.Probability) + "\n";
    lines += std::string(texts.Ideal) + (figures.Ideal ? ExactText(*figures.Ideal) : std::string(texts.NoIdeal)) + "\n";
    lines += std::string(texts.Interval) + RatioText(interval.Low) + std::string(texts.IntervalTo) +
             RatioText(interval.High) + "\n";
    return lines;
}

void AppendNumber(std::string& out, std::string_view name, auto value) {
    char digits[32];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    out += ",\"";
    out += name;
    out += "\":";
    out.append(digits, end);
}

std::string JsonObject(const TCliOptions& options, std::uint32_t seed, const TRunTotals& totals) {
    std::string json;
    AppendNumber(json, "seed", seed);
    AppendNumber(json, "total", options.Settings.PoolSize);
    AppendNumber(json, "nums", options.Settings.DrawsPerTrial);
    AppendNumber(json, "count_a", options.Settings.NeedA);
    AppendNumber(json, "count_b", options.Settings.NeedB);
    AppendNumber(json, "count_c", options.Settings.NeedC);
    AppendNumber(json, "trials", totals.TrialCount);
    AppendNumber(json, "hits", totals.HitCount);
    // The shortest text that reads back as the same double; a run stopped
    // before its first trial has no ratio.
    if (totals.TrialCount > 0) {
        AppendNumber(json, "ratio", static_cast<double>(totals.HitCount) / static_cast<double>(totals.TrialCount));
    } else {
        json += ",\"ratio\":null";
    }
    if (options.Exact) {
        const TExactFigures figures = ComputeExactFigures(options.Settings);
        AppendNumber(json, "exact", figures.Probability);
        if (figures.Ideal) {
            AppendNumber(json, "ideal", *figures.Ideal);
        } else {
            json += ",\"ideal\":null";
        }
        const TInterval interval = RunInterval(totals);
        AppendNumber(json, "interval_low", interval.Low);
        AppendNumber(json, "interval_high", interval.High);
    }
    json[0] = '{';
    json += "}\n";
    return json;
}

} // namespace

int RunCli(const TCliOptions& options, std::FILE* out, std::FILE* err, const TStopRequest& stop) {
    const TCliTexts& texts = TextsIn(MessageLanguage(options));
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
                           !options.Quiet && IsTerminal(err) && !(logLines && SameTerminal(out, err)),
                           texts.Progress);
    TBatchOptions batch;
    batch.Trials = options.Trials;
    batch.Threads = options.Threads;
    batch.Stop = &stop.Asked;
    batch.Progress = [&progress](std::int64_t done) { progress.Update(done); };
    if (logLines) {
        batch.WriteLines = [out](std::string_view lines) { WriteOut(out, lines); };
    }
    try {
        loop.RunBatch(options.Settings, batch);
        progress.Clear();
        std::string text;
        if (options.Json) {
            text = JsonObject(options, seed, totals);
        } else {
            // The summary line would say 割合=NAN.
            text = totals.TrialCount > 0 ? loop.Summary() + "\n" : std::string(texts.NoTrials);
            if (options.Exact) {
                text += ExactLines(ComputeExactFigures(options.Settings), RunInterval(totals), texts);
            }
        }
        WriteOut(out, text);
        FlushOut(out);
    } catch (const TOutputError& error) {
        progress.Clear();
        ReportOutputError(err, error.Code(), texts);
        return 1;
    }
    return stop.Asked.load() ? 128 + stop.Signal.load() : 0;
}

bool WriteAllOut(std::FILE* out, std::string_view text, std::FILE* err) {
    try {
        WriteOut(out, text);
        FlushOut(out);
    } catch (const TOutputError& error) {
        // Help and version are English, and so is what goes wrong with them.
        ReportOutputError(err, error.Code(), TextsIn(TLanguage::English));
        return false;
    }
    return true;
}

} // namespace corvanel
