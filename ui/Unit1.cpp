// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/Unit1.h"

#include "run/cycle_table_policy.h"
#include "text/number_text.h"
#include "ui/analysis_window.h"
#include "ui/application.h"
#include "ui/copyable_text.h"
#include "ui/language.h"
#include "ui/log_view.h"
#include "ui/number_field.h"
#include "ui/window_placement.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

namespace corvanel {

TForm1* Form1 = nullptr;

namespace {

constexpr std::int32_t PoolSizeFallback = 99;
constexpr std::int32_t DrawsFallback = 1;
constexpr std::int32_t NeedFallback = 0;

constexpr std::chrono::milliseconds TickInterval{10};

// The layout's places: the Japanese sentence's fields and the controls below
// it. In English the log, the summary and the button keep these sizes or widen.
constexpr QRect TotalPlace{40, 8, 41, 20};
constexpr QRect NumsPlace{144, 8, 33, 20};
constexpr QRect CountAPlace{272, 8, 17, 20};
constexpr QRect CountBPlace{328, 8, 17, 20};
constexpr QRect CountCPlace{384, 8, 17, 20};
constexpr QRect Memo1Place{8, 32, 505, 113};
constexpr QRect Label7Place{8, 152, 417, 12};
constexpr QRect Button1Place{440, 152, 75, 25};
constexpr QSize LayoutSize{529, 190};

// Room between a label and a field in the English sentence.
constexpr int SentenceGap = 4;

QFont WindowFont() {
    QFont font;
    // The layout was made for the first face; IPAPGothic (Debian's
    // fonts-ipafont-gothic) gives nearly the same widths.
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

// A label sized to its text. Its text and place come with the language
// (RetranslateUi, PlaceSentence).
QLabel* MakeLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* MakeField(QWidget* parent, const QString& name, const QString& text, const QRect& geometry) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setGeometry(geometry);
    // Qt cuts entries at 32767 characters by default; these take any text.
    field->setMaxLength(std::numeric_limits<int>::max());
    // Input methods that heed hints type half-width digits, which the fields
    // read; full-width ones fall back.
    field->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    return field;
}

} // namespace

TForm1::TForm1(TRunTotals& totals, TDrawGenerator& generator, TSecondsClock clock, QWidget* parent)
    : TRunSource(parent),
      totals_(totals),
      generator_(generator),
      run_(totals, generator),
      clock_(std::move(clock)),
      makeTick_([](TRunLoop& loop, const TTrialSettings& settings) { return loop.Tick(settings); }) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Corvanel"));
    setFont(WindowFont());
    move(192, 133);
    resize(LayoutSize);

    Label1 = MakeLabel(this, QStringLiteral("Label1"));
    Total = MakeField(this, QStringLiteral("Total"), QStringLiteral("99"), TotalPlace);
    Label6 = MakeLabel(this, QStringLiteral("Label6"));
    Nums = MakeField(this, QStringLiteral("Nums"), QStringLiteral("250"), NumsPlace);
    Label2 = MakeLabel(this, QStringLiteral("Label2"));
    CountA = MakeField(this, QStringLiteral("CountA"), QStringLiteral("2"), CountAPlace);
    Label3 = MakeLabel(this, QStringLiteral("Label3"));
    CountB = MakeField(this, QStringLiteral("CountB"), QStringLiteral("2"), CountBPlace);
    Label4 = MakeLabel(this, QStringLiteral("Label4"));
    CountC = MakeField(this, QStringLiteral("CountC"), QStringLiteral("0"), CountCPlace);
    Label5 = MakeLabel(this, QStringLiteral("Label5"));

    Memo1 = new TLogEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(Memo1Place);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setTabChangesFocus(true);
    // Also turns off the undo history, which would otherwise grow with every line.
    SetLogCapacity(*Memo1, LogCapacity);
    UseLogMenu(*Memo1);

    // Fixed box: a summary longer than it is cut off at the right.
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setTextFormat(Qt::PlainText);
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label7->setGeometry(Label7Place);
    MakeSummaryCopyable(*Label7);

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(Button1Place);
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
    Timer1->SetOnTimer([this] {
        try {
            Timer1Timer();
        } catch (const std::exception& error) {
            // One box at a time: no tick falls due while it is open.
            Timer1->Pause();
            TApplication::ShowException(error);
            Timer1->Resume();
        }
    });
    connect(&tickWatcher_, &QFutureWatcherBase::finished, this,
            [this] { RunShowingErrors([this] { TickMadeOffThread(); }); });

    connect(Button1, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { Button1Click(); }); });

    analysisAction_ = new QAction(this);
    analysisAction_->setObjectName(QStringLiteral("AnalysisAction"));
    analysisAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    analysisAction_->setShortcutContext(Qt::WindowShortcut);
    connect(analysisAction_, &QAction::triggered, this, [this] { RunShowingErrors([this] { ShowAnalysis(); }); });
    addAction(analysisAction_);

    // Each language by its own name, so that a reader of either finds it.
    languageMenu_ = std::make_unique<QMenu>();
    languageMenu_->setObjectName(QStringLiteral("LanguageMenu"));
    languageMenu_->menuAction()->setObjectName(QStringLiteral("LanguageAction"));
    // In both languages at once, whichever shows: a reader of either finds it.
    languageMenu_->setTitle(QStringLiteral("表示言語 / Language"));
    auto* languages = new QActionGroup(languageMenu_.get());
    const auto addLanguage = [&](const QString& name, const QString& objectName, TLanguage language) {
        QAction* action = languageMenu_->addAction(name);
        action->setObjectName(objectName);
        action->setCheckable(true);
        languages->addAction(action);
        connect(action, &QAction::triggered, this,
                [language] { RunShowingErrors([language] { ChooseLanguage(language); }); });
        return action;
    };
    japaneseAction_ = addLanguage(QStringLiteral("日本語"), QStringLiteral("LanguageJapanese"), TLanguage::Japanese);
    englishAction_ = addLanguage(QStringLiteral("English"), QStringLiteral("LanguageEnglish"), TLanguage::English);
    addAction(languageMenu_->menuAction());
    setContextMenuPolicy(Qt::ActionsContextMenu);

    RetranslateUi();
    // Made now, hidden, so that it has followed the whole run when it opens.
    analysis_ = new TAnalysisWindow(*this);

    ReadDecimalSeparator();
}

TForm1::~TForm1() = default;

void TForm1::RetranslateUi() {
    //: The question is one sentence with the five fields set into it: pool size,
    //: draws, least A, least B, least C. Part 1 of 6, before the pool size.
    Label1->setText(tr("総数"));
    //: Part 2, after the pool size.
    Label6->setText(tr("枚の地域で、"));
    //: Part 3, after the number of draws, before the least number of A.
    Label2->setText(tr("回引いたときAを"));
    //: Part 4, between the least numbers of A and B.
    Label3->setText(tr("枚、Bを"));
    //: Part 5, between the least numbers of B and C.
    Label4->setText(tr("枚、Cを"));
    //: Part 6, after the least number of C: the end of the question.
    Label5->setText(tr("枚以上引く割合は？"));
    Total->setAccessibleName(tr("カードの総数"));
    Nums->setAccessibleName(tr("引く回数"));
    CountA->setAccessibleName(tr("Aの最低枚数"));
    CountB->setAccessibleName(tr("Bの最低枚数"));
    CountC->setAccessibleName(tr("Cの最低枚数"));
    Memo1->setAccessibleName(tr("試行の記録"));
    Button1->setAccessibleDescription(tr("シミュレーションの開始と停止"));
    ShowCaption(caption_);
    analysisAction_->setText(tr("分析…"));
    // Nothing in the fixed layout can point to it: the log's and the
    // summary's tooltips, and what screen readers say of them, do.
    const QString findAnalysis =
        tr("右クリックのメニューの「%1」(%2) で、厳密な確率とグラフの分析ウィンドウが開きます。")
            .arg(analysisAction_->text(), analysisAction_->shortcut().toString(QKeySequence::NativeText));
    Memo1->setToolTip(findAnalysis);
    Memo1->setAccessibleDescription(tr("試行ごとの結果。") + findAnalysis);
    Label7->setToolTip(findAnalysis);
    Label7->setAccessibleDescription(tr("集計: 総カウント、当たりの数と割合。") + findAnalysis);
    const TLanguage language = CurrentLanguage();
    japaneseAction_->setChecked(language == TLanguage::Japanese);
    englishAction_->setChecked(language == TLanguage::English);
    PlaceSentence();
}

void TForm1::ShowCaption(TCaption caption) {
    caption_ = caption;
    switch (caption) {
    case TCaption::FirstStart: Button1->setText(tr("START!")); break;
    case TCaption::Stop: Button1->setText(tr("Stop !")); break;
    case TCaption::Start: Button1->setText(tr("Start!")); break;
    }
}

// Japanese: the layout's fixed places. English: the labels sized to their
// text and each field right after the text before it, on one line; the log,
// the summary and the button widen with it where the line is longer.
void TForm1::PlaceSentence() {
    QLabel* const labels[] = {Label1, Label6, Label2, Label3, Label4, Label5};
    for (QLabel* label : labels) {
        label->adjustSize();
    }
    if (CurrentLanguage() == TLanguage::Japanese) {
        const int lefts[] = {8, 80, 184, 288, 344, 400};
        for (std::size_t i = 0; i < std::size(labels); ++i) {
            labels[i]->move(lefts[i], 8);
        }
        Total->setGeometry(TotalPlace);
        Nums->setGeometry(NumsPlace);
        CountA->setGeometry(CountAPlace);
        CountB->setGeometry(CountBPlace);
        CountC->setGeometry(CountCPlace);
        Memo1->setGeometry(Memo1Place);
        Label7->setGeometry(Label7Place);
        Button1->setGeometry(Button1Place);
        if (widenedTo_.isValid() && size() == widenedTo_) {
            resize(widenedFrom_);
        }
        widenedFrom_ = widenedTo_ = QSize();
        return;
    }
    QWidget* const sentence[] = {Label1, Total, Label6, Nums, Label2, CountA, Label3, CountB, Label4, CountC, Label5};
    int left = Memo1Place.left();
    for (QWidget* part : sentence) {
        // Labels sit level with the fields' text.
        const bool label = qobject_cast<QLabel*>(part) != nullptr;
        part->move(left, TotalPlace.top() + (label ? (TotalPlace.height() - part->height()) / 2 : 0));
        left = part->x() + part->width() + SentenceGap;
    }
    const int right = left - SentenceGap;
    const int logWidth = std::max(Memo1Place.width(), right - Memo1Place.left());
    const int widening = logWidth - Memo1Place.width();
    Memo1->setGeometry(Memo1Place.adjusted(0, 0, widening, 0));
    // Tall enough for its font: only the Japanese layout cuts it to 12 pixels.
    QRect summary = Label7Place.adjusted(0, 0, widening, 0);
    summary.setHeight(std::max(summary.height(), Label7->fontMetrics().height()));
    Label7->setGeometry(summary);
    Button1->setGeometry(Button1Place.translated(widening, 0));
    const int width = LayoutSize.width() + widening;
    if (this->width() < width) {
        if (!widenedTo_.isValid()) {
            widenedFrom_ = size();
        }
        resize(width, height());
        widenedTo_ = size();
    }
}

void TForm1::Button1Click() {
    if (Timer1->Enabled()) {
        StopRun();
        return;
    }
    const std::uint32_t seed = clock_();
    ++runNumber_;
    run_.Start(seed);
    // The run's lines keep the language it starts in.
    run_.SetLanguage(CurrentLanguage());
    emit RunStarted(seed, CurrentSettings());
    Timer1->SetEnabled(true); // may throw; the caption then stays as it was
    ShowCaption(TCaption::Stop);
}

void TForm1::Timer1Timer() {
    // One trial at a time, and no backlog: a tick that falls due while a long
    // trial is being made is skipped, as the timer skips ticks missed while busy.
    if (TickInFlight()) {
        return;
    }
    const TTrialSettings settings = CurrentSettings();
    if (WantsBackgroundTable(settings)) {
        StartTickOffThread(settings);
        return;
    }
    ShowTick(makeTick_(run_, settings), settings);
}

void TForm1::SetTickMaker(TTickMaker make) {
    makeTick_ = std::move(make);
}

bool TForm1::TickInFlight() const {
    return tickInFlight_;
}

// A long trial takes seconds while its pool's cycle table is built. It is made
// on copies of the run's totals and generator, which come back with it, so
// the run's lines stay those of the same trials made in turn; meanwhile the
// window goes on answering.
void TForm1::StartTickOffThread(const TTrialSettings& settings) {
    const auto job = [make = makeTick_, settings, totals = totals_, generator = generator_, language = run_.Language(),
                      separator = run_.DecimalSeparator(), run = runNumber_]() mutable {
        TMadeTick made;
        made.Settings = settings;
        made.Run = run;
        try {
            TRunLoop loop(totals, generator);
            loop.SetLanguage(language);
            loop.SetDecimalSeparator(separator);
            made.Output = make(loop, settings);
        } catch (const std::exception& error) {
            made.Error = error.what();
        }
        made.Totals = totals;
        made.Generator = generator;
        return made;
    };
    tickInFlight_ = true;
    tickWatcher_.setFuture(QtConcurrent::run(job));
}

void TForm1::TickMadeOffThread() {
    const TMadeTick made = tickWatcher_.result();
    tickInFlight_ = false;
    if (made.Run != runNumber_) {
        return; // a new run started meanwhile and reseeded the generator
    }
    if (!made.Error.empty()) {
        throw std::runtime_error(made.Error);
    }
    totals_ = made.Totals;
    generator_ = made.Generator;
    ShowTick(made.Output, made.Settings);
}

// A trial stopped by the button while it was being made is still shown: it
// is counted in the run.
void TForm1::ShowTick(const std::optional<TTickOutput>& output, const TTrialSettings& settings) {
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
    ShowCaption(TCaption::Start);
    emit RunStopped();
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        ReadDecimalSeparator();
    } else if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
        // The sentence may have widened this window over the analysis window.
        if (analysis_ != nullptr && analysis_->isVisible()) {
            analysis_->PlaceBesideOwner();
        }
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
