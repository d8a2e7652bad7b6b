// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Soak of the window: the real TForm1, shown offscreen, runs a day of ticks
// (8,640,000 at 10 ms each) as fast as it can, with the initial field values
// or a chosen draw count.
// At checkpoints it prints the process's memory, the log's size and what a
// tick costs, so a heap that keeps growing or a tick that slows down as the
// log fills shows up here. It is a benchmark, not a test: it prints figures
// and fails only when the run itself goes wrong.
//
// Every --paint-every ticks (default 2, about 50 paints a second at the
// program's 100 ticks a second, near a display's rate) the loop hands control
// to Qt's event loop, which delivers the posted events and repaints what the
// ticks made dirty: the log, its scroll bar and the summary. A tick's cost is
// the time of such a batch (ticks, events, paint) divided by its ticks; the
// handler's own time, Timer1Timer() alone, is timed per tick as well.
//
// With --paste-bytes=N, a third of the way in each of the five fields gets N
// bytes of digits pasted over its text (Ctrl+A, then Ctrl+V, as a user would),
// and two thirds in they are all cleared (Ctrl+A, then Delete):
// the rows around those points show what such a paste costs per tick and how
// much memory comes back once the text is gone.
//
// With --analysis the analysis window is open beside it, following every tick
// and redrawing its figures and charts at its own pace; without it, the window
// exists hidden and only records the run.

#include "core/draw_generator.h"
#include "core/trial_engine.h"
#include "ui/Unit1.h"
#include "ui/analysis_window.h"
#include "ui/application.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace corvanel {
namespace {

using TClock = std::chrono::steady_clock;
using TNanoseconds = std::chrono::nanoseconds;

constexpr std::int64_t DayOfTicks = 8'640'000;
constexpr std::int64_t Checkpoints[] = {10'000, 100'000, 1'000'000, DayOfTicks};
constexpr std::uint32_t FixedSeconds = 1700000000u;

struct TOptions {
    std::int64_t Ticks = DayOfTicks;
    std::int64_t PaintEvery = 2;
    std::optional<std::int64_t> Draws; // the Nums field, if not its initial text
    std::int64_t PasteBytes = 0;
    bool Analysis = false;
};

std::optional<std::int64_t> PositiveNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<TOptions> ParseOptions(int argc, char** argv) {
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto value = [&](std::string_view name) -> std::optional<std::int64_t> {
            return argument.starts_with(name) ? PositiveNumber(argument.substr(name.size())) : std::nullopt;
        };
        if (argument == "--analysis") {
            options.Analysis = true;
        } else if (const auto ticks = value("--ticks="); ticks && *ticks <= MaxTrialCount) {
            options.Ticks = *ticks;
        } else if (const auto every = value("--paint-every=")) {
            options.PaintEvery = *every;
        } else if (const auto draws = value("--draws="); draws && *draws <= INT32_MAX) {
            options.Draws = *draws;
        } else if (const auto bytes = value("--paste-bytes="); bytes && *bytes <= (1 << 30)) {
            options.PasteBytes = *bytes;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// Counts of durations, in 10 ns steps below 100 us and 1 us steps below 10 ms,
// longer ones together. Fixed in size, so measuring does not add to the memory
// being measured, as a list of every tick's time would.
class TDurationHistogram {
public:
    void Add(TNanoseconds duration) {
        const std::int64_t ns = std::max<std::int64_t>(duration.count(), 0);
        ++counts_[BucketOf(ns)];
        ++total_;
        longest_ = std::max(longest_, ns);
    }

    // The upper edge of the bucket holding the quantile `q`.
    TNanoseconds Quantile(double q) const {
        const auto rank = static_cast<std::uint64_t>(q * static_cast<double>(total_));
        std::uint64_t seen = 0;
        for (std::size_t bucket = 0; bucket < counts_.size(); ++bucket) {
            seen += counts_[bucket];
            if (seen > rank) {
                return TNanoseconds(std::min(UpperEdge(bucket), longest_));
            }
        }
        return TNanoseconds(longest_);
    }

    void Clear() { *this = TDurationHistogram(); }

private:
    static constexpr std::int64_t FineStep = 10;
    static constexpr std::int64_t FineLimit = 100'000;
    static constexpr std::int64_t CoarseStep = 1'000;
    static constexpr std::int64_t CoarseLimit = 10'000'000;
    static constexpr std::size_t FineBuckets = FineLimit / FineStep;
    static constexpr std::size_t CoarseBuckets = (CoarseLimit - FineLimit) / CoarseStep;

    static std::size_t BucketOf(std::int64_t ns) {
        if (ns < FineLimit) {
            return static_cast<std::size_t>(ns / FineStep);
        }
        if (ns < CoarseLimit) {
            return FineBuckets + static_cast<std::size_t>((ns - FineLimit) / CoarseStep);
        }
        return FineBuckets + CoarseBuckets;
    }

    std::int64_t UpperEdge(std::size_t bucket) const {
        if (bucket < FineBuckets) {
            return static_cast<std::int64_t>(bucket + 1) * FineStep;
        }
        if (bucket < FineBuckets + CoarseBuckets) {
            return FineLimit + static_cast<std::int64_t>(bucket - FineBuckets + 1) * CoarseStep;
        }
        return longest_;
    }

    std::array<std::uint64_t, FineBuckets + CoarseBuckets + 1> counts_{};
    std::uint64_t total_ = 0;
    std::int64_t longest_ = 0;
};

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget& widget) : QObject(&widget) { widget.installEventFilter(this); }

    std::uint64_t TakeCount() { return std::exchange(count_, 0); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::uint64_t count_ = 0;
};

struct TMemory {
    double ResidentMiB = 0;
    double PeakMiB = 0;
};

// Whole-process resident memory, now and at its highest, from the kernel.
TMemory ProcessMemory() {
    TMemory memory;
    std::ifstream status("/proc/self/status");
    std::string key;
    std::int64_t kib = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> kib) {
            memory.ResidentMiB = static_cast<double>(kib) / 1024.0;
        } else if (key == "VmHWM:" && status >> kib) {
            memory.PeakMiB = static_cast<double>(kib) / 1024.0;
        }
        status.ignore(1 << 20, '\n');
    }
    return memory;
}

// CPU time of the whole process so far: unlike wall time, it does not count
// the time other programs on the machine take.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Microseconds(TNanoseconds duration) {
    return static_cast<double>(duration.count()) / 1000.0;
}

// Where the fields are pasted over and cleared; none without --paste-bytes.
struct TPastePoints {
    std::int64_t Paste = -1;
    std::int64_t Clear = -1;
};

TPastePoints PastePointsFor(const TOptions& options) {
    if (options.PasteBytes == 0 || options.Ticks < 3) {
        return {};
    }
    return {options.Ticks / 3, options.Ticks / 3 * 2};
}

std::vector<std::int64_t> CheckpointsFor(std::int64_t ticks, const TPastePoints& paste) {
    std::vector<std::int64_t> points;
    for (const std::int64_t point : Checkpoints) {
        if (point < ticks) {
            points.push_back(point);
        }
    }
    for (const std::int64_t point : {paste.Paste, paste.Clear}) {
        if (point > 0) {
            points.push_back(point);
        }
    }
    points.push_back(ticks);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

QList<QLineEdit*> Fields(TForm1& form) {
    return {form.Total, form.Nums, form.CountA, form.CountB, form.CountC};
}

void SendKey(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(&widget, &release);
}

// A user's select-all and paste of `text`, or select-all and Delete when it
// is empty, in each field, by keyboard.
void ReplaceFieldTexts(TForm1& form, const QString& text) {
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
    for (QLineEdit* field : Fields(form)) {
        field->setFocus();
        SendKey(*field, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty()) {
            SendKey(*field, Qt::Key_Delete);
        } else {
            SendKey(*field, Qt::Key_V, Qt::ControlModifier);
        }
    }
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->clear();
    }
}

void PrintHeader(const TOptions& options, const TMemory& before) {
    std::printf("window soak: %lld ticks, events and paint every %lld ticks, platform offscreen, "
                "analysis window %s\n",
                static_cast<long long>(options.Ticks), static_cast<long long>(options.PaintEvery),
                options.Analysis ? "open" : "closed");
    if (options.Draws) {
        std::printf("draws per trial: %lld\n", static_cast<long long>(*options.Draws));
    }
    std::printf("shown, before START: RSS %.1f MiB (peak %.1f MiB)\n", before.ResidentMiB, before.PeakMiB);
    std::printf("tick = (ticks + events + paint) / ticks per batch; handler = Timer1Timer() "
                "alone; both over the ticks since the previous line; cpu us/t = the process's "
                "CPU time over those ticks, per tick\n");
    std::printf("%10s %9s %9s %10s %11s %9s %11s %9s %8s %8s %8s %8s %8s\n", "trials", "RSS MiB", "peak MiB",
                "log blocks", "tick med us", "p99 us", "hdlr med us", "p99 us", "log pnt", "sum pnt", "an redr",
                "wall s", "cpu us/t");
}

int RunSoak(const TOptions& options, int& argc, char** argv) {
    TApplication application(argc, argv);

    TRunTotals totals;
    TDrawGenerator generator;
    TForm1 form(totals, generator, [] { return FixedSeconds; });
    // The loop below is the only source of ticks: the run's own timer is set
    // far enough out that it never fires while events are processed.
    form.Timer1->SetStarter([](QObject& owner, std::chrono::milliseconds) {
        return TRunTimer::StartPlatformTimer(owner, std::chrono::hours(24 * 365));
    });
    if (options.Draws) {
        form.Nums->setText(QString::number(*options.Draws));
    }
    auto& logPaints = *new TPaintCounter(*form.Memo1->viewport());
    auto& summaryPaints = *new TPaintCounter(*form.Label7);
    form.show();
    std::uint64_t analysisRedraws = 0;
    if (options.Analysis) {
        form.ShowAnalysis();
        auto* analysis = form.findChild<TAnalysisWindow*>();
        QObject::connect(analysis, &TAnalysisWindow::Refreshed, [&analysisRedraws] { ++analysisRedraws; });
        // The exact figures first, so their calculation is not counted as ticks.
        while (analysis->ExactPending()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    QCoreApplication::processEvents();

    // On the heap: both are about 160 KB.
    auto tickCosts = std::make_unique<TDurationHistogram>();
    auto handlerCosts = std::make_unique<TDurationHistogram>();

    PrintHeader(options, ProcessMemory());
    std::fflush(stdout);
    logPaints.TakeCount();
    summaryPaints.TakeCount();

    form.Button1Click();
    const TClock::time_point started = TClock::now();
    double cpuBefore = CpuSeconds();
    std::int64_t done = 0;
    std::int64_t lastCheckpoint = 0;
    const TPastePoints paste = PastePointsFor(options);
    for (const std::int64_t checkpoint : CheckpointsFor(options.Ticks, paste)) {
        while (done < checkpoint) {
            const std::int64_t batch = std::min(options.PaintEvery, checkpoint - done);
            const TClock::time_point batchStart = TClock::now();
            TClock::time_point tickStart = batchStart;
            for (std::int64_t i = 0; i < batch; ++i) {
                form.Timer1Timer();
                const TClock::time_point tickEnd = TClock::now();
                handlerCosts->Add(tickEnd - tickStart);
                tickStart = tickEnd;
            }
            QCoreApplication::processEvents();
            const TNanoseconds perTick = (TClock::now() - batchStart) / batch;
            for (std::int64_t i = 0; i < batch; ++i) {
                tickCosts->Add(perTick);
            }
            done += batch;
        }
        const TMemory memory = ProcessMemory();
        const double wall = std::chrono::duration<double>(TClock::now() - started).count();
        const std::int64_t ticksSince = checkpoint - lastCheckpoint;
        const double cpuNow = CpuSeconds();
        const double cpuPerTick = (cpuNow - cpuBefore) * 1e6 / static_cast<double>(ticksSince);
        cpuBefore = cpuNow;
        lastCheckpoint = checkpoint;
        std::printf("%10lld %9.1f %9.1f %10d %11.2f %9.2f %11.2f %9.2f %8llu %8llu %8llu %8.1f %8.1f\n",
                    static_cast<long long>(totals.TrialCount), memory.ResidentMiB, memory.PeakMiB,
                    form.Memo1->document()->blockCount(), Microseconds(tickCosts->Quantile(0.5)),
                    Microseconds(tickCosts->Quantile(0.99)), Microseconds(handlerCosts->Quantile(0.5)),
                    Microseconds(handlerCosts->Quantile(0.99)), static_cast<unsigned long long>(logPaints.TakeCount()),
                    static_cast<unsigned long long>(summaryPaints.TakeCount()),
                    static_cast<unsigned long long>(std::exchange(analysisRedraws, 0)), wall, cpuPerTick);
        std::fflush(stdout);
        tickCosts->Clear();
        handlerCosts->Clear();
        if (done == paste.Paste || done == paste.Clear) {
            const bool pasting = done == paste.Paste;
            ReplaceFieldTexts(
                form, pasting ? QString(static_cast<qsizetype>(options.PasteBytes), QLatin1Char('1')) : QString());
            QCoreApplication::processEvents();
            const TMemory afterEdit = ProcessMemory();
            std::printf("%s: RSS %.1f MiB (peak %.1f MiB)\n",
                        pasting ? "pasted into the five fields" : "the five fields cleared", afterEdit.ResidentMiB,
                        afterEdit.PeakMiB);
            std::fflush(stdout);
        }
    }

    if (!form.Timer1->Enabled() || totals.TrialCount != options.Ticks) {
        std::fprintf(stderr, "window soak: the run stopped early, at %d trials\n", static_cast<int>(totals.TrialCount));
        return 1;
    }
    return 0;
}

} // namespace
} // namespace corvanel

int main(int argc, char** argv) {
    const auto options = corvanel::ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--ticks=N] [--paint-every=N] [--draws=N] [--paste-bytes=N] [--analysis]\n"
                     "  --ticks        ticks to run, at most 2147483647 (default 8640000, a day at 10 ms)\n"
                     "  --paint-every  ticks between event processing and paint (default 2)\n"
                     "  --draws        draws per trial, typed into Nums (default its initial 250)\n"
                     "  --paste-bytes  paste N digits into every field a third of the way in,\n"
                     "                 clear the fields at two thirds (at most 2^30)\n"
                     "  --analysis     with the analysis window open\n",
                     argv[0]);
        return 2;
    }
    // No display needed; an explicit platform choice is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return corvanel::RunSoak(*options, argc, argv);
}
