// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_run.h"

#include "core/seconds_clock.h"
#include "run/run_loop.h"
#include "stats/analysis_figures.h"
#include "stats/interval.h"
#include "text/number_text.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

namespace corvanel {

namespace {

using TClock = std::chrono::steady_clock;

// The texts written besides the lines and the summary, in one language.
struct TCliTexts {
    const char* SeedNote;     // printf: the seed
    const char* Progress;     // printf: done, of all, trials a second, seconds left
    const char* WriteFailed;
    const char* Exact;
    const char* Ideal;
    const char* NoIdeal;
    const char* Interval;     // before the low end
    const char* IntervalTo;   // between the ends
};

const TCliTexts& TextsIn(TLanguage language) {
    static const TCliTexts english{
        "corvanel-cli: seed %u\n",
        "\r\033[K%lld of %lld trials, %.3g trials/s, %.0f s left",
        "corvanel-cli: could not write the output\n",
        "exact: ", "ideal: ", "none", "95% interval: ", " to "};
    static const TCliTexts japanese{
        "corvanel-cli: 乱数の種 %u\n",
        "\r\033[K試行 %lld / %lld 回、毎秒 %.3g 回、残り %.0f 秒",
        "corvanel-cli: 出力を書き込めませんでした\n",
        "厳密な確率: ", "理想の確率 (1/N): ", "なし", "95%信頼区間: ", " 〜 "};
    return language == TLanguage::English ? english : japanese;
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

// What --exact adds: the answers the ratio is compared with, and how far off
// the run may be.
TInterval RunInterval(const TRunTotals& totals) {
    return WilsonInterval(totals.HitCount, totals.TrialCount, WilsonConfidence);
}

std::string ExactLines(const TExactFigures& figures, const TInterval& interval, const TCliTexts& texts) {
    std::string lines = texts.Exact + RatioText(figures.Probability) + "\n";
    lines += texts.Ideal + (figures.Ideal ? RatioText(*figures.Ideal) : std::string(texts.NoIdeal)) + "\n";
    lines += texts.Interval + RatioText(interval.Low) + texts.IntervalTo + RatioText(interval.High) + "\n";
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
    // The shortest text that reads back as the same double; an interrupted
    // run with no trials has the ratio 0.
    const double ratio = totals.TrialCount > 0
                             ? static_cast<double>(totals.HitCount) / static_cast<double>(totals.TrialCount)
                             : 0.0;
    std::string json;
    AppendNumber(json, "seed", seed);
    AppendNumber(json, "total", options.Settings.PoolSize);
    AppendNumber(json, "nums", options.Settings.DrawsPerTrial);
    AppendNumber(json, "count_a", options.Settings.NeedA);
    AppendNumber(json, "count_b", options.Settings.NeedB);
    AppendNumber(json, "count_c", options.Settings.NeedC);
    AppendNumber(json, "trials", totals.TrialCount);
    AppendNumber(json, "hits", totals.HitCount);
    AppendNumber(json, "ratio", ratio);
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

int RunCli(const TCliOptions& options, std::FILE* out, std::FILE* err, const std::atomic<bool>& stop) {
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

    TProgressLine progress(err, options.Trials, !options.Quiet && isatty(fileno(err)) == 1, texts.Progress);
    TBatchOptions batch;
    batch.Trials = options.Trials;
    batch.Threads = options.Threads;
    batch.Stop = &stop;
    batch.Progress = [&progress](std::int64_t done) { progress.Update(done); };
    if (options.Log && !options.Json) {
        batch.WriteLines = [out](std::string_view lines) { std::fwrite(lines.data(), 1, lines.size(), out); };
    }
    loop.RunBatch(options.Settings, batch);
    progress.Clear();

    std::string text;
    if (options.Json) {
        text = JsonObject(options, seed, totals);
    } else {
        text = loop.Summary() + "\n";
        if (options.Exact) {
            text += ExactLines(ComputeExactFigures(options.Settings), RunInterval(totals), texts);
        }
    }
    std::fwrite(text.data(), 1, text.size(), out);
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        std::fputs(texts.WriteFailed, err);
        return 1;
    }
    return stop.load() ? InterruptedStatus : 0;
}

} // namespace corvanel
