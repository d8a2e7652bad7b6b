// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The analysis window: the exact probability for the main window's current
// fields beside the run's estimate, its interval and two live charts. It is a
// window of its own, owned by the main window and opened from it, and it
// follows the main window's signals (TRunSource) from the main window's start:
// a run's start, each tick shown, the fields' edits, so opening it shows the
// whole run.
// Each tick is only recorded (TRunFigures); the texts are redrawn at most
// RefreshesPerSecond times a second and the charts ChartsPerSecond times, and
// only while the window is visible. The exact figures can take up to a second, so they
// are worked out on a pool thread; a newer edit supersedes an older one, and
// "計算中…" shows while the numbers on screen are not yet the current fields'.
// Numbers are written with the window's locale's separators (TNumberStyle),
// never the C library's. It first opens beside the main window, sized to the
// room the screen has there. 保存… writes through QSaveFile, so a failed save
// leaves any old file as it was.

#include "core/cycle_limit.h"
#include "core/trial_engine.h"
#include "run/run_loop.h"
#include "stats/analysis_figures.h"
#include "stats/run_figures.h"
#include "text/language.h"
#include "text/number_text.h"
#include "ui/latest_calculation.h"
#include "ui/run_source.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

class QLabel;
class QPainter;
class QTabWidget;
class QLineEdit;
class QPushButton;
class QTimer;

namespace corvanel {

class TConvergenceChart;
class TCountsChart;
class TObservedView;
class TPlanView;

using TExactCalculator = std::function<TExactFigures(const TTrialSettings&)>;
// The run's limit from its settings and seed; nothing once asked to stop.
using TLimitCalculator =
    std::function<std::optional<TCycleLimit>(const TTrialSettings&, std::uint32_t, std::stop_token)>;

inline constexpr int RefreshesPerSecond = 30;
inline constexpr int ChartsPerSecond = 10;

class TAnalysisWindow : public QWidget {
    Q_OBJECT

public:
    explicit TAnalysisWindow(TRunSource& source);
    ~TAnalysisWindow() override;

    const TRunFigures& Figures() const { return run_; }
    const std::optional<TExactFigures>& Exact() const { return exact_; }
    // Whether the exact figures shown are not yet those of the current fields.
    bool ExactPending() const;
    // What works the exact figures out, on a pool thread (tests slow it down).
    void SetCalculator(TExactCalculator calculate);

    void setVisible(bool visible) override;

    // The limit of the run's ratio (CycleLimitForSeed), once worked out for a
    // run whose settings never changed; worked out off the UI thread, a newer
    // run superseding an older one.
    const std::optional<TCycleLimit>& RunLimit() const { return limit_; }
    bool LimitPending() const { return limitJob_.Pending(); }
    void SetLimitCalculator(TLimitCalculator calculate);
    // The plan's tab; nothing before the window is first shown.
    TPlanView* PlanView() const { return plan_; }
    TObservedView* ObservedView() const { return observed_; }

    // Redraws now rather than at the next refresh.
    void RefreshNow();

    // Beside the main window where the screen has room for both, else below
    // it with the main window moved to the top of the screen, its question in
    // view; where neither fits, where it covers least of it. At the first
    // showing, and again when the main window's size changes with the language.
    void PlaceBesideOwner();

    // Saves by the file's suffix: .png or .svg (the charts under a caption of
    // the settings and figures), .csv (the figures). Whole or not at all: on
    // failure an existing file is left as it was and `error` says why.
    bool SaveTo(const QString& path, QString* error = nullptr);

    // The file dialog of 保存…, while it is open.
    QFileDialog* SaveDialog() const { return saveDialog_; }
    // Where the last save went, or was meant to go; the dialog starts there.
    const QString& SavePath() const { return savePath_; }
    // The style numbers are written in, from the window's locale.
    const TNumberStyle& NumberStyle() const { return style_; }

signals:
    void ExactFiguresShown();
    void RunLimitShown();
    void Refreshed();

public slots:
    void OnRunStarted(std::uint32_t seed);
    void OnRunStopped();
    void OnTickShown(const corvanel::TTickOutput& output, const corvanel::TTrialSettings& settings);
    void OnSettingsEdited();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    // Every text it sets itself, again: at the build and when the language changes.
    void RetranslateUi();
    void ReadNumberStyle();
    QString SettingsText(const TTrialSettings& settings) const;
    QString CaptionText() const;
    void PaintCharts(QPainter& painter, int captionHeight, const QString& caption);
    int CaptionHeight(const QString& caption) const;
    QByteArray PngOfCharts();
    QByteArray SvgOfCharts();
    bool ShowsBusy() const;
    void RequestExact();
    void ExactDone(const TTrialSettings& settings, const std::optional<TExactFigures>& result);
    void ScheduleRefresh();
    void Refresh(bool withCharts);
    void ShowExact();
    void ShowRun();
    void AskWhereToSave();
    struct TLimitAsk {
        TTrialSettings Settings{};
        std::uint32_t Seed = 0;
    };
    std::optional<TLimitAsk> LimitAsk() const;
    void RequestLimit();
    void LimitDone(const TLimitAsk& ask, const std::optional<std::optional<TCycleLimit>>& limit);
    std::optional<TCycleLimit> ShownLimit() const;
    void ShowLimit();
    void ShowPlanRun();
    void MatchChartSizes();

    TRunSource& source_;
    TNumberStyle style_;
    bool placed_ = false;
    QPointer<QFileDialog> saveDialog_;
    QString savePath_;
    TRunFigures run_;
    TLanguage runLanguage_ = TLanguage::Japanese;
    TTrialSettings currentSettings_{};
    std::optional<TExactFigures> exact_;
    QString exactError_;
    bool running_ = false;

    QTimer* busyTimer_;
    QTimer* refreshTimer_;
    QElapsedTimer sinceRefresh_;
    QElapsedTimer sinceCharts_;
    bool dirty_ = true;
    bool chartsDirty_ = true;

    bool built_ = false;
    QLineEdit* exactValue_ = nullptr;
    QLineEdit* idealValue_ = nullptr;
    QLineEdit* valueCounts_ = nullptr;
    QLineEdit* estimate_ = nullptr;
    QLineEdit* interval_ = nullptr;
    QLineEdit* standardErrors_ = nullptr;
    QLineEdit* trialsNeeded_ = nullptr;
    QLabel* runNote_ = nullptr;
    TConvergenceChart* convergence_ = nullptr;
    TCountsChart* counts_ = nullptr;
    QWidget* charts_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    TPlanView* plan_ = nullptr;
    TObservedView* observed_ = nullptr;
    QLineEdit* runLimit_ = nullptr;

    std::optional<TCycleLimit> limit_;
    std::optional<TLimitAsk> limitFor_;
    TLatestCalculation<TLimitAsk, std::optional<TCycleLimit>> limitJob_;
    TLatestCalculation<TTrialSettings, TExactFigures> exactJob_;
    QPushButton* save_ = nullptr;
};

} // namespace corvanel
