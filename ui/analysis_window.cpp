// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis_window.h"

#include "stats/interval.h"
#include "ui/analysis_charts.h"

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
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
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
    : QWidget(&source, Qt::Window), source_(source), currentSettings_(source.CurrentSettings()) {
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
    estimate_ = AddFigure(*figures, 2, 0, QStringLiteral("推定値"), QStringLiteral("Estimate"));
    interval_ = AddFigure(*figures, 2, 2, QStringLiteral("95%信頼区間"), QStringLiteral("Interval"));
    standardErrors_ = AddFigure(*figures, 3, 0, QStringLiteral("厳密値からのずれ"),
                                QStringLiteral("StandardErrors"));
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

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(figures);
    layout->addWidget(charts_, 1);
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

void TAnalysisWindow::OnRunStarted(std::uint32_t) {
    run_.Start();
    running_ = true;
    ScheduleRefresh();
}

void TAnalysisWindow::OnRunStopped() {
    running_ = false;
    ScheduleRefresh();
}

void TAnalysisWindow::OnTickShown(const TTickOutput& output, const TTrialSettings& settings) {
    run_.Record(output.Totals, output.Tally, settings);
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
    }
    ScheduleRefresh();
}

// One calculation at a time: an edit made meanwhile is picked up when it ends,
// so a burst of edits costs at most one stale calculation.
void TAnalysisWindow::RequestExact() {
    if (computing_ || (exact_ && exact_->Settings == currentSettings_)) {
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
    if (settings != currentSettings_) {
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
        convergence_->Show(run_, exact_);
        counts_->Show(run_, exact_);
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
    if (run_.Empty()) {
        for (QLineEdit* field : {estimate_, interval_, standardErrors_}) {
            SetText(*field, Nothing);
        }
        note += QStringLiteral("まだ試行がありません。");
    } else {
        SetText(*estimate_, QStringLiteral("%1 (%2/%3)")
                               .arg(Text(ProbabilityText(run_.Ratio())), Count(run_.Hits()),
                                    Count(run_.Trials())));
        const TInterval interval = WilsonInterval(run_.Hits(), run_.Trials(), WilsonConfidence);
        SetText(*interval_, QStringLiteral("%1 〜 %2").arg(Text(ProbabilityText(interval.Low)),
                                                          Text(ProbabilityText(interval.High))));
    }
    // The figures from the exact value follow it: old ones for a frame, then busy.
    const bool exactShown = exact_ && !ShowsBusy();
    if (!run_.Empty() && exactShown) {
        const std::optional<double> errors =
            StandardErrorsFromExact(run_.Ratio(), exact_->Probability, run_.Trials());
        SetText(*standardErrors_, errors ? QStringLiteral("標準誤差の %1%2 倍").arg(*errors < 0 ? QString() : QStringLiteral("+")).arg(*errors, 0, 'f', 2)
                                        : QStringLiteral("厳密値では起こらない結果"));
    } else if (!run_.Empty()) {
        SetText(*standardErrors_, computing_ ? Busy : Nothing);
    }
    if (exactShown) {
        const std::int64_t needed = TrialsForHalfWidth(exact_->Probability, TargetHalfWidth);
        const std::int64_t more = needed - run_.Trials();
        SetText(*trialsNeeded_, more > 0 ? QStringLiteral("あと約 %1 回 (計 %2 回)").arg(Count(more), Count(needed))
                                        : QStringLiteral("達しています (%1 回以上)").arg(Count(needed)));
    } else {
        SetText(*trialsNeeded_, computing_ ? Busy : Nothing);
    }

    if (run_.MixedSettings()) {
        note += QStringLiteral("途中で設定が変わり、この実行には異なる設定の試行が混ざっています"
                               " (変更 %1 回、最後は %2 回目の試行から。グラフの▲)。"
                               "厳密値は今の設定のものです。")
                    .arg(Count(run_.ChangeCount()), Count(run_.Changes().back().Trials));
    }
    SetText(*runNote_, note);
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
        const std::string csv = FiguresCsv(run_, exact_);
        const auto size = static_cast<qint64>(csv.size());
        return file.write(csv.data(), size) == size && file.flush();
    }
    BuildControls();
    RefreshNow();
    if (suffix == QStringLiteral("png")) {
        return charts_->grab().save(path, "PNG");
    }
    if (suffix == QStringLiteral("svg")) {
        QSvgGenerator generator;
        generator.setFileName(path);
        generator.setSize(charts_->size());
        generator.setViewBox(charts_->rect());
        generator.setTitle(windowTitle());
        QPainter painter;
        if (!painter.begin(&generator)) {
            return false;
        }
        charts_->render(&painter);
        return painter.end();
    }
    return false;
}

} // namespace corvanel
