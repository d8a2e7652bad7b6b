// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/plan_view.h"

#include "run/run_loop.h"
#include "stats/exact_probability.h"
#include "stats/interval.h"
#include "stats/model_planner.h"
#include "stats/model_probability.h"
#include "ui/figure_field.h"
#include "ui/language.h"
#include "ui/tab_layout.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <charconv>
#include <limits>
#include <thread>

namespace corvanel {

namespace {

// Longer than this and a calculation shows "計算中…": about one frame.
constexpr int BusyAfterMs = 16;

// Stands for "nothing to calculate", when an input cannot be used or no check has been made. A
// calculation on its way and one that failed have texts of their own.
const QString Nothing = QStringLiteral("—");

// The plan does not depend on the draw count.
bool SamePlan(const TTrialSettings& a, const TTrialSettings& b) {
    // DrawsPerTrial is the field left out. The jobs and IsCurrent compare asks through this, so a
    // change of DrawsPerTrial alone leaves a shown result current.
    return a.PoolSize == b.PoolSize && a.NeedA == b.NeedA && a.NeedB == b.NeedB && a.NeedC == b.NeedC;
}

constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

// A percentage as people type it: "90", "99.5", "90 %", full-width digits.
std::optional<double> ParsePercent(const QString& typed, const QLocale& locale) {
    // NFKC folds full-width digits and the full-width percent sign to ASCII, so one '%' test
    // covers both. The second trim drops the space in "90 %".
    QString text = typed.normalized(QString::NormalizationForm_KC).trimmed();
    if (text.endsWith(QLatin1Char('%'))) {
        text.chop(1);
        text = text.trimmed();
    }
    bool ok = false;
    // The point form is tried first, so "99.5" reads the same in each language. The user's locale
    // is only the fallback.
    double percent = QLocale::c().toDouble(text, &ok);
    if (!ok) {
        percent = locale.toDouble(text, &ok); // "99,5" where the comma is the point
    }
    // The comparisons are negated so that a NaN, which fails every comparison, is refused too. 0
    // is refused and 100 accepted: "90" gives 0.9 and "100" gives 1.
    if (!ok || !(percent > 0) || !(percent <= 100)) {
        return std::nullopt;
    }
    return percent / 100;
}

// The needed cards that never come up: "A、B".
QString NeverDrawnCards(const TDrawPlan& plan) {
    // An empty NeverDrawn gives an empty string, and NeverText relies on that to choose its
    // wording.
    QStringList cards;
    for (const TCard card : plan.NeverDrawn) {
        cards.append(card == TCard::A       ? QStringLiteral("A")
                         : card == TCard::B ? QStringLiteral("B")
                                            : QStringLiteral("C"));
    }
    //: Between the letters of cards that never come up: "A、B".
    return cards.join(TPlanView::tr("、"));
}

// A chance as corvanel-cli reads it back exactly: a fraction, "0.0075".
std::string FractionText(const TChance& chance) {
    // Integer arithmetic throughout, so no digit is lost to a double. 7,500,000 billionths give a
    // whole part of "0" and a rest of 7500000.
    std::string text = std::to_string(chance.Billionths / ChanceDenominator);
    std::uint32_t rest = chance.Billionths % ChanceDenominator;
    if (rest != 0) {
        std::string digits = std::to_string(rest);
        // The rest has lost its leading zeros and needs them back: "7500000" is 7 digits, so two
        // zeros make "007500000". Dropping the zeros at the end leaves "0075", hence "0.0075". The
        // rest is not 0 here, so a digit other than '0' is always found.
        digits.insert(0, 9 - digits.size(), '0');
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

// The check's trials, as corvanel-cli makes them for the same seed.
TSimulationCheck RunCheck(TSimulationCheck check, const std::atomic<bool>& stop, const std::atomic<bool>& dropped) {
    // Runs on a worker thread with totals, a generator and a loop of its own. All it shares with
    // the view are the two flags, so it must not touch the view or its widgets.
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(check.Seed);
    TBatchOptions options;
    options.Trials = check.Trials;
    // hardware_concurrency() may return 0 when the count is unknown, and the batch still needs a
    // thread.
    options.Threads = std::max(1U, std::thread::hardware_concurrency());
    options.Stop = &stop;
    try {
        loop.RunBatch(check.Settings, check.Model, options);
    } catch (const std::exception&) {
        totals = {}; // a model the run refuses: nothing to show
    }
    try {
        // Stop alone does not skip this: a check stopped by hand is still shown beside its exact
        // chance. Only a dropped check, whose result nobody will read, saves the work.
        if (!dropped.load()) {
            check.Exact = HitProbability(check.Settings, check.Model);
        }
    } catch (const std::exception&) {
        // The trials stand without the exact chance; ShowCheck and CsvRows then leave it out.
        check.Exact.reset();
    }
    // The trials made replace the trials asked for. If 100,000 were asked for and the run stopped
    // at 40,000, Trials becomes 40,000, and the share, the interval and the command all speak of
    // those 40,000.
    check.Trials = totals.TrialCount;
    check.Hits = totals.HitCount;
    return check;
}

} // namespace

// Built from the check alone, not from the inputs as they stand now, so the command matches the
// result beside it. A pool adds neither rates nor copies, since --total and the counts describe
// it.
std::string SimulationCommand(const TSimulationCheck& check) {
    const TTrialSettings& settings = check.Settings;
    const TDrawModel& model = check.Model;
    std::string command = "corvanel-cli --total " + std::to_string(settings.PoolSize) + " --nums " +
        std::to_string(settings.DrawsPerTrial) + " --count-a " + std::to_string(settings.NeedA) + " --count-b " +
        std::to_string(settings.NeedB) + " --count-c " + std::to_string(settings.NeedC);
    const char* const cards[] = {"a", "b", "c"};
    if (model.Kind == TDrawModelKind::Chances) {
        for (std::size_t card = 0; card < 3; ++card) {
            command += std::string(" --rate-") + cards[card] + " " + FractionText(model.Chances[card]);
        }
    }
    // An exchange is written for the pool and for chances, but not for a deck, whatever the
    // model's Exchange holds. CsvRows makes the same distinction.
    if (model.Kind == TDrawModelKind::Deck) {
        command += " --deck";
        for (std::size_t card = 0; card < 3; ++card) {
            command += std::string(" --copies-") + cards[card] + " " + std::to_string(model.Copies[card]);
        }
    } else if (model.Exchange.Every > 0) {
        command += " --exchange " + std::to_string(model.Exchange.Every) + " --exchange-progress " +
            std::to_string(model.Exchange.Progress);
    }
    command += " --seed " + std::to_string(check.Seed) + " --trials " + std::to_string(check.Trials) + " --json";
    return command;
}

// Each job gets a calculation, a test for equal asks and a handler for the result. The
// calculations work only on the ask they are given; just the handlers capture the view. Every
// handler first checks that its ask still fits the inputs.
TPlanView::TPlanView(QWidget* parent)
    : QWidget(parent),
      planJob_(
          [](const TPlanAsk& ask, std::stop_token) { return ComputeDrawPlan(ask.Settings, ask.Model); },
          [](const TPlanAsk& a, const TPlanAsk& b) { return SamePlan(a.Settings, b.Settings) && a.Model == b.Model; },
          [this](const TPlanAsk& ask, const std::optional<TDrawPlan>& plan) { PlanDone(ask, plan); }),
      targetJob_([](const TTargetAsk& ask,
                    std::stop_token) { return FewestDrawsFor(ask.Plan.Settings, ask.Plan.Model, ask.Target); },
                 [](const TTargetAsk& a, const TTargetAsk& b) {
    return SamePlan(a.Plan.Settings, b.Plan.Settings) && a.Plan.Model == b.Plan.Model && a.Target == b.Target;
      },
                 [this](const TTargetAsk& ask, const std::optional<std::optional<std::int32_t>>& draws) {
    // Two levels of optional mean two different things. An empty outer one is a calculation that
    // failed; an empty inner one is an answer, that no draw count reaches the target. TargetDone
    // takes them apart as `failed` and `draws`.
    TargetDone(ask, draws ? *draws : std::nullopt, !draws.has_value());
      }),
extrasJob_(
    [](const TExtrasAsk& ask, std::stop_token) {
    // HitProbability reads the draw count from the settings, so each question needs a copy with
    // its own DrawsPerTrial.
    const auto at = [&ask](std::int32_t draws) {
        TTrialSettings settings = ask.Plan.Settings;
        settings.DrawsPerTrial = draws;
        return HitProbability(settings, ask.Plan.Model);
    };
    TPlanExtras extras;
    if (ask.BudgetDraws) {
        extras.BudgetChance = at(*ask.BudgetDraws);
    }
    if (ask.MyDraws) {
        // The chance of being done one draw earlier. For 30 draws, MyBefore is the chance at 29
        // and MyAt the chance at 30; the difference is those who finish on draw 30 itself. At 0
        // draws there is no earlier count, so it is 0.
        extras.MyBefore = *ask.MyDraws > 0 ? at(*ask.MyDraws - 1) : 0.0;
        extras.MyAt = at(*ask.MyDraws);
    }
    return extras;
    },
    [](const TExtrasAsk& a, const TExtrasAsk& b) {
    return SamePlan(a.Plan.Settings, b.Plan.Settings) && a.Plan.Model == b.Plan.Model &&
        a.BudgetDraws == b.BudgetDraws && a.MyDraws == b.MyDraws;
},
    [this](const TExtrasAsk& ask, const std::optional<TPlanExtras>& extras) { ExtrasDone(ask, extras); }) {
    setObjectName(QStringLiteral("PlanView"));
    busyTimer_ = new QTimer(this);
    busyTimer_->setSingleShot(true);
    busyTimer_->setInterval(BusyAfterMs);
    // A single-shot timer is no longer active when it fires. The Show functions see that and write
    // "計算中…" over whatever has not been answered yet; before that they leave the old text
    // standing, so a quick answer replaces it without a flicker.
    connect(busyTimer_, &QTimer::timeout, this, [this] {
        ShowPlan();
        ShowTarget();
        ShowExtras();
    });

    inputs_ = new TPlanInputs;
    connect(inputs_, &TPlanInputs::Edited, this, &TPlanView::InputsEdited);

    auto* figures = new TFigureGrid;
    draws50_ = figures->AddFigure(QStringLiteral("Draws50"));
    draws90_ = figures->AddFigure(QStringLiteral("Draws90"));
    draws99_ = figures->AddFigure(QStringLiteral("Draws99"));
    expected_ = figures->AddFigure(QStringLiteral("ExpectedDraws"));

    targetLabel_ = new QLabel;
    targetInput_ = new QLineEdit(QStringLiteral("90"));
    targetInput_->setObjectName(QStringLiteral("TargetPercent"));
    targetInput_->setMaximumWidth(120);
    targetLabel_->setBuddy(targetInput_);
    figures->AddPair(targetLabel_, targetInput_, Qt::AlignLeft);
    targetDraws_ = figures->AddFigure(QStringLiteral("TargetDraws"));
    budgetDraws_ = figures->AddFigure(QStringLiteral("BudgetDraws"));
    budgetChance_ = figures->AddFigure(QStringLiteral("BudgetChance"));
    targetCost_ = figures->AddFigure(QStringLiteral("TargetCost"));
    averageCost_ = figures->AddFigure(QStringLiteral("AverageCost"));
    connect(targetInput_, &QLineEdit::textChanged, this, &TPlanView::TargetEdited);

    checkButton_ = new QPushButton;
    checkButton_->setObjectName(QStringLiteral("CheckBySimulation"));
    connect(checkButton_, &QPushButton::clicked, this, &TPlanView::CheckPressed);
    figures->AddPair(nullptr, checkButton_, Qt::AlignLeft);
    simulatedShare_ = figures->AddFigure(QStringLiteral("SimulatedShare"));
    checkCommand_ = new QLabel;
    checkCommand_->setObjectName(QStringLiteral("SimulationCommand"));
    checkCommand_->setWordWrap(true);
    checkCommand_->setTextFormat(Qt::PlainText);
    checkCommand_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figures->AddWide(checkCommand_);
    // The watcher delivers this on the view's own thread, so CheckDone may touch the widgets. The
    // generation travels with the result and tells it whether the check is still wanted.
    connect(&checkWatcher_, &QFutureWatcherBase::finished, this, [this] {
        const auto [generation, check] = checkWatcher_.result();
        CheckDone(generation, check);
    });

    myShare_ = new QLabel;
    myShare_->setObjectName(QStringLiteral("MyDrawsShare"));
    myShare_->setWordWrap(true);
    myShare_->setTextFormat(Qt::PlainText);
    myShare_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    note_ = new QLabel;
    note_->setObjectName(QStringLiteral("PlanNote"));
    note_->setWordWrap(true);
    note_->setTextFormat(Qt::PlainText);
    chart_ = new TPlanChart;
    chart_->setObjectName(QStringLiteral("PlanChart"));
    // Room for the title, the axes, the levels and the legend, in lines of
    // text; the tab scrolls rather than squash it.
    chart_->setMinimumHeight(16 * fontMetrics().height());

    // At a large scale on a small screen the inputs and figures leave the
    // chart too little room: the tab scrolls instead of squashing it.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    QScrollArea* scroll = NewTabScroll(content, QStringLiteral("PlanScroll"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    layout->addWidget(inputs_);
    layout->addWidget(figures);
    layout->addWidget(myShare_);
    layout->addWidget(note_);
    layout->addWidget(chart_, 1);
    // Comes after every widget is made: Edited is already connected, and InputsEdited goes on to
    // use the chart, the note and all the figures.
    inputs_->Restore();
    RetranslateUi();
}

void TPlanView::RetranslateUi() {
    SetFigureCaption(*draws50_, tr("50% に必要な回数"));
    SetFigureCaption(*draws90_, tr("90% に必要な回数"));
    SetFigureCaption(*draws99_, tr("99% に必要な回数"));
    SetFigureCaption(*expected_, tr("揃うまでの平均の回数"));
    static_cast<TFigureField*>(expected_)->SetExplanation(tr("回数の制限なく引き続けたときの、揃うまでの平均の回数"));
    targetLabel_->setText(tr("目標の確率 (%)"));
    targetInput_->setAccessibleName(tr("目標の確率 (%)"));
    targetInput_->setToolTip(tr("0 より大きく 100 以下の百分率。その確率に届く最少の回数を右に示します"));
    SetFigureCaption(*targetDraws_, tr("目標に必要な回数"));
    SetFigureCaption(*budgetDraws_, tr("予算で引ける回数"));
    SetFigureCaption(*budgetChance_, tr("予算内で揃う確率"));
    SetFigureCaption(*targetCost_, tr("目標に必要な費用"));
    SetFigureCaption(*averageCost_, tr("揃うまでの平均の費用"));
    myShare_->setAccessibleName(tr("自分の回数の位置"));
    SetFigureCaption(*simulatedShare_, tr("シミュレーションの推定値"));
    checkCommand_->setAccessibleName(tr("同じ試行をするコマンド"));
    // The figures hold translated words too ("%1 回", "計算中…"), so they are written again from the
    // stored results; nothing is recalculated. ShowTarget also renews the check button through
    // ShowCheck.
    ShowPlan();
    ShowTarget();
    ShowExtras();
}

TPlanView::~TPlanView() {
    if (checkStop_) {
        // The worker is told to stop but not waited for; it holds its own share of the flags.
        // Dropped is set first: in the other order the worker could leave its batch on Stop, still
        // find Dropped false and start an exact calculation nobody reads.
        checkStop_->Dropped.store(true);
        checkStop_->Stop.store(true);
    }
}

void TPlanView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
    }
    QWidget::changeEvent(event);
}

QString TPlanView::Count(std::int64_t value) const {
    return QString::fromStdString(CountText(value, style_));
}

// `decimals` places, the whole part grouped like the counts: "5,549.9".
QString TPlanView::Fixed(double value, int decimals) const {
    // Printed first with a plain point and no grouping, so that it can be cut at the point. 1234.5
    // to one place gives "1234.5"; "1234" is grouped as a count, and "5" follows the style's own
    // separator. Without a point the whole text is the number.
    const std::string plain = FixedText(value, decimals, TNumberStyle{".", ""});
    const std::size_t point = plain.find('.');
    const std::string whole = plain.substr(0, point);
    std::int64_t number = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), number);
    std::string text = CountText(number, style_);
    if (point != std::string::npos) {
        text += style_.DecimalSeparator + plain.substr(point + 1);
    }
    return QString::fromStdString(text);
}

// Money as typed: cents only where there are any.
QString TPlanView::Money(double value) const {
    // Rounded to cents before the test, so that a stray fraction of a cent does not bring
    // decimals. 12.5 is 1250 cents with 50 over, and gets two places; 12.999 rounds to 1300 with
    // none over, and gets none.
    const double cents = std::round(value * 100);
    return Fixed(value, std::fmod(cents, 100) == 0 ? 0 : 2);
}

void TPlanView::SetNumberStyle(const TNumberStyle& style) {
    style_ = style;
    chart_->SetNumberStyle(style);
    ShowPlan();
    ShowTarget();
    ShowExtras();
}

// Each calculation runs with its own copy of the calculator: it may outlive
// this view.
void TPlanView::SetCalculator(TPlanCalculator calculate) {
    // The given calculator takes only settings, so it can answer only for the plain pool. Any
    // other model goes to ComputeDrawPlan with the model.
    planJob_.SetCalculate([calculate = std::move(calculate)](const TPlanAsk& ask, std::stop_token) {
        return IsPlainPool(ask.Model) ? calculate(ask.Settings) : ComputeDrawPlan(ask.Settings, ask.Model);
    });
}

// Covers the three calculations but not a running simulation, which ends with a signal of its own,
// SimulationChecked.
bool TPlanView::Pending() const {
    return planJob_.Pending() || targetJob_.Pending() || extrasJob_.Pending();
}

// The one question the view should be answering now. It is empty until settings have arrived and
// every input is usable, and the asking, the showing and the result handlers all start from it.
std::optional<TPlanView::TPlanAsk> TPlanView::CurrentAsk() const {
    if (!settings_ || !inputs_->Values()) {
        return std::nullopt;
    }
    return TPlanAsk{*settings_, inputs_->Values()->Model};
}

// Guards each stored or arriving result: one made for other needs, another pool size or another
// model must not appear beside the present inputs.
bool TPlanView::IsCurrent(const TPlanAsk& ask) const {
    const std::optional<TPlanAsk> current = CurrentAsk();
    return current && SamePlan(current->Settings, ask.Settings) && current->Model == ask.Model;
}

void TPlanView::SetSettings(const TTrialSettings& settings) {
    // The inputs go first: what they accept depends on the deck's size, and CurrentAsk below reads
    // their values.
    inputs_->SetSettings(settings);
    if (settings_ && SamePlan(*settings_, settings)) {
        // Only the draw count can differ here. It is kept for later asks, but the plan, the target
        // and a running check all go on.
        settings_ = settings;
        return;
    }
    settings_ = settings;
    AskPlan();
}

void TPlanView::InputsEdited() {
    // Any edit comes this way, a new cost as well as a new model. AskPlan and the functions it
    // calls work out which results are still good, so a new cost alone does not ask for the plan
    // again.
    inputs_->Remember();
    AskPlan();
}

void TPlanView::AskPlan() {
    // A check belongs to the inputs it was started with, so it goes first, before ShowTarget draws
    // the button and the check's figures.
    CancelCheck();
    const std::optional<TPlanAsk> ask = CurrentAsk();
    if (!ask) {
        planJob_.Drop();
    } else if (!plan_ || !planModel_ || !IsCurrent({plan_->Settings, *planModel_})) {
        // Asked only if the plan on show does not already answer the question. Going back to the
        // inputs of the shown plan asks nothing, and a result for the inputs in between is turned
        // away by PlanDone.
        planJob_.Ask(*ask);
        busyTimer_->start();
    }
    // All asks come before all shows. The asks start busyTimer_, and the shows read it: the other
    // way round, "計算中…" would flash up even for an answer that arrives within a frame.
    AskTarget();
    AskExtras();
    ShowPlan();
    ShowTarget();
    ShowExtras();
    ShowRunNote();
}

void TPlanView::ShowRun(const std::optional<TPlanRunMark>& mark) {
    run_ = mark;
    ShowRunNote();
}

// The run is the main window's, drawn from the pool: its estimate belongs on
// the pool's curve only.
void TPlanView::ShowRunNote() {
    const std::optional<TPlanAsk> ask = CurrentAsk();
    const bool pool = ask && IsPlainPool(ask->Model);
    // A copy, because run_ must keep its ratio: when the model goes back to the plain pool, the
    // estimate appears again without a new run.
    std::optional<TPlanRunMark> mark = run_;
    if (mark && !pool) {
        mark->Ratio.reset();
    }
    // The second argument is true only when there was a ratio and it was held back.
    chart_->ShowRun(mark, !pool && run_ && run_->Ratio.has_value());
}

void TPlanView::TargetEdited() {
    // Empty when the text is no usable percentage; AskTarget then drops its job and ShowTarget
    // asks for a number. The plan itself does not depend on the target and is not asked for again.
    typed_ = ParsePercent(targetInput_->text(), locale());
    CancelCheck();
    AskTarget();
    AskExtras();
    ShowTarget();
    ShowExtras();
}

void TPlanView::AskTarget() {
    const std::optional<TPlanAsk> ask = CurrentAsk();
    if (!ask || !typed_) {
        targetJob_.Drop();
        return;
    }
    // The exact comparison of doubles works because both sides come from ParsePercent: "90" and
    // "90 %" give the same value and need no second calculation.
    if (target_ && targetFor_ && IsCurrent(*targetFor_) && target_->Target == *typed_ && !targetJob_.Pending()) {
        return;
    }
    targetJob_.Ask({*ask, *typed_});
    busyTimer_->start();
}

// The budget's draw count: what it buys whole, at most the largest count.
std::optional<std::int32_t> TPlanView::BudgetDraws() const {
    const std::optional<TPlanInputValues>& values = inputs_->Values();
    if (!values || !values->Cost || !values->Budget) {
        return std::nullopt;
    }
    // A deck runs out: no budget buys more than its cards.
    const double limit =
        values->Model.Kind == TDrawModelKind::Deck && settings_ ? std::max(0, settings_->PoolSize) : Int32Max;
    // 1,000 at 300 a draw is 3.33, so 3 draws. The limit is applied while the value is still a
    // double, since converting one beyond the int32 range is undefined: a budget of 1e12 at 1 a
    // draw gives 2147483647.
    const double draws = std::min(std::floor(*values->Budget / *values->Cost), limit);
    return static_cast<std::int32_t>(draws);
}

void TPlanView::AskExtras() {
    const std::optional<TPlanAsk> ask = CurrentAsk();
    const std::optional<std::int32_t> budget = BudgetDraws();
    const std::optional<std::int32_t> mine = inputs_->Values() ? inputs_->Values()->MyDraws : std::nullopt;
    // The marks need only the draw counts, so they move at once and do not wait for the chances.
    chart_->ShowMarks(ask ? budget : std::nullopt, ask ? mine : std::nullopt);
    if (!ask || (!budget && !mine)) {
        extrasJob_.Drop();
        return;
    }
    const TExtrasAsk extras{*ask, budget, mine};
    // Compared by draw counts, not by money. With a budget of 1,000, a cost changed from 300 to
    // 320 still buys 3 draws, and the chance already found is kept.
    if (extras_ && extrasFor_ && IsCurrent(extrasFor_->Plan) && extrasFor_->BudgetDraws == budget &&
        extrasFor_->MyDraws == mine && !extrasJob_.Pending()) {
        return;
    }
    extrasJob_.Ask(extras);
    busyTimer_->start();
}

void TPlanView::PlanDone(const TPlanAsk& ask, const std::optional<TDrawPlan>& plan) {
    if (!IsCurrent(ask)) {
        return; // superseded; the newer ask is on its way
    }
    // A failure empties plan_, so the next AskPlan tries again. Until then planFailed_ lets
    // ShowPlan tell "cannot be calculated" from "still calculating".
    planFailed_ = !plan.has_value();
    plan_.reset();
    planModel_.reset();
    if (plan) {
        plan_ = TPlanFigures{ask.Settings, *plan};
        planModel_ = ask.Model;
    }
    chart_->ShowPlan(plan_ ? &plan_->Plan : nullptr, IsPlainPool(ask.Model));
    ShowPlan();
    // These two read the plan as well: NeverText names its cards and the average cost uses its
    // Expected.
    ShowTarget();
    ShowExtras();
    emit PlanShown();
}

void TPlanView::TargetDone(const TTargetAsk& ask, const std::optional<std::int32_t>& draws, bool failed) {
    // The target can change while the plan stays the same, so both must match.
    if (!IsCurrent(ask.Plan) || !typed_ || *typed_ != ask.Target) {
        return;
    }
    targetFailed_ = failed;
    // Set even after a failure, with no Draws, so AskTarget does not repeat the same question.
    // targetFailed_ is what tells that case from a target out of reach.
    target_ = TTargetDraws{ask.Target, draws};
    targetFor_ = ask.Plan;
    ShowTarget();
    ShowExtras();
    emit TargetShown();
}

void TPlanView::ExtrasDone(const TExtrasAsk& ask, const std::optional<TPlanExtras>& extras) {
    // Only the plan is checked here. ShowExtras and CsvRows compare the draw counts themselves
    // before they use a chance.
    if (!IsCurrent(ask.Plan)) {
        return;
    }
    extrasFor_ = ask;
    extras_ = extras;
    ShowExtras();
}

QString TPlanView::NeverText() const {
    const QString cards = plan_ ? NeverDrawnCards(plan_->Plan) : QString();
    if (!cards.isEmpty()) {
        return tr("届きません (カード %1 が出ないため)").arg(cards);
    }
    return tr("届きません (%1 回でも足りません)").arg(Count(Int32Max));
}

void TPlanView::ShowPlan() {
    // The first three fields go with Draws50, Draws90 and Draws99 below, by index; expected_ comes
    // last because it is filled separately.
    QLineEdit* fields[] = {draws50_, draws90_, draws99_, expected_};
    const std::optional<TPlanAsk> ask = CurrentAsk();
    const bool current = plan_ && planModel_ && IsCurrent({plan_->Settings, *planModel_});
    // An unusable input leaves no figure at all, at once.
    if (!current && (!ask || !busyTimer_->isActive())) {
        for (QLineEdit* field : fields) {
            SetText(*field, !ask ? Nothing : planFailed_ && !planJob_.Pending() ? tr("計算できません") : tr("計算中…"));
        }
        SetText(*note_, ask ? QString() : tr("使えない入力があります (色の付いた欄)。直すと計算します。"));
        // Before the first settings there is no ask either, but then no input is at fault and the
        // note stays hidden.
        note_->setVisible(!ask && settings_);
        chart_->ShowPlan(nullptr);
        return;
    }
    if (!current) {
        return; // the first frame of a calculation
    }
    const TDrawPlan& plan = plan_->Plan;
    const std::optional<std::int32_t> draws[] = {plan.Draws50, plan.Draws90, plan.Draws99};
    for (std::size_t i = 0; i < 3; ++i) {
        SetText(*fields[i], draws[i] ? tr("%1 回").arg(Count(*draws[i])) : NeverText());
    }
    if (plan.Expected) {
        SetText(*expected_, tr("%1 回").arg(Fixed(*plan.Expected, 1)));
    } else if (plan.NeverDrawn.empty() || planModel_->Exchange.Every > 0) {
        // Every card within reach (an exchange brings any), yet no answer: the
        // exact sum passed its budget.
        SetText(*expected_, tr("求めていません (厳密に求めるには大きすぎるため)"));
    } else {
        SetText(*expected_, NeverText());
    }
    QString note;
    switch (plan.Shortfall) {
    case TPlanShortfall::CardNeverDrawn:
        note = IsPlainPool(*planModel_)
            ? tr("総数 %1 では、必要なカード %2 に当たる値が生成器にありません。"
                 "何回引いても条件は満たせません。")
                  .arg(Count(plan_->Settings.PoolSize), NeverDrawnCards(plan))
            : tr("必要なカード %1 が出ないため、何回引いても条件は満たせません。").arg(NeverDrawnCards(plan));
        break;
    case TPlanShortfall::PastDrawLimit:
        note = tr("条件は満たせますが、その確率に届くには 1 回の試行で引ける上限の %1 回を超えて"
                  "引く必要があります。")
                   .arg(Count(Int32Max));
        break;
    case TPlanShortfall::None:
    case TPlanShortfall::NeverCertain: break; // the plan asks for no target of 1
    }
    if (plan.Spacing == TCurveSpacing::Logarithmic) {
        note += (note.isEmpty() ? QString() : QStringLiteral(" ")) +
            tr("確率の上がり始めから 99.9% までの幅が広いため、グラフの横軸は対数です。");
    }
    SetText(*note_, note);
    note_->setVisible(!note.isEmpty());
}

void TPlanView::ShowTarget() {
    // The check button depends on the target's answer, so it is renewed on every path, including
    // the early returns below.
    ShowCheck();
    const std::optional<TPlanAsk> ask = CurrentAsk();
    if (!typed_) {
        SetText(*targetDraws_, tr("0 より大きく 100 以下の数を入れてください"));
        return;
    }
    const bool current = ask && target_ && targetFor_ && IsCurrent(*targetFor_) && target_->Target == *typed_;
    if (!current) {
        if (!ask || !busyTimer_->isActive()) {
            SetText(*targetDraws_, ask ? tr("計算中…") : Nothing);
        }
        return;
    }
    if (targetFailed_) {
        SetText(*targetDraws_, tr("計算できません"));
        return;
    }
    SetText(*targetDraws_, target_->Draws ? tr("%1 回").arg(Count(*target_->Draws)) : NeverText());
}

// The budget's and the cost's figures, shown only with what they need, and
// where a person's own draws stand.
void TPlanView::ShowExtras() {
    const std::optional<TPlanAsk> ask = CurrentAsk();
    const std::optional<TPlanInputValues>& values = inputs_->Values();
    const bool cost = values && values->Cost;
    const std::optional<std::int32_t> budget = BudgetDraws();
    // Plain copies: GCC takes an optional's payload here for unset.
    const bool mine = values && values->MyDraws;
    // -1 stands for "none given". A real count is 0 or more, so in the comparisons below a missing
    // count matches only another missing one.
    const std::int32_t myCount = mine ? *values->MyDraws : -1;
    const auto show = [](QLineEdit& field, bool visible) {
        field.setVisible(visible);
        // The caption is a sibling label tied to the field only as its buddy; hiding the field
        // alone would leave the caption standing.
        for (QLabel* label : field.parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->buddy() == &field) {
                label->setVisible(visible);
            }
        }
    };
    show(*budgetDraws_, budget.has_value());
    show(*budgetChance_, budget.has_value());
    show(*targetCost_, cost);
    show(*averageCost_, cost);
    const bool extrasCurrent = ask && extras_ && extrasFor_ && IsCurrent(extrasFor_->Plan) &&
        extrasFor_->BudgetDraws.value_or(-1) == budget.value_or(-1) && extrasFor_->MyDraws.value_or(-1) == myCount;
    // Empty during the first frame. With no answer either, `keep` then leaves the field's old text
    // alone.
    const QString waiting = busyTimer_->isActive() ? QString() : tr("計算中…");
    const auto keep = [&waiting](QLineEdit& field, const QString& text) {
        if (!text.isEmpty() || !waiting.isEmpty()) {
            SetText(field, text.isEmpty() ? waiting : text);
        }
    };
    if (budget) {
        SetText(*budgetDraws_, tr("%1 回").arg(Count(*budget)));
        QString chance;
        if (extrasCurrent && extras_->BudgetChance) {
            chance = QString::fromStdString(ProbabilityText(*extras_->BudgetChance, style_));
        } else if (extrasCurrent || !ask) {
            chance = !ask ? Nothing : tr("計算できません");
        }
        keep(*budgetChance_, chance);
    }
    if (cost) {
        const bool targetCurrent = ask && typed_ && target_ && targetFor_ && IsCurrent(*targetFor_) &&
            target_->Target == *typed_ && !targetFailed_;
        QString forTarget;
        if (!typed_ || !ask) {
            forTarget = Nothing;
        } else if (targetCurrent) {
            forTarget = target_->Draws ? Money(*target_->Draws * *values->Cost) : NeverText();
        }
        keep(*targetCost_, forTarget);
        const bool planCurrent = plan_ && planModel_ && IsCurrent({plan_->Settings, *planModel_});
        QString average;
        if (!ask) {
            average = Nothing;
        } else if (planCurrent) {
            // An average, to a tenth like the average draws.
            average = plan_->Plan.Expected ? Fixed(*plan_->Plan.Expected * *values->Cost, 1) : NeverText();
        }
        keep(*averageCost_, average);
    }
    QString share;
    if (mine && ask) {
        if (extrasCurrent && extras_->MyBefore && extras_->MyAt) {
            const auto percent = [this](double value) {
                return QString::fromStdString(FixedText(100 * value, 1, style_));
            };
            // The two shares need not add up to 100. With 0.62 before and 0.64 at the person's
            // count the text gives 62.0% and 36.0%; the other 2% finish on exactly that draw.
            share = tr("自分の %1 回: 同じ問いの人のうち %2% はもっと少ない回数で、%3% はもっと多い回数で揃います。",
                       nullptr, NumerusOf(myCount))
                        .arg(Count(myCount), percent(*extras_->MyBefore), percent(1 - *extras_->MyAt));
        } else if (extrasCurrent) {
            share = tr("自分の %1 回の位置は計算できません。", nullptr, NumerusOf(myCount)).arg(Count(myCount));
        } else {
            // The old sentence stays for the first frame, as the figures do; with none to keep,
            // the waiting text comes at once.
            share = myShare_->text().isEmpty() || !busyTimer_->isActive() ? tr("計算中…") : myShare_->text();
        }
    }
    SetText(*myShare_, share);
    myShare_->setVisible(!share.isEmpty());
}

// One row for each input and figure of the plan, after the window's rows.
std::string TPlanView::CsvRows() const {
    std::string rows;
    // Each row has five columns: the section, a name, a value and two for the ends of an interval.
    // Those two stay empty except for simulated_share, which is written without this helper.
    const auto row = [&rows](std::string_view name, const std::string& value) {
        rows += "plan_model,";
        rows += name;
        rows += ',';
        rows += value;
        rows += ",,\n";
    };
    const auto number = [](double value) {
        char buffer[32];
        // std::to_chars gives the shortest text that reads back as the same double, with a point
        // in any locale. The number style of the window therefore does not reach the file.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    };
    const std::optional<TPlanInputValues>& values = inputs_->Values();
    // Without a current plan there are no rows at all, so inputs are not written beside figures of
    // another question.
    if (!values || !planModel_ || !plan_ || !IsCurrent({plan_->Settings, *planModel_})) {
        return rows;
    }
    const TDrawModel& model = *planModel_;
    row("kind",
        model.Kind == TDrawModelKind::Pool          ? "pool"
            : model.Kind == TDrawModelKind::Chances ? "chances"
                                                    : "deck");
    const char* const cards[] = {"a", "b", "c"};
    for (std::size_t card = 0; card < 3; ++card) {
        if (model.Kind == TDrawModelKind::Chances) {
            row(std::string("chance_") + cards[card], number(model.Chances[card].Value()));
        }
        if (model.Kind == TDrawModelKind::Deck) {
            row(std::string("copies_") + cards[card], std::to_string(model.Copies[card]));
        }
    }
    if (model.Kind != TDrawModelKind::Deck) {
        row("exchange_every", std::to_string(model.Exchange.Every));
        row("exchange_progress", std::to_string(model.Exchange.Progress));
    }
    if (values->Cost) {
        row("cost_per_draw", number(*values->Cost));
        if (target_ && targetFor_ && IsCurrent(*targetFor_) && target_->Draws) {
            row("target_cost", number(*target_->Draws * *values->Cost));
        }
        if (plan_->Plan.Expected) {
            row("average_cost", number(*plan_->Plan.Expected * *values->Cost));
        }
    }
    if (values->Budget) {
        row("budget", number(*values->Budget));
    }
    const std::optional<std::int32_t> budget = BudgetDraws();
    const bool extrasCurrent = extras_ && extrasFor_ && IsCurrent(extrasFor_->Plan);
    if (budget) {
        row("budget_draws", std::to_string(*budget));
        if (extrasCurrent && extrasFor_->BudgetDraws == budget && extras_->BudgetChance) {
            row("budget_chance", number(*extras_->BudgetChance));
        }
    }
    if (values->MyDraws) {
        row("my_draws", std::to_string(*values->MyDraws));
        if (extrasCurrent && extrasFor_->MyDraws == values->MyDraws && extras_->MyBefore && extras_->MyAt) {
            // Fractions, not percentages: what the window shows as 62.0% is about 0.62 here.
            row("my_draws_fewer_share", number(*extras_->MyBefore));
            row("my_draws_more_share", number(1 - *extras_->MyAt));
        }
    }
    if (check_) {
        row("simulation_seed", std::to_string(check_->Seed));
        row("simulation_draws", std::to_string(check_->Settings.DrawsPerTrial));
        row("simulation_trials", std::to_string(check_->Trials));
        row("simulation_hits", std::to_string(check_->Hits));
        const TInterval interval = WilsonInterval(check_->Hits, check_->Trials, WilsonConfidence);
        // CheckDone keeps only a check with trials, so the divisor is not 0. The cast avoids
        // whole-number division: 45 hits in 50 trials are 0.9, not 0.
        rows += "plan_model,simulated_share," + number(static_cast<double>(check_->Hits) / check_->Trials) + "," +
            number(interval.Low) + "," + number(interval.High) + "\n";
        if (check_->Exact) {
            row("simulation_exact", number(*check_->Exact));
        }
    }
    return rows;
}

} // namespace corvanel

namespace corvanel {

void TPlanView::CheckPressed() {
    if (checkRunning_) {
        // Stopped by hand: the trials made so far still stand, and repeat.
        checkStop_->Stop.store(true);
        return;
    }
    const std::optional<TPlanAsk> ask = CurrentAsk();
    const bool targetCurrent = ask && typed_ && target_ && targetFor_ && IsCurrent(*targetFor_) &&
        target_->Target == *typed_ && !targetFailed_ && target_->Draws;
    if (!targetCurrent || checkTrials_ <= 0) {
        return;
    }
    TSimulationCheck check;
    check.Seed = seedClock_();
    check.Settings = ask->Settings;
    // The check uses the draws found for the target, not the main window's count, so its share can
    // be set against the chance typed.
    check.Settings.DrawsPerTrial = *target_->Draws;
    check.Model = ask->Model;
    check.Trials = checkTrials_;
    check_.reset();
    // New flags for each run. Clearing the old ones instead could set a former worker going again
    // that had not yet seen its stop.
    checkStop_ = std::make_shared<TCheckStop>();
    checkRunning_ = true;
    const std::uint64_t generation = ++checkGeneration_;
    // The worker gets copies and a share of the flags, so they live until it ends, even if the
    // view is gone or checkStop_ already points to the next run's.
    checkWatcher_.setFuture(QtConcurrent::run([generation, check, stop = checkStop_] {
        return std::pair{generation, RunCheck(check, stop->Stop, stop->Dropped)};
    }));
    ShowCheck();
}

// A new edit: the running check is stopped and what it would give, dropped.
void TPlanView::CancelCheck() {
    if (checkStop_) {
        checkStop_->Dropped.store(true);
        checkStop_->Stop.store(true);
    }
    // A result may be finished and waiting for delivery at this moment. The new generation makes
    // CheckDone ignore it.
    ++checkGeneration_;
    checkRunning_ = false;
    check_.reset();
}

void TPlanView::CheckDone(std::uint64_t generation, const TSimulationCheck& check) {
    if (generation != checkGeneration_ || !checkRunning_) {
        return;
    }
    checkRunning_ = false;
    // No trials means that the run was refused or stopped before the first one. The button comes
    // back and the share stays at "—".
    if (check.Trials > 0) {
        check_ = check;
    }
    ShowCheck();
    emit SimulationChecked();
}

void TPlanView::ShowCheck() {
    const std::optional<TPlanAsk> ask = CurrentAsk();
    // The same condition as in CheckPressed, so the button is enabled only for a target that can
    // be checked. Keep the two in step: otherwise a press could do nothing.
    const bool ready = ask && typed_ && target_ && targetFor_ && IsCurrent(*targetFor_) && target_->Target == *typed_ &&
        !targetFailed_ && target_->Draws;
    if (checkRunning_) {
        checkButton_->setText(tr("シミュレーションを止める"));
        checkButton_->setAccessibleName(tr("シミュレーションを止める"));
        checkButton_->setToolTip(QString());
        checkButton_->setEnabled(true);
        SetText(*simulatedShare_, tr("シミュレーション中…"));
        SetText(*checkCommand_, QString());
        checkCommand_->setVisible(false);
        return;
    }
    checkButton_->setText(tr("シミュレーションで確かめる"));
    checkButton_->setAccessibleName(tr("シミュレーションで確かめる"));
    checkButton_->setEnabled(ready);
    checkButton_->setToolTip(ready ? tr("目標に必要な回数で、種を決めたシミュレーションを %1 回の試行だけ行い、"
                                        "厳密な確率と並べます")
                                         .arg(Count(checkTrials_))
                                   : tr("目標に必要な回数がまだ出ていないため、確かめられません"));
    if (!check_) {
        SetText(*simulatedShare_, Nothing);
        SetText(*checkCommand_, QString());
        checkCommand_->setVisible(false);
        return;
    }
    const TInterval interval = WilsonInterval(check_->Hits, check_->Trials, WilsonConfidence);
    const auto probability = [this](double value) { return QString::fromStdString(ProbabilityText(value, style_)); };
    SetText(*simulatedShare_,
            tr("%1 (95%信頼区間 %2 〜 %3)")
                .arg(probability(static_cast<double>(check_->Hits) / check_->Trials), probability(interval.Low),
                     probability(interval.High)));
    QString text;
    if (check_->Exact) {
        text = tr("厳密な確率 %1。").arg(probability(*check_->Exact));
    }
    // The seed is inserted as a plain number, without the grouping of the counts, so it reads as
    // it does after --seed in the command.
    text += tr("%1 回で %2 回の試行、種 %3。", nullptr, NumerusOf(check_->Settings.DrawsPerTrial))
                .arg(Count(check_->Settings.DrawsPerTrial), Count(check_->Trials))
                .arg(check_->Seed);
    text += tr("同じ試行: %1").arg(QString::fromStdString(SimulationCommand(*check_)));
    SetText(*checkCommand_, text);
    checkCommand_->setVisible(true);
}

} // namespace corvanel
