// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The main window. TForm1 owns the controls and the run timer, and its two
// handlers drive a run: Button1Click starts (StartRun seeded from the clock)
// and stops it, and each Timer1Timer tick takes the five fields' values
// (CurrentSettings), performs one tick of the run loop (run/run_loop.h) and
// shows its log line and summary. Each field is parsed by the FieldInt grammar
// when its text changes (TNumberField, number_field.h), which also marks a
// field whose text falls back. As a TRunSource (run_source.h) it signals the
// run's start, ticks, stop and field edits to the analysis window. The model,
// TRunTotals and TDrawGenerator, lives outside the window and is handed in
// with the seconds clock, so a test or benchmark can run the window from a
// seed of its choosing and call the handlers directly. The window keeps no
// counts of its own and never reads a number back from the display.
// TRunTimer (run_timer.h), AppendLogLine (log_view.h), the copy menus
// (copyable_text.h), KeepOnScreen (window_placement.h) and TApplication
// (application.h) are the small pieces where Qt differs from what the window
// needs. Every text goes through tr() (Japanese source, English from
// translations/) and is set again by RetranslateUi when the language changes
// (language.h); in Japanese the sentence keeps its fixed layout, in English
// its labels size to their text and the fields follow.

#include "core/draw_generator.h"
#include "core/trial_engine.h"
#include "run/run_loop.h"
#include "ui/run_source.h"
#include "ui/run_timer.h"
#include "ui/seconds_clock.h"

#include <QFutureWatcher>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace corvanel {

class TAnalysisWindow;
class TNumberField;

// Lines the log keeps before dropping its oldest: about a quarter of an hour of
// a run, while the memory of a day-long run stays small.
inline constexpr int LogCapacity = 100000;

class TForm1 : public TRunSource {
    Q_OBJECT

public:
    TForm1(TRunTotals& totals, TDrawGenerator& generator, TSecondsClock clock, QWidget* parent = nullptr);
    ~TForm1() override;

    QLabel* Label1;
    QLineEdit* Total;
    QLabel* Label2;
    QLineEdit* CountA;
    QLabel* Label3;
    QLineEdit* CountB;
    QLabel* Label4;
    QLineEdit* CountC;
    QLabel* Label5;
    QPushButton* Button1;
    QPlainTextEdit* Memo1;
    QLabel* Label6;
    QLineEdit* Nums;
    TRunTimer* Timer1;
    QLabel* Label7;

    // The settings a tick would read now: what the fields hold, or their
    // fallbacks.
    TTrialSettings CurrentSettings() const override;
    bool Running() const override;

    // Makes one tick's trial and texts through the run loop (a test slows it
    // down). A long trial's runs off the window's thread, on copies of the
    // run's state, and the ticks that fall due meanwhile are skipped.
    using TTickMaker = std::function<std::optional<TTickOutput>(TRunLoop& loop, const TTrialSettings& settings)>;
    void SetTickMaker(TTickMaker make);
    // Whether a long trial is being made off the window's thread.
    bool TickInFlight() const;

public slots:
    void Button1Click();
    void Timer1Timer();
    void ShowAnalysis();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Which of the button's three captions it shows.
    enum class TCaption { FirstStart, Stop, Start };

    // A tick made off the window's thread: the run's state after it, and
    // which run it belongs to.
    struct TMadeTick {
        std::optional<TTickOutput> Output;
        TTrialSettings Settings{};
        TRunTotals Totals;
        TDrawGenerator Generator;
        std::uint64_t Run = 0;
        std::string Error;
    };

    TNumberField* ReadAsNumber(QLineEdit& field, std::int32_t fallback);
    void StartTickOffThread(const TTrialSettings& settings);
    void TickMadeOffThread();
    void ShowTick(const std::optional<TTickOutput>& output, const TTrialSettings& settings);
    void StopRun();
    void ReadDecimalSeparator();
    void RetranslateUi();
    void ShowCaption(TCaption caption);
    void PlaceSentence();

    TRunTotals& totals_;
    TDrawGenerator& generator_;
    TRunLoop run_;
    TSecondsClock clock_;
    TTickMaker makeTick_;
    QFutureWatcher<TMadeTick> tickWatcher_;
    // Counts the runs started, so a trial of an older run is not shown in a newer one.
    std::uint64_t runNumber_ = 0;
    // From a long trial's hand-off until its result is taken back.
    bool tickInFlight_ = false;
    TNumberField* totalNumber_;
    TNumberField* numsNumber_;
    TNumberField* countANumber_;
    TNumberField* countBNumber_;
    TNumberField* countCNumber_;
    bool placedOnScreen_ = false;
    TAnalysisWindow* analysis_ = nullptr;
    TCaption caption_ = TCaption::FirstStart;
    QAction* analysisAction_ = nullptr;
    // A window of its own: no child of this one, whose font it would not take.
    std::unique_ptr<QMenu> languageMenu_;
    QAction* japaneseAction_ = nullptr;
    QAction* englishAction_ = nullptr;
    // The size the window had before English widened it, and the size it
    // was widened to: back in Japanese it takes the first again, unless the
    // user has resized it since.
    QSize widenedFrom_;
    QSize widenedTo_;
};

// The window's global, as the form's shape has it. Nothing reads it, so
// nothing sets it: the program's window is main's, the tests' their own.
extern TForm1* Form1;

} // namespace corvanel
