// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/analysis_window.h"

#include "core/version.h"
#include "stats/interval.h"
#include "text/number_text.h"
#include "text/reproducing_command.h"
#include "ui/analysis_charts.h"
#include "ui/analysis_export.h"
#include "ui/figure_field.h"
#include "ui/language.h"
#include "ui/observed_view.h"
#include "ui/plan_chart.h"
#include "ui/plan_view.h"
#include "ui/tab_layout.h"
#include "ui/window_placement.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace corvanel {

namespace {

// Longer than this and a calculation shows "計算中…": about one frame.
constexpr int BusyAfterMs = 16;
constexpr double TargetHalfWidth = 0.001;
constexpr qint64 RefreshMs = 1000 / RefreshesPerSecond + 1;
constexpr qint64 ChartsMs = 1000 / ChartsPerSecond;

// The size the window asks for; a smaller screen gets a smaller window.
constexpr QSize PreferredSize(860, 620);

const QString Nothing = QStringLiteral("—");

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The exact figures take no stop token: a superseded one runs to its end.
TLatestCalculation<TTrialSettings, TExactFigures>::TCalculate ExactJob(TExactCalculator calculate) {
    return [calculate = std::move(calculate)](const TTrialSettings& settings, std::stop_token) {
        return calculate(settings);
    };
}

} // namespace

TAnalysisWindow::TAnalysisWindow(TRunSource& source)
    : QWidget(&source, Qt::Window),
      source_(source),
      currentSettings_(source.CurrentSettings()),
      limitJob_(
          [](const TLimitAsk& ask, std::stop_token stop) { return CycleLimitForSeed(ask.Settings, ask.Seed, stop); },
          [](const TLimitAsk& a, const TLimitAsk& b) { return a.Seed == b.Seed && a.Settings == b.Settings; },
          [this](const TLimitAsk& ask, const std::optional<std::optional<TCycleLimit>>& limit) {
    LimitDone(ask, limit);
          }),
exactJob_(ExactJob(ComputeExactFigures), std::equal_to<TTrialSettings>(),
          [this](const TTrialSettings& settings, const std::optional<TExactFigures>& result) {
    ExactDone(settings, result);
}) {
    setObjectName(QStringLiteral("AnalysisWindow"));
    setFont(source.font());
    resize(PreferredSize);
    ReadNumberStyle();

    busyTimer_ = new QTimer(this);
    busyTimer_->setSingleShot(true);
    busyTimer_->setInterval(BusyAfterMs);
    connect(busyTimer_, &QTimer::timeout, this, [this] {
        ShowExact();
        ShowRun();
    });
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { Refresh(false); });
    sinceRefresh_.start();

    connect(&source, &TRunSource::RunStarted, this, &TAnalysisWindow::OnRunStarted);
    connect(&source, &TRunSource::RunStopped, this, &TAnalysisWindow::OnRunStopped);
    connect(&source, &TRunSource::TickShown, this, &TAnalysisWindow::OnTickShown);
    connect(&source, &TRunSource::SettingsEdited, this, &TAnalysisWindow::OnSettingsEdited);
    running_ = source.Running();
    RetranslateUi();
}

// The controls and charts cost a few milliseconds, so they wait for the first
// showing; until then the window only records the run.
void TAnalysisWindow::BuildControls() {
    if (built_) {
        return;
    }
    built_ = true;
    auto* figures = new TFigureGrid;
    exactValue_ = figures->AddFigure(QStringLiteral("ExactValue"));
    idealValue_ = figures->AddFigure(QStringLiteral("IdealValue"));
    valueCounts_ = figures->AddFigure(QStringLiteral("ValueCounts"));
    runLimit_ = figures->AddFigure(QStringLiteral("RunLimit"));
    estimate_ = figures->AddFigure(QStringLiteral("Estimate"));
    interval_ = figures->AddFigure(QStringLiteral("Interval"));
    standardErrors_ = figures->AddFigure(QStringLiteral("StandardErrors"));
    trialsNeeded_ = figures->AddFigure(QStringLiteral("TrialsNeeded"));

    runNote_ = new QLabel;
    runNote_->setObjectName(QStringLiteral("RunNote"));
    runNote_->setWordWrap(true);
    runNote_->setTextFormat(Qt::PlainText);

    auto* chartRow = new TChartRow;
    charts_ = chartRow;
    convergence_ = new TConvergenceChart;
    convergence_->setObjectName(QStringLiteral("ConvergenceChart"));
    counts_ = new TCountsChart;
    counts_->setObjectName(QStringLiteral("CountsChart"));
    chartRow->Add(convergence_, 3);
    chartRow->Add(counts_, 2);

    save_ = new QPushButton;
    save_->setObjectName(QStringLiteral("SaveButton"));
    connect(save_, &QPushButton::clicked, this, &TAnalysisWindow::AskWhereToSave);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(save_);

    auto* runContent = new QWidget;
    auto* runLayout = new QVBoxLayout(runContent);
    runLayout->addWidget(figures);
    runLayout->addWidget(runNote_);
    runLayout->addWidget(charts_, 1);
    QWidget* runTab = NewTabScroll(runContent, QStringLiteral("RunScroll"));
    plan_ = new TPlanView;
    plan_->SetNumberStyle(style_);
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("AnalysisTabs"));
    tabs_->addTab(runTab, QString());
    tabs_->addTab(plan_, QString());
    observed_ = new TObservedView;
    tabs_->addTab(observed_, QString());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
    RetranslateUi();
}

void TAnalysisWindow::RetranslateUi() {
    setWindowTitle(tr("分析 - Corvanel"));
    if (!built_) {
        return;
    }
    SetFigureCaption(*exactValue_, tr("厳密な確率"));
    SetFigureCaption(*idealValue_, tr("理想の確率 (1/N)"));
    SetFigureCaption(*valueCounts_, tr("%1 値のうち各カード").arg(Text(CountText(GeneratorValueCount, style_))));
    SetFigureCaption(*runLimit_, tr("実行の極限"));
    static_cast<TFigureField*>(runLimit_)->SetExplanation(
        tr("この実行の割合が近づく値。生成器は 2^31 個の状態を一巡するだけなので、"
           "1 試行 n 回の実行には異なる試行が限られた数しかなく、割合はその中の当たりの割合に近づきます。"));
    SetFigureCaption(*estimate_, tr("推定値"));
    SetFigureCaption(*interval_, tr("95%信頼区間"));
    SetFigureCaption(*standardErrors_, tr("ずれ"));
    SetFigureCaption(*trialsNeeded_, tr("±0.001 までの試行"));
    save_->setText(tr("保存…"));
    save_->setAccessibleDescription(tr("グラフを PNG か SVG で、数値を CSV で保存"));
    tabs_->setTabText(0, tr("実行"));
    tabs_->setTabText(1, tr("計画"));
    tabs_->setTabText(2, tr("推定"));
    // Qt names the tab bar's scroll buttons once, in the language of that moment.
    if (auto* left = tabs_->tabBar()->findChild<QToolButton*>(QStringLiteral("ScrollLeftButton"))) {
        left->setAccessibleName(tr("タブを左へ"));
    }
    if (auto* right = tabs_->tabBar()->findChild<QToolButton*>(QStringLiteral("ScrollRightButton"))) {
        right->setAccessibleName(tr("タブを右へ"));
    }
    if (!exactError_.isEmpty()) {
        exactError_ = tr("計算できません");
    }
    // The figures and the charts' descriptions are written anew.
    ShowExact();
    ShowRun();
    dirty_ = true;
    if (isVisible()) {
        RefreshNow();
    }
}

// A calculation still running keeps only copies of its settings; its result is
// dropped with the job.
TAnalysisWindow::~TAnalysisWindow() = default;

void TAnalysisWindow::SetCalculator(TExactCalculator calculate) {
    exactJob_.SetCalculate(ExactJob(std::move(calculate)));
}

// A calculation shows as busy once it has taken longer than a frame.
bool TAnalysisWindow::ShowsBusy() const {
    return exactJob_.Pending() && (!exact_ || !busyTimer_->isActive());
}

bool TAnalysisWindow::ExactPending() const {
    return exactJob_.Pending();
}

void TAnalysisWindow::OnRunStarted(std::uint32_t seed) {
    run_.Start(seed);
    // The run's lines keep the language they started in, whatever it is switched to.
    runLanguage_ = CurrentLanguage();
    limit_.reset();
    limitFor_.reset();
    limitJob_.Drop();
    running_ = true;
    ScheduleRefresh();
}

void TAnalysisWindow::OnRunStopped() {
    running_ = false;
    ScheduleRefresh();
}

void TAnalysisWindow::OnTickShown(const TTickOutput& output, const TTrialSettings& settings) {
    run_.Record(output.Totals, output.Tally, settings);
    if (isVisible()) {
        RequestLimit();
    }
    ScheduleRefresh();
}

void TAnalysisWindow::OnSettingsEdited() {
    const TTrialSettings settings = source_.CurrentSettings();
    if (settings == currentSettings_) {
        return;
    }
    currentSettings_ = settings;
    if (isVisible()) {
        RequestExact();
        plan_->SetSettings(currentSettings_);
    }
    ScheduleRefresh();
}

// One calculation at a time: an edit made meanwhile is picked up when it ends,
// so a burst of edits costs at most one stale calculation.
void TAnalysisWindow::RequestExact() {
    if (exact_ && exact_->Settings == currentSettings_) {
        exactJob_.Drop();
        return;
    }
    const std::optional<TTrialSettings> wanted = exactJob_.Wanted();
    if (wanted && *wanted == currentSettings_) {
        return;
    }
    exactJob_.Ask(currentSettings_);
    busyTimer_->start();
}

void TAnalysisWindow::ExactDone(const TTrialSettings& settings, const std::optional<TExactFigures>& result) {
    if (settings != currentSettings_) {
        RequestExact(); // superseded by an edit made while hidden
        return;
    }
    busyTimer_->stop();
    exact_ = result;
    exactError_ = result ? QString() : tr("計算できません");
    ShowExact();
    ScheduleRefresh();
    emit ExactFiguresShown();
}

void TAnalysisWindow::ScheduleRefresh() {
    dirty_ = true;
    if (!isVisible() || refreshTimer_->isActive()) {
        return;
    }
    refreshTimer_->start(static_cast<int>(std::max<qint64>(0, RefreshMs - sinceRefresh_.elapsed())));
}

// Built and placed before it shows: controls added to a window already shown
// stay hidden until the next pass of the event loop, and take no room until
// then.
void TAnalysisWindow::setVisible(bool visible) {
    if (visible && !isVisible()) {
        BuildControls();
        if (!placed_) {
            placed_ = true;
            PlaceBesideOwner();
        }
    }
    QWidget::setVisible(visible);
}

void TAnalysisWindow::showEvent(QShowEvent* event) {
    BuildControls();
    QWidget::showEvent(event);
    // Hidden, the window works out nothing: the exact figures wait for now.
    RequestExact();
    RequestLimit();
    plan_->SetSettings(currentSettings_);
    if (dirty_ || chartsDirty_) {
        RefreshNow();
    }
}

void TAnalysisWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
    } else if (event->type() == QEvent::LocaleChange) {
        ReadNumberStyle();
        if (built_) {
            convergence_->SetNumberStyle(style_, locale());
            counts_->SetNumberStyle(style_, locale());
            plan_->SetNumberStyle(style_);
        }
        dirty_ = true;
        if (isVisible()) {
            RefreshNow();
        }
    }
    QWidget::changeEvent(event);
}

// The locale's separators, as the main window's summary takes its decimal
// one; digits stay ASCII. Grouped as the locale groups (the C locale does
// not), as the charts' axes are.
void TAnalysisWindow::ReadNumberStyle() {
    const QLocale here = locale();
    const QString point = here.decimalPoint();
    const QString group = here.groupSeparator();
    const bool grouped = !here.numberOptions().testFlag(QLocale::OmitGroupSeparator) && group != point;
    style_.DecimalSeparator = point.isEmpty() ? std::string(".") : point.toStdString();
    style_.GroupSeparator = grouped ? group.toStdString() : std::string();
}

// The first time it opens: beside the main window where the screen has room,
// and never larger than the screen. Before it is shown its frame is not
// known; the main window's frame stands in for it.
void TAnalysisWindow::PlaceBesideOwner() {
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner != nullptr ? owner->screen() : this->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QMargins frame = owner != nullptr && owner->isVisible()
        ? QMargins(owner->geometry().left() - owner->frameGeometry().left(),
                   owner->geometry().top() - owner->frameGeometry().top(),
                   owner->frameGeometry().right() - owner->geometry().right(),
                   owner->frameGeometry().bottom() - owner->geometry().bottom())
        : QMargins();
    const QSize extra(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize minimum = minimumSizeHint().expandedTo(minimumSize()) + extra;
    QRect ownerFrame = owner != nullptr && owner->isVisible() ? owner->frameGeometry() : QRect();
    QRect placed = PlaceBeside(ownerFrame, PreferredSize + extra, minimum, available);
    // Side by side where the screen is wide enough for both: the main window
    // moves left to make the room its own place does not leave.
    if (placed.intersects(ownerFrame) && ownerFrame.width() + minimum.width() <= available.width()) {
        const int besideWidth = std::min(PreferredSize.width() + extra.width(), available.width() - ownerFrame.width());
        const int ownerX =
            std::max(available.x(), available.x() + available.width() - ownerFrame.width() - besideWidth);
        if (ownerX < ownerFrame.x()) {
            owner->move(ownerX, ownerFrame.y()); // move() places the frame
            ownerFrame = owner->frameGeometry();
            placed = PlaceBeside(ownerFrame, PreferredSize + extra, minimum, available);
        }
    }
    // Else one above the other where the screen is tall enough for both: the
    // main window moves to the top, and its question stays in view. So too
    // where the room below it is less than the window would take.
    const bool stackedShort =
        placed.top() >= ownerFrame.bottom() && placed.height() < PreferredSize.height() + extra.height();
    if ((placed.intersects(ownerFrame) || stackedShort) &&
        ownerFrame.height() + minimum.height() <= available.height() && ownerFrame.y() > available.y()) {
        owner->move(ownerFrame.x(), available.y());
        ownerFrame = owner->frameGeometry();
        placed = PlaceBeside(ownerFrame, PreferredSize + extra, minimum, available);
    }
    setGeometry(placed.marginsRemoved(frame));
}

void TAnalysisWindow::RefreshNow() {
    Refresh(true);
}

// The figures at most RefreshesPerSecond times a second; the charts, which
// cost far more to redraw, at most ChartsPerSecond times.
void TAnalysisWindow::Refresh(bool withCharts) {
    refreshTimer_->stop();
    if (!built_) {
        return;
    }
    ShowExact();
    ShowRun();
    sinceRefresh_.restart();
    dirty_ = false;
    // Due at the refresh nearest to its time, so the charts keep their own rate.
    if (withCharts || !sinceCharts_.isValid() || sinceCharts_.elapsed() + RefreshMs / 2 >= ChartsMs) {
        convergence_->SetNumberStyle(style_, locale());
        counts_->SetNumberStyle(style_, locale());
        const std::optional<TCycleLimit> limit = ShownLimit();
        convergence_->SetLimit(limit ? std::optional<double>(limit->Ratio()) : std::nullopt);
        convergence_->Show(run_, exact_);
        counts_->Show(run_, exact_);
        ShowPlanRun();
        sinceCharts_.restart();
        chartsDirty_ = false;
    } else {
        chartsDirty_ = true;
        refreshTimer_->start(static_cast<int>(RefreshMs));
    }
    emit Refreshed();
}

void TAnalysisWindow::ShowExact() {
    if (!built_) {
        return;
    }
    const bool busy = ShowsBusy();
    if (busy) {
        for (QLineEdit* field : {exactValue_, idealValue_, valueCounts_}) {
            SetText(*field, tr("計算中…"));
        }
        return;
    }
    if (!exact_) {
        for (QLineEdit* field : {exactValue_, idealValue_, valueCounts_}) {
            SetText(*field, exactError_.isEmpty() ? Nothing : exactError_);
        }
        return;
    }
    SetText(*exactValue_, Text(ProbabilityText(exact_->Probability, exact_->Sureness, style_)));
    SetText(*idealValue_,
            exact_->Ideal ? Text(ProbabilityText(*exact_->Ideal, exact_->IdealSureness, style_))
                          : tr("なし (総数が0以下)"));
    const TCardValueCounts& counts = exact_->ValueCounts;
    // Every count grouped alike, the generator's value count too, written once.
    const QString values = Text(CountText(GeneratorValueCount, style_));
    SetText(*valueCounts_,
            tr("A %1、B %2、C %3 (%4 のうち)")
                .arg(Text(CountText(counts.A, style_)), Text(CountText(counts.B, style_)),
                     Text(CountText(counts.C, style_)), values));
}

QString TAnalysisWindow::SettingsText(const TTrialSettings& settings) const {
    return tr("総数 %1 枚、%2 回引いて A %3 枚、B %4 枚、C %5 枚以上", nullptr, NumerusOf(settings.DrawsPerTrial))
        .arg(Text(CountText(settings.PoolSize, style_)), Text(CountText(settings.DrawsPerTrial, style_)),
             Text(CountText(settings.NeedA, style_)), Text(CountText(settings.NeedB, style_)),
             Text(CountText(settings.NeedC, style_)));
}

void TAnalysisWindow::ShowRun() {
    if (!built_) {
        return;
    }
    const auto count = [this](std::int64_t value) { return Text(CountText(value, style_)); };
    QString note = running_ ? tr("実行中。") : tr("停止中。");
    // Over the distinct trials only: past its repeat point a run's trials
    // repeat the first ones and tell nothing new.
    const TInterval interval = run_.Interval(ShownLimit());
    const std::int64_t counted = run_.CountedTrials();
    if (run_.Empty()) {
        for (QLineEdit* field : {estimate_, interval_, standardErrors_}) {
            SetText(*field, Nothing);
        }
        note += tr("まだ試行がありません。");
    } else {
        SetText(*estimate_,
                tr("%1 (%2/%3)")
                    .arg(Text(ProbabilityText(run_.Ratio(), style_)), count(run_.Hits()), count(run_.Trials())));
        SetText(*interval_,
                tr("%1 〜 %2")
                    .arg(Text(ProbabilityText(interval.Low, style_)), Text(ProbabilityText(interval.High, style_))));
    }
    ShowLimit();
    // The run's latest trial was made with other settings than the fields
    // hold now (edited after a stop, or before the next tick): the exact
    // value is not the one it converges to.
    const std::optional<TTrialSettings> ran = run_.LastSettings();
    const bool otherSettings = !run_.Empty() && ran && *ran != currentSettings_;
    // The figures from the exact value follow it: old ones for a frame, then busy.
    const bool exactShown = exact_ && !ShowsBusy();
    // Measured from the run's own limit once it is known (it is the run's,
    // whatever the fields hold now), else from the exact value.
    const std::optional<TCycleLimit> limit = ShownLimit();
    const auto deviationText = [&](const TDeviation& deviation, bool fromLimit) {
        switch (deviation.Kind) {
        case TDeviation::TKind::Measured:
            return fromLimit
                ? tr("標準誤差の %1 倍 (実行の極限から)").arg(Text(FixedText(deviation.Errors, 2, style_, true)))
                : tr("標準誤差の %1 倍 (厳密な確率から)").arg(Text(FixedText(deviation.Errors, 2, style_, true)));
        case TDeviation::TKind::Beyond:
            return deviation.Side < 0
                ? tr("標準誤差の %1 倍より低い").arg(Text(FixedText(-MaxMeasuredErrors, 0, style_)))
                : tr("標準誤差の %1 倍より高い").arg(Text(FixedText(MaxMeasuredErrors, 0, style_, true)));
        case TDeviation::TKind::Unresolved:
            return fromLimit ? tr("測れません (実行の極限が 0 か 1 に近すぎます)")
                             : tr("測れません (厳密な確率が 0 か 1 に近すぎます)");
        case TDeviation::TKind::Impossible:
            return fromLimit ? tr("実行の極限では起こらない結果") : tr("厳密な確率では起こらない結果");
        }
        return QString();
    };
    if (!run_.Empty() && limit) {
        const TSureness sureness = limit->Hits == limit->Trials ? TSureness::Sure
            : limit->Hits == 0                                  ? TSureness::Impossible
                                                                : TSureness::Neither;
        SetText(*standardErrors_,
                deviationText(*DeviationFromExact(run_.Ratio(), counted, limit->Ratio(), sureness), true));
    } else if (!run_.Empty() && exactShown && otherSettings) {
        SetText(*standardErrors_, tr("比べられません (実行の設定が今の欄と違います)"));
    } else if (!run_.Empty() && exactShown) {
        SetText(
            *standardErrors_,
            deviationText(*DeviationFromExact(run_.Ratio(), counted, exact_->Probability, exact_->Sureness), false));
    } else if (!run_.Empty()) {
        SetText(*standardErrors_, exactJob_.Pending() ? tr("計算中…") : Nothing);
    }
    const bool fixed = !run_.MixedSettings() && ran.has_value();
    // Where a run with fixed settings starts repeating itself; 0 for a mixed run.
    const std::int64_t distinct = fixed ? DistinctTrials(ran->DrawsPerTrial) : 0;
    if (limit || exactShown) {
        const std::int64_t needed = TrialsForHalfWidth(limit ? limit->Ratio() : exact_->Probability, TargetHalfWidth);
        const std::int64_t more = needed - counted;
        if (!limit && otherSettings) {
            SetText(*trialsNeeded_, tr("計 %1 回 (今の欄の設定で)").arg(count(needed)));
        } else if (distinct > 0 && needed > distinct) {
            SetText(*trialsNeeded_, tr("届きません (異なる試行は %1 回だけ)").arg(count(distinct)));
        } else {
            SetText(*trialsNeeded_,
                    more > 0 ? tr("あと約 %1 回 (計 %2 回)").arg(count(more), count(needed))
                             : tr("達しています (%1 回以上)").arg(count(needed)));
        }
    } else {
        SetText(*trialsNeeded_, exactJob_.Pending() ? tr("計算中…") : Nothing);
    }

    if (run_.MixedSettings()) {
        note += tr("途中で設定が変わり、この実行には異なる設定の試行が混ざっています"
                   " (変更 %1 回、最後は %2 回目の試行から。グラフの▲)。"
                   "厳密な確率は今の設定のものです。",
                   nullptr, NumerusOf(run_.ChangeCount()))
                    .arg(count(run_.ChangeCount()), count(run_.Changes().back().Trials));
        note += tr("設定の混ざった実行には実行の極限がありません。");
    }
    if (otherSettings) {
        note += tr("この実行は今の欄と違う設定 (%1) で行われました。厳密な確率は今の欄の設定 (%2) のものです。")
                    .arg(SettingsText(*ran), SettingsText(currentSettings_));
    }
    if (distinct > 0 && run_.Trials() > distinct) {
        note += tr("この実行の試行は %1 回ごとに同じ試行を繰り返しています (生成器の状態が 2^31 個で一巡するため)。"
                   "区間とずれは異なる %1 回の試行だけで数えています。")
                    .arg(count(distinct));
    }
    if (limit && exactShown && exact_->Settings == *ran) {
        const double apart = std::abs(limit->Ratio() - exact_->Probability);
        if (apart > (interval.High - interval.Low) / 2) {
            note += tr("実行の極限は厳密な確率と %1 離れていて、この実行の区間で見分けられる差を超えています。"
                       "生成器の状態が 2^31 個で一巡するため、この実行の試行は独立ではなく、"
                       "割合は厳密な確率ではなく実行の極限に近づきます。")
                        .arg(Text(ProbabilityText(apart, style_)));
        }
    }
    SetText(*runNote_, note);
}

std::optional<TAnalysisWindow::TLimitAsk> TAnalysisWindow::LimitAsk() const {
    const std::optional<TTrialSettings> settings = run_.LastSettings();
    if (!run_.Seed() || !settings || run_.MixedSettings()) {
        return std::nullopt;
    }
    return TLimitAsk{*settings, *run_.Seed()};
}

// Each calculation runs with its own copy of the calculator: it may outlive
// the window.
void TAnalysisWindow::SetLimitCalculator(TLimitCalculator calculate) {
    limitJob_.SetCalculate([calculate = std::move(calculate)](const TLimitAsk& ask, std::stop_token stop) {
        return calculate(ask.Settings, ask.Seed, stop);
    });
}

// Up to two seconds on every core: only for a run the window is following,
// and never again for the same run.
void TAnalysisWindow::RequestLimit() {
    const std::optional<TLimitAsk> ask = LimitAsk();
    if (!ask) {
        limitJob_.Drop();
        return;
    }
    const auto same = [&ask](const std::optional<TLimitAsk>& other) {
        return other && other->Seed == ask->Seed && other->Settings == ask->Settings;
    };
    if (same(limitFor_) || same(limitJob_.Wanted())) {
        return;
    }
    limitJob_.Ask(*ask);
}

void TAnalysisWindow::LimitDone(const TLimitAsk& ask, const std::optional<std::optional<TCycleLimit>>& limit) {
    limitFor_ = ask;
    limit_ = limit ? *limit : std::nullopt;
    ScheduleRefresh();
    emit RunLimitShown();
}

// The limit of the run on screen: nothing for a run that is not the one it was
// worked out for, or whose settings have since changed.
std::optional<TCycleLimit> TAnalysisWindow::ShownLimit() const {
    const std::optional<TLimitAsk> ask = LimitAsk();
    if (!ask || !limitFor_ || limitFor_->Seed != ask->Seed || limitFor_->Settings != ask->Settings) {
        return std::nullopt;
    }
    return limit_;
}

void TAnalysisWindow::ShowLimit() {
    const std::optional<TCycleLimit> limit = ShownLimit();
    if (run_.MixedSettings()) {
        SetText(*runLimit_, tr("なし (途中で設定が変わった実行)"));
    } else if (limit) {
        SetText(*runLimit_,
                tr("%1 (%2/%3)")
                    .arg(Text(ProbabilityText(limit->Ratio(), style_)), Text(CountText(limit->Hits, style_)),
                         Text(CountText(limit->Trials, style_))));
    } else if (limitJob_.Pending()) {
        SetText(*runLimit_, tr("計算中…"));
    } else if (LimitAsk() && limitFor_) {
        SetText(*runLimit_, tr("計算できません"));
    } else {
        SetText(*runLimit_, Nothing);
    }
}

// The run on the plan's chart: at the fields' draw count, with its estimate
// when it was made with the fields as they are.
void TAnalysisWindow::ShowPlanRun() {
    TPlanRunMark mark;
    mark.Draws = currentSettings_.DrawsPerTrial;
    const std::optional<TTrialSettings> settings = run_.LastSettings();
    if (!run_.Empty() && !run_.MixedSettings() && settings && *settings == currentSettings_) {
        const TInterval interval = run_.Interval(ShownLimit());
        mark.Ratio = run_.Ratio();
        mark.Low = interval.Low;
        mark.High = interval.High;
    }
    plan_->ShowRun(mark);
}

void TAnalysisWindow::AskWhereToSave() {
    // One dialog at a time: another press brings it back to the front.
    if (saveDialog_ != nullptr) {
        saveDialog_->show();
        saveDialog_->raise();
        saveDialog_->activateWindow();
        return;
    }
    auto* dialog = new QFileDialog(this, tr("保存"));
    saveDialog_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Modeless: window-modal to this window would block the main window too,
    // this one's parent, and Stop and closing must go on working meanwhile.
    dialog->setWindowModality(Qt::NonModal);
    const QStringList filters = {tr("PNG 画像 (*.png)"), tr("SVG 画像 (*.svg)"), tr("CSV (*.csv)")};
    const QStringList suffixes = {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("csv")};
    dialog->setNameFilters(filters);
    // Where the last save went, or failed to go: a retry starts there.
    const QString path = savePath_.isEmpty() ? QStringLiteral("analysis.png") : savePath_;
    const qsizetype kind = std::max<qsizetype>(0, suffixes.indexOf(QFileInfo(path).suffix().toLower()));
    dialog->selectNameFilter(filters[kind]);
    dialog->setDefaultSuffix(suffixes[kind]);
    if (!savePath_.isEmpty()) {
        dialog->setDirectory(QFileInfo(path).absolutePath());
    }
    dialog->selectFile(path);
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, filters, suffixes](const QString& filter) {
        const qsizetype index = filters.indexOf(filter);
        if (index >= 0) {
            dialog->setDefaultSuffix(suffixes[index]);
        }
    });
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& chosen) {
        savePath_ = chosen;
        QString error;
        if (!SaveTo(chosen, &error)) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1 に保存できませんでした: %2").arg(QDir::toNativeSeparators(chosen), error));
        }
    });
    // show(), not open(): open() makes it window-modal again.
    dialog->show();
}

QString TAnalysisWindow::CaptionText() const {
    QStringList lines;
    lines.append(tr("Corvanel %1 — %2").arg(Text(std::string(Version)), SettingsText(currentSettings_)));
    QString figures;
    if (exact_ && exact_->Settings == currentSettings_) {
        figures = tr("厳密な確率 %1").arg(Text(ProbabilityText(exact_->Probability, exact_->Sureness, style_)));
    }
    if (!run_.Empty()) {
        const QString estimate = tr("推定値 %1 (%2/%3 回)")
                                     .arg(Text(ProbabilityText(run_.Ratio(), style_)),
                                          Text(CountText(run_.Hits(), style_)), Text(CountText(run_.Trials(), style_)));
        figures = figures.isEmpty() ? estimate : tr("%1、%2").arg(figures, estimate);
        const std::optional<TTrialSettings> ran = run_.LastSettings();
        if (run_.MixedSettings() || (ran && *ran != currentSettings_)) {
            figures += tr(" (実行の設定は途中で、または今の欄と違います)");
        }
        if (run_.Seed()) {
            figures += tr("、シード %1").arg(*run_.Seed());
        }
    }
    if (!figures.isEmpty()) {
        lines.append(figures);
    }
    return lines.join(QLatin1Char('\n'));
}

int TAnalysisWindow::CaptionHeight(const QString& caption) const {
    constexpr int Padding = 6;
    const QRect room(0, 0, std::max(1, charts_->width() - 2 * Padding), 10000);
    return fontMetrics().boundingRect(room, Qt::TextWordWrap, caption).height() + 2 * Padding;
}

// The caption above the charts, the charts below it, nothing outside them.
void TAnalysisWindow::PaintCharts(QPainter& painter, int captionHeight, const QString& caption) {
    constexpr int Padding = 6;
    const QRect whole(0, 0, charts_->width(), captionHeight + 3 * charts_->height());
    painter.setClipRect(whole);
    painter.fillRect(whole, palette().color(QPalette::Window));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(Padding, Padding, charts_->width() - 2 * Padding, captionHeight - 2 * Padding),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, caption);
    painter.translate(0, captionHeight);
    painter.setClipRect(charts_->rect());
    charts_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    // The plan's chart below the run's.
    painter.translate(0, charts_->height());
    TPlanChart& plan = plan_->Chart();
    painter.setClipRect(plan.rect());
    static_cast<QWidget&>(plan).render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    // The observed draws' chart below the plan's.
    painter.translate(0, charts_->height());
    QWidget& observed = observed_->Chart();
    painter.setClipRect(observed.rect());
    observed.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

QByteArray TAnalysisWindow::PngOfCharts() {
    MatchChartSizes();
    const QString caption = CaptionText();
    const int captionHeight = CaptionHeight(caption);
    const QSize size(charts_->width(), captionHeight + 3 * charts_->height());
    return PngOf(size, devicePixelRatioF(), [&](QPainter& painter) { PaintCharts(painter, captionHeight, caption); });
}

QByteArray TAnalysisWindow::SvgOfCharts() {
    MatchChartSizes();
    const QString caption = CaptionText();
    const int captionHeight = CaptionHeight(caption);
    const QSize size(charts_->width(), captionHeight + 3 * charts_->height());
    return SvgOf(size, logicalDpiX(), windowTitle(), caption,
                 [&](QPainter& painter) { PaintCharts(painter, captionHeight, caption); });
}

bool TAnalysisWindow::SaveTo(const QString& path, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray content;
    if (suffix == QStringLiteral("csv")) {
        TMoreFigures more;
        more.Limit = ShownLimit();
        if (plan_ != nullptr) {
            more.Plan = plan_->Plan();
            more.Target = plan_->Target();
        }
        if (observed_ != nullptr) {
            more.Observed = observed_->Observed();
            more.ObservedRate = observed_->Rate();
            more.Published = observed_->Published();
        }
        if (run_.Seed() && run_.LastSettings() && !run_.MixedSettings() && !run_.Empty()) {
            more.Command = ReproducingCommand(*run_.Seed(), *run_.LastSettings(), run_.Trials(), runLanguage_);
        }
        content = QByteArray::fromStdString(FiguresCsv(run_, exact_, more) + plan_->CsvRows());
    } else if (suffix == QStringLiteral("png") || suffix == QStringLiteral("svg")) {
        BuildControls();
        // The whole run in the picture, and nothing outside the plot to clip.
        convergence_->SetWholeRange(true);
        RefreshNow();
        content = suffix == QStringLiteral("png") ? PngOfCharts() : SvgOfCharts();
        convergence_->SetWholeRange(false);
        RefreshNow();
        if (content.isEmpty()) {
            return fail(tr("画像を作れませんでした"));
        }
    } else {
        return fail(tr("名前の終わりは .png、.svg、.csv のどれかにしてください"));
    }
    return WriteWhole(path, content, error);
}

// The run's charts, the plan's and the observed draws' share one size, whichever tab shows: the
// hidden one takes the shown one's.
void TAnalysisWindow::MatchChartSizes() {
    TPlanChart& plan = plan_->Chart();
    const QWidget& shown = charts_->isVisible() ? static_cast<QWidget&>(*charts_)
        : observed_->isVisible()                ? observed_->Chart()
                                                : static_cast<QWidget&>(plan);
    const QSize size = shown.size();
    for (QWidget* chart : {charts_, static_cast<QWidget*>(&plan), &observed_->Chart()}) {
        if (chart->size() != size) {
            chart->resize(size);
        }
    }
}

} // namespace corvanel
