// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit1.h"

#include "text/number_text.h"
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/copyable_text.h"
#include "ui/log_view.h"
#include "ui/number_field.h"
#include "ui/window_placement.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include <chrono>
#include <limits>
#include <utility>

namespace corvanel {

TForm1* Form1 = nullptr;

namespace {

constexpr std::int32_t PoolSizeFallback = 99;
constexpr std::int32_t DrawsFallback = 1;
constexpr std::int32_t NeedFallback = 0;

constexpr std::chrono::milliseconds TickInterval{10};

const QString FirstStartCaption = QStringLiteral("START!");
const QString StopCaption = QStringLiteral("Stop !");
const QString StartCaption = QStringLiteral("Start!");

QFont WindowFont() {
    QFont font;
    // The layout was made for the first face; IPAPGothic (Debian's
    // fonts-ipafont-gothic) gives nearly the same widths.
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

// A label sized to its text; only its top-left corner is fixed.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLineEdit* MakeField(QWidget* parent, const QString& name, const QString& text,
                     const QRect& geometry, const QString& accessibleName) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setGeometry(geometry);
    field->setAccessibleName(accessibleName);
    // Qt cuts entries at 32767 characters by default; these take any text.
    field->setMaxLength(std::numeric_limits<int>::max());
    // Input methods that heed hints type half-width digits, which the fields
    // read; full-width ones fall back.
    field->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin |
                               Qt::ImhNoPredictiveText);
    return field;
}

} // namespace

TForm1::TForm1(TRunTotals& totals, TDrawGenerator& generator, TSecondsClock clock, QWidget* parent)
    : TRunSource(parent), run_(totals, generator), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Corvanel"));
    setFont(WindowFont());
    move(192, 133);
    resize(529, 190);

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("総数"), 8, 8);
    Total = MakeField(this, QStringLiteral("Total"), QStringLiteral("99"),
                   {40, 8, 41, 20}, QStringLiteral("カードの総数"));
    Label6 = MakeLabel(this, QStringLiteral("Label6"), QStringLiteral("枚の地域で、"), 80, 8);
    Nums = MakeField(this, QStringLiteral("Nums"), QStringLiteral("250"),
                   {144, 8, 33, 20}, QStringLiteral("引く回数"));
    Label2 = MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("回引いたときAを"), 184, 8);
    CountA = MakeField(this, QStringLiteral("CountA"), QStringLiteral("2"),
                   {272, 8, 17, 20}, QStringLiteral("Aの最低枚数"));
    Label3 = MakeLabel(this, QStringLiteral("Label3"), QStringLiteral("枚、Bを"), 288, 8);
    CountB = MakeField(this, QStringLiteral("CountB"), QStringLiteral("2"),
                   {328, 8, 17, 20}, QStringLiteral("Bの最低枚数"));
    Label4 = MakeLabel(this, QStringLiteral("Label4"), QStringLiteral("枚、Cを"), 344, 8);
    CountC = MakeField(this, QStringLiteral("CountC"), QStringLiteral("0"),
                   {384, 8, 17, 20}, QStringLiteral("Cの最低枚数"));
    Label5 = MakeLabel(this, QStringLiteral("Label5"), QStringLiteral("枚以上引く割合は？"), 400, 8);

    Memo1 = new TLogEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 32, 505, 113);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setTabChangesFocus(true);
    // Also turns off the undo history, which would otherwise grow with every line.
    SetLogCapacity(*Memo1, LogCapacity);
    Memo1->setAccessibleName(QStringLiteral("試行の記録"));
    UseLogMenu(*Memo1);

    // Fixed box: a summary longer than it is cut off at the right.
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setTextFormat(Qt::PlainText);
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label7->setGeometry(8, 152, 417, 12);
    MakeSummaryCopyable(*Label7);

    Button1 = new QPushButton(FirstStartCaption, this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(440, 152, 75, 25);
    Button1->setAccessibleDescription(QStringLiteral("シミュレーションの開始と停止"));
    // Return and Enter press the button when it has focus, as Space does.
    Button1->setAutoDefault(true);

    // Labels lie beneath the fields they touch.
    for (QLabel* label : {Label1, Label6, Label2, Label3, Label4, Label5, Label7}) {
        label->lower();
    }

    setTabOrder(Total, CountA);
    setTabOrder(CountA, CountB);
    setTabOrder(CountB, CountC);
    setTabOrder(CountC, Button1);
    setTabOrder(Button1, Memo1);
    setTabOrder(Memo1, Nums);

    totalNumber_ = ReadAsNumber(*Total, PoolSizeFallback);
    numsNumber_ = ReadAsNumber(*Nums, DrawsFallback);
    countANumber_ = ReadAsNumber(*CountA, NeedFallback);
    countBNumber_ = ReadAsNumber(*CountB, NeedFallback);
    countCNumber_ = ReadAsNumber(*CountC, NeedFallback);

    Timer1 = new TRunTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->SetInterval(TickInterval);
    Timer1->SetOnTimer([this] { RunShowingErrors([this] { Timer1Timer(); }); });

    connect(Button1, &QPushButton::clicked, this,
            [this] { RunShowingErrors([this] { Button1Click(); }); });

    auto* analysisAction = new QAction(QStringLiteral("分析…"), this);
    analysisAction->setObjectName(QStringLiteral("AnalysisAction"));
    analysisAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    analysisAction->setShortcutContext(Qt::WindowShortcut);
    connect(analysisAction, &QAction::triggered, this,
            [this] { RunShowingErrors([this] { ShowAnalysis(); }); });
    addAction(analysisAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Nothing in the fixed layout can point to it: the log's and the
    // summary's tooltips, and what screen readers say of them, do.
    const QString findAnalysis =
        tr("右クリックのメニューの「%1」(%2) で、厳密な確率とグラフの分析ウィンドウが開きます。")
            .arg(analysisAction->text(), analysisAction->shortcut().toString(QKeySequence::NativeText));
    Memo1->setToolTip(findAnalysis);
    Memo1->setAccessibleDescription(tr("試行ごとの結果。") + findAnalysis);
    Label7->setToolTip(findAnalysis);
    Label7->setAccessibleDescription(tr("集計: 総カウント、当たりの数と割合。") + findAnalysis);
    // Made now, hidden, so that it has followed the whole run when it opens.
    analysis_ = new TAnalysisWindow(*this);

    ReadDecimalSeparator();
}

void TForm1::Button1Click() {
    if (Timer1->Enabled()) {
        StopRun();
        return;
    }
    const std::uint32_t seed = clock_();
    run_.Start(seed);
    emit RunStarted(seed, CurrentSettings());
    Timer1->SetEnabled(true); // may throw; the caption then stays as it was
    Button1->setText(StopCaption);
}

void TForm1::Timer1Timer() {
    const TTrialSettings settings = CurrentSettings();
    const std::optional<TTickOutput> output = run_.Tick(settings);
    if (!output) {
        // The trial count cannot go higher: the run ends as if stopped.
        StopRun();
        return;
    }
    AppendLogLine(*Memo1, QString::fromStdString(output->Line));
    ShowSummary(*Label7, QString::fromStdString(output->Summary));
    emit TickShown(*output, settings);
}

// One analysis window, owned by this one; closing it only hides it, and
// asking for it again brings it back from the task bar too.
void TForm1::ShowAnalysis() {
    if (analysis_->isMinimized()) {
        analysis_->setWindowState(analysis_->windowState() & ~Qt::WindowMinimized);
    }
    analysis_->show();
    analysis_->raise();
    analysis_->activateWindow();
}

TTrialSettings TForm1::CurrentSettings() const {
    TTrialSettings settings{};
    settings.PoolSize = totalNumber_->Value();
    settings.DrawsPerTrial = numsNumber_->Value();
    settings.NeedA = countANumber_->Value();
    settings.NeedB = countBNumber_->Value();
    settings.NeedC = countCNumber_->Value();
    return settings;
}

bool TForm1::Running() const {
    return Timer1->Enabled();
}

TNumberField* TForm1::ReadAsNumber(QLineEdit& field, std::int32_t fallback) {
    auto* number = new TNumberField(field, fallback);
    connect(number, &TNumberField::ValueMayHaveChanged, this, &TForm1::SettingsEdited);
    return number;
}

void TForm1::StopRun() {
    Timer1->SetEnabled(false);
    Button1->setText(StartCaption);
    emit RunStopped();
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        ReadDecimalSeparator();
    }
    QWidget::changeEvent(event);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once, when first shown: at a high scale factor or on a small screen the
    // layout's position may put part of the window off screen.
    if (!placedOnScreen_) {
        placedOnScreen_ = true;
        KeepOnScreen(*this);
    }
}

void TForm1::ReadDecimalSeparator() {
    const QString separator = locale().decimalPoint();
    run_.SetDecimalSeparator(separator.isEmpty() ? std::string(".") : separator.toStdString());
}

} // namespace corvanel
