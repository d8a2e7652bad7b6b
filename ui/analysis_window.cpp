// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis_window.h"

#include "core/version.h"
#include "stats/interval.h"
#include "text/number_text.h"
#include "ui/analysis_charts.h"
#include "ui/window_placement.h"

#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QSvgGenerator>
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

// The size the window asks for; a smaller screen gets a smaller window.
constexpr QSize PreferredSize(860, 620);

const QString Nothing = QStringLiteral("—");

// A figure: read-only text that can be selected and copied, and read over the
// accessibility bus under its caption. Narrower than its text, it keeps the
// beginning and ends in "…" (the whole text in its tooltip) until it has the
// keyboard, when it scrolls as any line edit does.
class TFigureField : public QLineEdit {
public:
    TFigureField() {
        setReadOnly(true);
        setFrame(false);
        // A transparent base through the palette: a style sheet would resolve
        // the font again from its first family alone, and text after Japanese
        // would fall back to another face than the other figures'.
        QPalette transparent = palette();
        transparent.setColor(QPalette::Base, Qt::transparent);
        setPalette(transparent);
    }

    void SetFigure(const QString& text) {
        if (text == this->text()) {
            return;
        }
        setText(text);
        // setText leaves the caret at the end, which scrolls the beginning away.
        setCursorPosition(0);
        UpdateTooltip();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLineEdit::resizeEvent(event);
        UpdateTooltip();
    }

    void paintEvent(QPaintEvent* event) override {
        const QRect room = TextRoom();
        if (hasFocus() || fontMetrics().horizontalAdvance(text()) <= room.width()) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }

private:
    // Where QLineEdit draws its text: the contents, less its 2-pixel margin.
    QRect TextRoom() const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        constexpr int LineEditMargin = 2;
        return style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
            .marginsRemoved(textMargins())
            .adjusted(LineEditMargin, 0, -LineEditMargin, 0);
    }

    void UpdateTooltip() {
        const bool cut = fontMetrics().horizontalAdvance(text()) > TextRoom().width();
        const QString tip = cut ? text() : QString();
        if (toolTip() != tip) {
            setToolTip(tip);
        }
    }
};

TFigureField* AddFigure(QGridLayout& grid, int row, int column, const QString& caption, const QString& name) {
    auto* label = new QLabel(caption);
    auto* field = new TFigureField;
    field->setObjectName(name);
    field->setAccessibleName(caption);
    field->setMinimumWidth(100);
    label->setBuddy(field);
    grid.addWidget(label, row, column);
    grid.addWidget(field, row, column + 1);
    return field;
}

void SetText(QLineEdit& control, const QString& text) {
    static_cast<TFigureField&>(control).SetFigure(text);
}

// Setting a text lays the label out and repaints it even when nothing changed.
void SetText(QLabel& control, const QString& text) {
    if (control.text() != text) {
        control.setText(text);
    }
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Written to a file of its own next to `path` and renamed over it only once
// whole (QSaveFile), so a full disk leaves no part of a file and the old one
// as it was. Unbuffered, a piece at a time: buffered, Qt 6.4 commits a file
// cut short by a full disk, and names no reason for a failed flush.
bool WriteWhole(const QString& path, const QByteArray& content, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return fail(file.errorString());
    }
    qint64 done = 0;
    while (done < content.size()) {
        const qint64 written = file.write(content.constData() + done, content.size() - done);
        if (written <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            return fail(why);
        }
        done += written;
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return true;
}

// Every font named in an SVG falls back to the reader's Japanese sans-serif faces.
QByteArray WithFallbackFonts(QByteArray svg) {
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    QString text = QString::fromUtf8(svg);
    text.replace(family, QStringLiteral("font-family=\"'\\1', 'IPAPGothic', 'Noto Sans CJK JP', "
                                        "'Hiragino Sans', 'Yu Gothic', 'Meiryo', sans-serif\""));
    return text.toUtf8();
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
    setWindowTitle(tr("分析 - Corvanel"));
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
    exactValue_ = AddFigure(*figures, 0, 0, tr("厳密な確率"), QStringLiteral("ExactValue"));
    idealValue_ = AddFigure(*figures, 0, 2, tr("理想の確率 (1/N)"), QStringLiteral("IdealValue"));
    valueCounts_ = AddFigure(*figures, 1, 0, tr("32768 値のうち各カード"), QStringLiteral("ValueCounts"));
    estimate_ = AddFigure(*figures, 2, 0, tr("推定値"), QStringLiteral("Estimate"));
    interval_ = AddFigure(*figures, 2, 2, tr("95%信頼区間"), QStringLiteral("Interval"));
    standardErrors_ = AddFigure(*figures, 3, 0, tr("厳密値からのずれ"), QStringLiteral("StandardErrors"));
    trialsNeeded_ = AddFigure(*figures, 3, 2, tr("±0.001 までの試行"), QStringLiteral("TrialsNeeded"));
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

    save_ = new QPushButton(tr("保存…"));
    save_->setObjectName(QStringLiteral("SaveButton"));
    save_->setAccessibleDescription(tr("グラフを PNG か SVG で、数値を CSV で保存"));
    connect(save_, &QPushButton::clicked, this, &TAnalysisWindow::AskWhereToSave);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(runNote_, 1);
    bottom->addWidget(save_, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(figures);
    layout->addWidget(charts_, 1);
    layout->addLayout(bottom);
    ShowExact();
    ShowRun();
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
    run_.Start(seed);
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
    if (dirty_ || chartsDirty_) {
        RefreshNow();
    }
}

void TAnalysisWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        ReadNumberStyle();
        if (built_) {
            convergence_->SetNumberStyle(style_, locale());
            counts_->SetNumberStyle(style_, locale());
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
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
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
    const QRect ownerFrame = owner != nullptr && owner->isVisible() ? owner->frameGeometry() : QRect();
    const QRect placed = PlaceBeside(ownerFrame, PreferredSize + extra, minimum, available);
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
    SetText(*idealValue_, exact_->Ideal
                              ? Text(ProbabilityText(*exact_->Ideal, exact_->IdealSureness, style_))
                              : tr("なし (総数が0以下)"));
    const TCardValueCounts& counts = exact_->ValueCounts;
    SetText(*valueCounts_, tr("A %1/32768、B %2/32768、C %3/32768")
                               .arg(Text(CountText(counts.A, style_)), Text(CountText(counts.B, style_)),
                                    Text(CountText(counts.C, style_))));
}

QString TAnalysisWindow::SettingsText(const TTrialSettings& settings) const {
    return tr("総数 %1 枚、%2 回引いて A %3 枚、B %4 枚、C %5 枚以上")
        .arg(Text(IntText(settings.PoolSize)), Text(IntText(settings.DrawsPerTrial)),
             Text(IntText(settings.NeedA)), Text(IntText(settings.NeedB)), Text(IntText(settings.NeedC)));
}

void TAnalysisWindow::ShowRun() {
    if (!built_) {
        return;
    }
    const auto count = [this](std::int64_t value) { return Text(CountText(value, style_)); };
    QString note = running_ ? tr("実行中。") : tr("停止中。");
    if (run_.Empty()) {
        for (QLineEdit* field : {estimate_, interval_, standardErrors_}) {
            SetText(*field, Nothing);
        }
        note += tr("まだ試行がありません。");
    } else {
        SetText(*estimate_, tr("%1 (%2/%3)").arg(Text(ProbabilityText(run_.Ratio(), style_)),
                                                 count(run_.Hits()), count(run_.Trials())));
        const TInterval interval = WilsonInterval(run_.Hits(), run_.Trials(), WilsonConfidence);
        SetText(*interval_, tr("%1 〜 %2").arg(Text(ProbabilityText(interval.Low, style_)),
                                              Text(ProbabilityText(interval.High, style_))));
    }
    // The run's latest trial was made with other settings than the fields
    // hold now (edited after a stop, or before the next tick): the exact
    // value is not the one it converges to.
    const std::optional<TTrialSettings> ran = run_.LastSettings();
    const bool otherSettings = !run_.Empty() && ran && *ran != currentSettings_;
    // The figures from the exact value follow it: old ones for a frame, then busy.
    const bool exactShown = exact_ && !ShowsBusy();
    if (!run_.Empty() && exactShown && otherSettings) {
        SetText(*standardErrors_, tr("比べられません (実行の設定が今の欄と違います)"));
    } else if (!run_.Empty() && exactShown) {
        const std::optional<TDeviation> deviation =
            DeviationFromExact(run_.Ratio(), run_.Trials(), exact_->Probability, exact_->Sureness);
        QString text;
        switch (deviation->Kind) {
        case TDeviation::TKind::Measured:
            text = tr("標準誤差の %1 倍").arg(Text(FixedText(deviation->Errors, 2, style_, true)));
            break;
        case TDeviation::TKind::Beyond:
            text = deviation->Side < 0
                       ? tr("標準誤差の %1 倍より低い").arg(Text(FixedText(-MaxMeasuredErrors, 0, style_)))
                       : tr("標準誤差の %1 倍より高い").arg(Text(FixedText(MaxMeasuredErrors, 0, style_, true)));
            break;
        case TDeviation::TKind::Unresolved:
            text = tr("測れません (厳密値が 0 か 1 に近すぎます)");
            break;
        case TDeviation::TKind::Impossible:
            text = tr("厳密値では起こらない結果");
            break;
        }
        SetText(*standardErrors_, text);
    } else if (!run_.Empty()) {
        SetText(*standardErrors_, computing_ ? tr("計算中…") : Nothing);
    }
    if (exactShown) {
        const std::int64_t needed = TrialsForHalfWidth(exact_->Probability, TargetHalfWidth);
        const std::int64_t more = needed - run_.Trials();
        if (otherSettings) {
            SetText(*trialsNeeded_, tr("計 %1 回 (今の欄の設定で)").arg(count(needed)));
        } else {
            SetText(*trialsNeeded_, more > 0 ? tr("あと約 %1 回 (計 %2 回)").arg(count(more), count(needed))
                                            : tr("達しています (%1 回以上)").arg(count(needed)));
        }
    } else {
        SetText(*trialsNeeded_, computing_ ? tr("計算中…") : Nothing);
    }

    if (run_.MixedSettings()) {
        note += tr("途中で設定が変わり、この実行には異なる設定の試行が混ざっています"
                   " (変更 %1 回、最後は %2 回目の試行から。グラフの▲)。"
                   "厳密値は今の設定のものです。")
                    .arg(count(run_.ChangeCount()), count(run_.Changes().back().Trials));
    }
    if (otherSettings) {
        note += tr("この実行は今の欄と違う設定 (%1) で行われました。厳密値は今の欄の設定 (%2) のものです。")
                    .arg(SettingsText(*ran), SettingsText(currentSettings_));
    }
    SetText(*runNote_, note);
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
                                          Text(CountText(run_.Hits(), style_)),
                                          Text(CountText(run_.Trials(), style_)));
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
    const QRect whole(0, 0, charts_->width(), captionHeight + charts_->height());
    painter.setClipRect(whole);
    painter.fillRect(whole, palette().color(QPalette::Window));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(Padding, Padding, charts_->width() - 2 * Padding, captionHeight - 2 * Padding),
                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, caption);
    painter.translate(0, captionHeight);
    painter.setClipRect(charts_->rect());
    charts_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

QByteArray TAnalysisWindow::PngOfCharts() {
    const QString caption = CaptionText();
    const int captionHeight = CaptionHeight(caption);
    const qreal ratio = devicePixelRatioF();
    const QSize size(charts_->width(), captionHeight + charts_->height());
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&image);
        PaintCharts(painter, captionHeight, caption);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

QByteArray TAnalysisWindow::SvgOfCharts() {
    const QString caption = CaptionText();
    const int captionHeight = CaptionHeight(caption);
    const QSize size(charts_->width(), captionHeight + charts_->height());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(), size));
    generator.setTitle(windowTitle());
    generator.setDescription(caption);
    QPainter painter;
    if (!painter.begin(&generator)) {
        return {};
    }
    PaintCharts(painter, captionHeight, caption);
    if (!painter.end()) {
        return {};
    }
    return WithFallbackFonts(bytes);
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
        content = QByteArray::fromStdString(FiguresCsv(run_, exact_));
    } else if (suffix == QStringLiteral("png") || suffix == QStringLiteral("svg")) {
        BuildControls();
        RefreshNow();
        content = suffix == QStringLiteral("png") ? PngOfCharts() : SvgOfCharts();
        if (content.isEmpty()) {
            return fail(tr("画像を作れませんでした"));
        }
    } else {
        return fail(tr("名前の終わりは .png、.svg、.csv のどれかにしてください"));
    }
    return WriteWhole(path, content, error);
}

} // namespace corvanel
