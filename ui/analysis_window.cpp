// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis_window.h"

#include "stats/interval.h"
#include "ui/analysis_charts.h"
#include "ui/plan_chart.h"
#include "ui/plan_view.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace corvanel {

namespace {

// Longer than this and a calculation shows "計算中…": about one frame.
constexpr int BusyAfterMs = 16;
constexpr double TargetHalfWidth = 0.001;
constexpr qint64 RefreshMs = 1000 / RefreshesPerSecond + 1;
constexpr qint64 ChartsMs = 1000 / ChartsPerSecond;

const QString Busy = QStringLiteral("計算中…");
const QString Nothing = QStringLiteral("—");

// A figure: read-only text that can be selected and copied, and read over the
// accessibility bus under its caption.
QLineEdit* AddFigure(QGridLayout& grid, int row, int column, const QString& caption, const QString& name) {
    auto* label = new QLabel(caption);
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFrame(false);
    field->setAccessibleName(caption);
    field->setMinimumWidth(150);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    label->setBuddy(field);
    grid.addWidget(label, row, column);
    grid.addWidget(field, row, column + 1);
    return field;
}

// Setting a text lays the control out and repaints it even when nothing
// changed; most figures stay the same from one refresh to the next.
template <typename TControl>
void SetText(TControl& control, const QString& text) {
    if (control.text() != text) {
        control.setText(text);
    }
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QString Count(std::int64_t value) {
    return QLocale(QLocale::Japanese).toString(static_cast<qlonglong>(value));
}

std::optional<TExactFigures> ComputeOffThread(const TExactCalculator& calculate, TTrialSettings settings) {
    try {
        return calculate(settings);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

TAnalysisWindow::TAnalysisWindow(TRunSource& source)
    : QWidget(&source, Qt::Window), source_(source), currentSettings_(source.CurrentSettings()),
      limitJob_([](const TLimitAsk& ask, std::stop_token stop) { return CycleLimitForSeed(ask.Settings, ask.Seed, stop); },
                [](const TLimitAsk& a, const TLimitAsk& b) { return a.Seed == b.Seed && SameSettings(a.Settings, b.Settings); },
                [this](const TLimitAsk& ask, const std::optional<std::optional<TCycleLimit>>& limit) {
                    LimitDone(ask, limit);
                }) {
    setObjectName(QStringLiteral("AnalysisWindow"));
    setWindowTitle(QStringLiteral("分析 - Corvanel"));
    setFont(source.font());
    resize(860, 620);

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
    connect(&exactWatcher_, &QFutureWatcherBase::finished, this, &TAnalysisWindow::ExactDone);

    connect(&source, &TRunSource::RunStarted, this, &TAnalysisWindow::OnRunStarted);
    connect(&source, &TRunSource::RunStopped, this, &TAnalysisWindow::OnRunStopped);
    connect(&source, &TRunSource::TickShown, this, &TAnalysisWindow::OnTickShown);
    connect(&source, &TRunSource::SettingsEdited, this, &TAnalysisWindow::OnSettingsEdited);
    running_ = source.Running();
}

// The controls and charts cost a few milliseconds, so they wait for the first
// showing; until then the window only records the run.
void TAnalysisWindow::BuildControls() {
    if (built_) {
        return;
    }
    built_ = true;
    auto* figures = new QGridLayout;
    exactValue_ = AddFigure(*figures, 0, 0, QStringLiteral("厳密な確率"), QStringLiteral("ExactValue"));
    idealValue_ = AddFigure(*figures, 0, 2, QStringLiteral("理想の確率 (1/N)"), QStringLiteral("IdealValue"));
    valueCounts_ = AddFigure(*figures, 1, 0, QStringLiteral("32768 値のうち各カード"),
                             QStringLiteral("ValueCounts"));
    runLimit_ = AddFigure(*figures, 1, 2, tr("実行の極限"), QStringLiteral("RunLimit"));
    runLimit_->setToolTip(tr("この実行の割合が近づく値。生成器は 2^31 個の状態を一巡するだけなので、"
                             "1 試行 n 回の実行には異なる試行が限られた数しかなく、割合はその中の当たりの割合に近づきます。"));
    estimate_ = AddFigure(*figures, 2, 0, QStringLiteral("推定値"), QStringLiteral("Estimate"));
    interval_ = AddFigure(*figures, 2, 2, QStringLiteral("95%信頼区間"), QStringLiteral("Interval"));
    standardErrors_ = AddFigure(*figures, 3, 0, tr("ずれ"), QStringLiteral("StandardErrors"));
    trialsNeeded_ = AddFigure(*figures, 3, 2, QStringLiteral("±0.001 までの試行"),
                              QStringLiteral("TrialsNeeded"));
    figures->setColumnStretch(1, 1);
    figures->setColumnStretch(3, 1);

    runNote_ = new QLabel;
    runNote_->setObjectName(QStringLiteral("RunNote"));
    runNote_->setWordWrap(true);
    runNote_->setTextFormat(Qt::PlainText);

    charts_ = new QWidget;
    auto* chartRow = new QHBoxLayout(charts_);
    chartRow->setContentsMargins(0, 0, 0, 0);
    convergence_ = new TConvergenceChart;
    convergence_->setObjectName(QStringLiteral("ConvergenceChart"));
    counts_ = new TCountsChart;
    counts_->setObjectName(QStringLiteral("CountsChart"));
    chartRow->addWidget(convergence_, 3);
    chartRow->addWidget(counts_, 2);

    save_ = new QPushButton(QStringLiteral("保存…"));
    save_->setObjectName(QStringLiteral("SaveButton"));
    save_->setAccessibleDescription(QStringLiteral("グラフを PNG か SVG で、数値を CSV で保存"));
    connect(save_, &QPushButton::clicked, this, &TAnalysisWindow::AskWhereToSave);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(runNote_, 1);
    bottom->addWidget(save_, 0, Qt::AlignBottom);

    auto* runTab = new QWidget;
    auto* runLayout = new QVBoxLayout(runTab);
    runLayout->addLayout(figures);
    runLayout->addWidget(charts_, 1);
    plan_ = new TPlanView;
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("AnalysisTabs"));
    tabs_->addTab(runTab, tr("実行"));
    tabs_->addTab(plan_, tr("計画"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
}

// A calculation still running keeps only copies of its settings; its result is
// dropped with the watcher.
TAnalysisWindow::~TAnalysisWindow() = default;

void TAnalysisWindow::SetCalculator(TExactCalculator calculate) {
    calculate_ = std::move(calculate);
}

// A calculation shows as busy once it has taken longer than a frame.
bool TAnalysisWindow::ShowsBusy() const {
    return computing_ && (!exact_ || !busyTimer_->isActive());
}

bool TAnalysisWindow::ExactPending() const {
    return computing_.has_value();
}

void TAnalysisWindow::OnRunStarted(std::uint32_t seed) {
    run_.Start();
    runSeed_ = seed;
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
    if (SameSettings(settings, currentSettings_)) {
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
    if (computing_ || (exact_ && SameSettings(exact_->Settings, currentSettings_))) {
        return;
    }
    computing_ = currentSettings_;
    exactWatcher_.setFuture(QtConcurrent::run(ComputeOffThread, calculate_, currentSettings_));
    busyTimer_->start();
}

void TAnalysisWindow::ExactDone() {
    const std::optional<TExactFigures> result = exactWatcher_.result();
    const TTrialSettings settings = *computing_;
    computing_.reset();
    if (!SameSettings(settings, currentSettings_)) {
        RequestExact(); // superseded by a newer edit
        return;
    }
    busyTimer_->stop();
    exact_ = result;
    exactError_ = result ? QString() : QStringLiteral("計算できません");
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
            SetText(*field, Busy);
        }
        return;
    }
    if (!exact_) {
        for (QLineEdit* field : {exactValue_, idealValue_, valueCounts_}) {
            SetText(*field, exactError_.isEmpty() ? Nothing : exactError_);
        }
        return;
    }
    SetText(*exactValue_, Text(ProbabilityText(exact_->Probability)));
    SetText(*idealValue_, exact_->Ideal ? Text(ProbabilityText(*exact_->Ideal))
                                       : QStringLiteral("なし (総数が0以下)"));
    const TCardValueCounts& counts = exact_->ValueCounts;
    SetText(*valueCounts_, QStringLiteral("A %1/32768、B %2/32768、C %3/32768")
                              .arg(counts.A).arg(counts.B).arg(counts.C));
}

void TAnalysisWindow::ShowRun() {
    QString note = running_ ? QStringLiteral("実行中。") : QStringLiteral("停止中。");
    const TInterval interval = run_.Interval();
    if (run_.Empty()) {
        for (QLineEdit* field : {estimate_, interval_, standardErrors_}) {
            SetText(*field, Nothing);
        }
        note += QStringLiteral("まだ試行がありません。");
    } else {
        SetText(*estimate_, QStringLiteral("%1 (%2/%3)")
                               .arg(Text(ProbabilityText(run_.Ratio())), Count(run_.Hits()),
                                    Count(run_.Trials())));
        SetText(*interval_, QStringLiteral("%1 〜 %2").arg(Text(ProbabilityText(interval.Low)),
                                                          Text(ProbabilityText(interval.High))));
    }
    ShowLimit();
    // The distance and the trials still needed are measured from the run's
    // limit once it is known, else from the exact value; both count only
    // distinct trials.
    const std::optional<TCycleLimit> limit = ShownLimit();
    const bool exactShown = exact_ && !ShowsBusy();
    const std::optional<double> reference =
        limit ? std::optional<double>(limit->Ratio()) : exactShown ? std::optional<double>(exact_->Probability) : std::nullopt;
    const QString from = limit ? tr("実行の極限から") : tr("厳密値から");
    const std::int64_t counted = run_.CountedTrials();
    if (!run_.Empty() && reference) {
        const std::optional<double> errors = StandardErrorsFromExact(run_.Ratio(), *reference, counted);
        SetText(*standardErrors_, errors ? QStringLiteral("標準誤差の %1%2 倍 (%3)").arg(*errors < 0 ? QString() : QStringLiteral("+")).arg(*errors, 0, 'f', 2).arg(from)
                                        : tr("%1では起こらない結果").arg(limit ? tr("実行の極限") : tr("厳密値")));
    } else if (!run_.Empty()) {
        SetText(*standardErrors_, computing_ ? Busy : Nothing);
    }
    const std::optional<TTrialSettings> runSettings = run_.LastSettings();
    const bool fixed = !run_.MixedSettings() && runSettings.has_value();
    if (reference) {
        const std::int64_t needed = TrialsForHalfWidth(*reference, TargetHalfWidth);
        const std::int64_t more = needed - counted;
        if (fixed && needed > DistinctTrials(runSettings->DrawsPerTrial)) {
            SetText(*trialsNeeded_, tr("届きません (異なる試行は %1 回だけ)")
                                        .arg(Count(DistinctTrials(runSettings->DrawsPerTrial))));
        } else {
            SetText(*trialsNeeded_, more > 0 ? QStringLiteral("あと約 %1 回 (計 %2 回)").arg(Count(more), Count(needed))
                                            : QStringLiteral("達しています (%1 回以上)").arg(Count(needed)));
        }
    } else {
        SetText(*trialsNeeded_, computing_ ? Busy : Nothing);
    }

    if (run_.MixedSettings()) {
        note += QStringLiteral("途中で設定が変わり、この実行には異なる設定の試行が混ざっています"
                               " (変更 %1 回、最後は %2 回目の試行から。グラフの▲)。"
                               "厳密値は今の設定のものです。")
                    .arg(Count(run_.ChangeCount()), Count(run_.Changes().back().Trials));
        note += tr("設定の混ざった実行には実行の極限がありません。");
    }
    if (fixed && run_.Trials() > DistinctTrials(runSettings->DrawsPerTrial)) {
        note += tr("この実行の試行は %1 回ごとに同じ試行を繰り返しています (生成器の状態が 2^31 個で一巡するため)。"
                   "区間とずれは異なる %1 回の試行だけで数えています。")
                    .arg(Count(DistinctTrials(runSettings->DrawsPerTrial)));
    }
    if (limit && exactShown && SameSettings(exact_->Settings, *runSettings)) {
        const double apart = std::abs(limit->Ratio() - exact_->Probability);
        if (apart > (interval.High - interval.Low) / 2) {
            note += tr("実行の極限は厳密値と %1 離れていて、この実行の区間で見分けられる差を超えています。"
                       "生成器の状態が 2^31 個で一巡するため、この実行の試行は独立ではなく、"
                       "割合は厳密値ではなく実行の極限に近づきます。")
                        .arg(QString::number(apart, 'g', 3));
        }
    }
    SetText(*runNote_, note);
}

std::optional<TAnalysisWindow::TLimitAsk> TAnalysisWindow::LimitAsk() const {
    const std::optional<TTrialSettings> settings = run_.LastSettings();
    if (!runSeed_ || !settings || run_.MixedSettings()) {
        return std::nullopt;
    }
    return TLimitAsk{*settings, *runSeed_};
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
        return other && other->Seed == ask->Seed && SameSettings(other->Settings, ask->Settings);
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
    if (!ask || !limitFor_ || limitFor_->Seed != ask->Seed || !SameSettings(limitFor_->Settings, ask->Settings)) {
        return std::nullopt;
    }
    return limit_;
}

void TAnalysisWindow::ShowLimit() {
    const std::optional<TCycleLimit> limit = ShownLimit();
    if (run_.MixedSettings()) {
        SetText(*runLimit_, tr("なし (途中で設定が変わった実行)"));
    } else if (limit) {
        SetText(*runLimit_, QStringLiteral("%1 (%2/%3)")
                                .arg(Text(ProbabilityText(limit->Ratio())), Count(limit->Hits), Count(limit->Trials)));
    } else if (limitJob_.Pending()) {
        SetText(*runLimit_, Busy);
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
    if (!run_.Empty() && !run_.MixedSettings() && settings && SameSettings(*settings, currentSettings_)) {
        const TInterval interval = run_.Interval();
        mark.Ratio = run_.Ratio();
        mark.Low = interval.Low;
        mark.High = interval.High;
    }
    plan_->ShowRun(mark);
}

void TAnalysisWindow::AskWhereToSave() {
    auto* dialog = new QFileDialog(this, QStringLiteral("保存"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal); // the main window goes on running
    const QStringList filters = {QStringLiteral("PNG 画像 (*.png)"), QStringLiteral("SVG 画像 (*.svg)"),
                                 QStringLiteral("CSV (*.csv)")};
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->selectFile(QStringLiteral("analysis.png"));
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, filters](const QString& filter) {
        const QString suffixes[] = {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("csv")};
        const auto index = filters.indexOf(filter);
        if (index >= 0) {
            dialog->setDefaultSuffix(suffixes[index]);
        }
    });
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!SaveTo(path)) {
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("%1 に保存できませんでした。").arg(path));
        }
    });
    dialog->open();
}

bool TAnalysisWindow::SaveTo(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("csv")) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return false;
        }
        const std::string csv =
            FiguresCsv(run_, exact_) + MoreFiguresCsv(run_, ShownLimit(), plan_ ? plan_->Plan() : std::nullopt,
                                                      plan_ ? plan_->Target() : std::nullopt);
        const auto size = static_cast<qint64>(csv.size());
        return file.write(csv.data(), size) == size && file.flush();
    }
    BuildControls();
    RefreshNow();
    if (suffix == QStringLiteral("png")) {
        QPixmap image(ChartsImageSize());
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintCharts(painter);
        painter.end();
        return image.save(path, "PNG");
    }
    if (suffix == QStringLiteral("svg")) {
        const QSize size = ChartsImageSize();
        QSvgGenerator generator;
        generator.setFileName(path);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(windowTitle());
        QPainter painter;
        if (!painter.begin(&generator)) {
            return false;
        }
        PaintCharts(painter);
        return painter.end();
    }
    return false;
}

// The run's charts above the plan's, whichever tab shows: the hidden one is
// given the shown one's width.
QSize TAnalysisWindow::ChartsImageSize() {
    TPlanChart& plan = plan_->Chart();
    const QWidget& shown = charts_->isVisible() ? static_cast<QWidget&>(*charts_) : plan;
    const QSize size = shown.size().expandedTo(QSize(600, 300));
    for (QWidget* chart : {charts_, static_cast<QWidget*>(&plan)}) {
        if (chart->size() != size) {
            chart->resize(size);
        }
    }
    return {size.width(), size.height() * 2};
}

void TAnalysisWindow::PaintCharts(QPainter& painter) {
    charts_->render(&painter);
    static_cast<QWidget&>(plan_->Chart()).render(&painter, QPoint(0, charts_->height()));
}

} // namespace corvanel
