// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// The plan tab for each way of drawing: its figures for fixed inputs, checked
// against an independent exact computation (rational arithmetic over the
// multinomial and hypergeometric sums), a value that cannot be used, and the
// inputs kept for the next start, and the check by simulation.
#include "ui/plan_view.h"

#include "run/run_loop.h"
#include "stats/model_probability.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace corvanel::testing {

namespace {

// Types values into a plan view by object name, runs the event loop until no plan is pending, and
// compares the texts, tints and chart points that result. A view starts from inputs kept in the
// settings, so these are removed around each test to keep one test from feeding the next. The
// simulation tests go further: they take the seed, settings, model and trial count of a finished
// check and make the same trials again with a run loop of their own. A plan must be ready before
// the check button is clicked, because the check uses the plan's target draws.
constexpr TTrialSettings Fields{99, 250, 2, 2, 0};

// Gives the text as shown, so comparisons cover the rounding, the unit and the digit grouping as
// well as the number.
QString Figure(const TPlanView& view, const char* name) {
    return view.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
}

QLineEdit& Input(const TPlanView& view, const char* name) {
    return *view.findChild<QLineEdit*>(QString::fromLatin1(name));
}

// The kind is the position in the combo box: 0 for the pool, 1 for chances, 2 for the deck.
void ChooseModel(TPlanView& view, int kind) {
    view.findChild<QComboBox*>(QStringLiteral("DrawModel"))->setCurrentIndex(kind);
}

// Keeps handling events while it waits, so a result delivered through the event loop can arrive.
// False means that the plan was still pending after 30 seconds.
bool WaitForPlan(const TPlanView& view) {
    return QTest::qWaitFor([&view] { return !view.Pending(); }, 30000);
}

// Compares with the application's default palette, so a field counts as tinted when its background
// differs from the ordinary one.
bool Tinted(const QLineEdit& field) {
    return field.palette().color(QPalette::Base) != QPalette().color(QPalette::Base);
}

// The chances model of the figures' table: A 1 %, B 2 %, C 5 %; 90 % at 392 draws.
void ChooseChances(TPlanView& view) {
    view.SetSettings(Fields);
    ChooseModel(view, 1);
    // The boxes take percent, while the model holds billionths: 1 here becomes 10'000'000 there,
    // and 0.01 in the printed command.
    Input(view, "ChanceA").setText(QStringLiteral("1"));
    Input(view, "ChanceB").setText(QStringLiteral("2"));
    Input(view, "ChanceC").setText(QStringLiteral("5"));
}

// One button does both jobs: a click starts the check, and a click while it runs stops it.
QPushButton& CheckButton(const TPlanView& view) {
    return *view.findChild<QPushButton*>(QStringLiteral("CheckBySimulation"));
}

} // namespace

class TPlanModelsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { init(); }
    void FiguresForEachModel_data();
    void FiguresForEachModel();
    void UnusableValueLeavesNoFigure_data();
    void UnusableValueLeavesNoFigure();
    void MyDrawsAmongOthers();
    void InputsKeptForTheNextStart();
    void SimulationCheckRepeatsTheRun();
    void NewEditCancelsTheCheck();
    void StopKeepsTheTrialsMade();
};

// Each test starts from the inputs' defaults, and leaves none behind for
// the other programs sharing the test's settings.
void TPlanModelsTest::init() {
    // Removing the group's name also removes every key below it. The two names must be those under
    // which the view keeps its inputs.
    QSettings(QStringLiteral("corvanel"), QStringLiteral("corvanel")).remove(QStringLiteral("plan"));
}

void TPlanModelsTest::FiguresForEachModel_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("inputs");  // name=value
    QTest::addColumn<QStringList>("figures"); // name=text
    // Needs A 2, B 2 with the main window's initial fields.
    QTest::newRow("pool") << 0 << QStringList{}
                          << QStringList{"Draws50=245 回", "Draws90=465 回", "Draws99=733 回",
                                         "ExpectedDraws=272.2 回"};
    QTest::newRow("chances") << 1 << QStringList{"ChanceA=1", "ChanceB=2", "ChanceC=5"}
                             << QStringList{"Draws50=189 回", "Draws90=392 回", "Draws99=662 回",
                                            "ExpectedDraws=218.5 回"};
    // The sums fit together: a budget of 30000 at 300 a draw is 100 draws, the 200 draws for 90 %
    // cost 60,000, and the average of 38,761.1 is about 129.2 draws. The row also shows that a
    // percent sign and an empty chance for the unneeded C are accepted.
    QTest::newRow("chances with an exchange")
        << 1
        << QStringList{"ChanceA=1", "ChanceB=2 %", "ChanceC=", "ExchangeEvery=100", "CostPerDraw=300", "Budget=30000"}
        << QStringList{"Draws50=109 回",     "Draws90=200 回",    "Draws99=219 回",      "ExpectedDraws=129.2 回",
                       "BudgetDraws=100 回", "TargetCost=60,000", "AverageCost=38,761.1"};
    // Cards are not put back, so the 99 draws that empty the deck are sure to be enough, and even
    // the 99 % figure stays below that.
    QTest::newRow("deck") << 2 << QStringList{"CopiesA=4", "CopiesB=4", "CopiesC=4"}
                          << QStringList{"Draws50=51 回", "Draws90=74 回", "Draws99=88 回", "ExpectedDraws=51.4 回"};
}

void TPlanModelsTest::FiguresForEachModel() {
    QFETCH(int, kind);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, figures);
    TPlanView view;
    view.SetSettings(Fields);
    ChooseModel(view, kind);
    for (const QString& input : inputs) {
        // The name ends at the first equals sign and the value is all that follows it, so
        // "ChanceC=" clears its box.
        Input(view, qPrintable(input.section(QLatin1Char('='), 0, 0))).setText(input.section(QLatin1Char('='), 1));
    }
    QVERIFY(WaitForPlan(view));
    for (const QString& figure : figures) {
        QCOMPARE(Figure(view, qPrintable(figure.section(QLatin1Char('='), 0, 0))), figure.section(QLatin1Char('='), 1));
    }
    // An exact curve needs at least two points to be drawn as a line.
    QVERIFY(view.Chart().ExactSeries()->points().size() >= 2);
    // Only the row with a budget has these figures; the others would have no chance to compare.
    if (inputs.contains(QStringLiteral("Budget=30000"))) {
        // The chance at 100 draws, one exchange in: 0.448832627239...
        QVERIFY2(Figure(view, "BudgetChance").startsWith(QStringLiteral("0.4488")),
                 qPrintable(Figure(view, "BudgetChance")));
        QCOMPARE(view.Chart().BudgetSeries()->points().size(), 2);
    }
}

void TPlanModelsTest::UnusableValueLeavesNoFigure_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("tinted");
    // Seven decimal places of a percent are the finest step that billionths can hold: 0.12345678 %
    // would be 1234567.8 of them.
    QTest::newRow("chance with 8 places") << 1 << QStringList{"ChanceA=0.12345678"} << QStringList{"ChanceA"};
    // The sum of 110 % is the fault of no single box, so all three are tinted, even the untouched
    // one for C.
    QTest::newRow("chances over 100%") << 1 << QStringList{"ChanceA=60", "ChanceB=50"}
                                       << QStringList{"ChanceA", "ChanceB", "ChanceC"};
    // Each count fits by itself, but 50 and 50 make 100 copies in a deck of 99.
    QTest::newRow("copies over the deck")
        << 2 << QStringList{"CopiesA=50", "CopiesB=50"} << QStringList{"CopiesA", "CopiesB", "CopiesC"};
    // Progress equal to the interval is already refused, not just progress beyond it.
    QTest::newRow("progress past the exchange")
        << 0 << QStringList{"ExchangeEvery=10", "ExchangeProgress=10"} << QStringList{"ExchangeProgress"};
    QTest::newRow("a negative budget") << 0 << QStringList{"CostPerDraw=1", "Budget=-5"} << QStringList{"Budget"};
}

void TPlanModelsTest::UnusableValueLeavesNoFigure() {
    QFETCH(int, kind);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, tinted);
    TPlanView view;
    view.SetSettings(Fields);
    ChooseModel(view, kind);
    // Valid figures are shown first, so the dashes below prove that old figures were cleared, not
    // merely that none had been filled in yet.
    QVERIFY(WaitForPlan(view));
    QVERIFY(Figure(view, "Draws50").endsWith(QStringLiteral(" 回")));
    for (const QString& input : inputs) {
        Input(view, qPrintable(input.section(QLatin1Char('='), 0, 0))).setText(input.section(QLatin1Char('='), 1));
    }
    QVERIFY(WaitForPlan(view));
    for (const QString& name : tinted) {
        const QLineEdit& field = Input(view, qPrintable(name));
        QVERIFY2(Tinted(field), qPrintable(name));
        // The reason must reach screen readers as well as the mouse: the tooltip has to begin with
        // the accessible description, which may not be empty.
        QVERIFY2(!field.accessibleDescription().isEmpty() && field.toolTip().startsWith(field.accessibleDescription()),
                 qPrintable(name));
    }
    for (const char* figure : {"Draws50", "Draws90", "Draws99", "ExpectedDraws", "TargetDraws"}) {
        QCOMPARE(Figure(view, figure), QStringLiteral("—"));
    }
    QVERIFY(view.Chart().ExactSeries()->points().isEmpty());
}

// Deck of 99 with 4 A and 4 B: 48.29 % need fewer than 51 draws, 1 - 50.43 %
// more.
void TPlanModelsTest::MyDrawsAmongOthers() {
    TPlanView view;
    view.SetSettings(Fields);
    ChooseModel(view, 2);
    Input(view, "MyDraws").setText(QStringLiteral("51"));
    QVERIFY(WaitForPlan(view));
    const QString share = view.findChild<QLabel*>(QStringLiteral("MyDrawsShare"))->text();
    // The shares leave a gap on purpose: 50.43 % less 48.29 % is the 2.14 % who finish at exactly
    // 51 draws and belong to neither side. 1 - 50.43 % is 49.57 %, shown as 49.6 %.
    QVERIFY2(share.contains(QStringLiteral("48.3% はもっと少ない")) &&
                 share.contains(QStringLiteral("49.6% はもっと多い")),
             qPrintable(share));
    QCOMPARE(view.Chart().MineSeries()->points().front().x(), 51.0);
}

void TPlanModelsTest::InputsKeptForTheNextStart() {
    {
        // This view is destroyed at the end of the block, so the next one can get the values only
        // from what was kept.
        TPlanView view;
        ChooseModel(view, 2);
        Input(view, "CopiesA").setText(QStringLiteral("7"));
        Input(view, "CostPerDraw").setText(QStringLiteral("150"));
        // The deck is the chosen model here, so this checks that an input of a model not in use is
        // kept too.
        Input(view, "ChanceB").setText(QStringLiteral("0.75"));
    }
    TPlanView view;
    QCOMPARE(view.findChild<QComboBox*>(QStringLiteral("DrawModel"))->currentIndex(), 2);
    QCOMPARE(Input(view, "CopiesA").text(), QStringLiteral("7"));
    QCOMPARE(Input(view, "CostPerDraw").text(), QStringLiteral("150"));
    QCOMPARE(Input(view, "ChanceB").text(), QStringLiteral("0.75"));
    view.SetSettings(Fields);
    QVERIFY(view.findChild<TPlanInputs*>()->Values().has_value());
    // The kept text also has to reach the model: entry 0 is the count of A.
    QCOMPARE(view.findChild<TPlanInputs*>()->Values()->Model.Copies[0], 7);
}

// The tab's trials are the run loop's for the same seed, on any thread
// count: what the printed corvanel-cli command makes.
void TPlanModelsTest::SimulationCheckRepeatsTheRun() {
    TPlanView view;
    ChooseChances(view);
    QVERIFY(WaitForPlan(view));
    QCOMPARE(Figure(view, "TargetDraws"), QStringLiteral("392 回"));
    // The seed lies above 2'147'483'647, so a signed 32-bit value anywhere on the way to the
    // command would change it.
    view.SetSeedClock([] { return std::uint32_t{3'000'000'123}; });
    view.SetCheckTrials(20000);
    // The spy must exist before the click, or a quick check could report before anyone listens.
    QSignalSpy checked(&view, &TPlanView::SimulationChecked);
    QVERIFY(CheckButton(view).isEnabled());
    CheckButton(view).click();
    QVERIFY(checked.wait(60000));
    QVERIFY(view.SimulationCheck().has_value());
    const TSimulationCheck& check = *view.SimulationCheck();

    TTrialSettings settings = Fields;
    // The check draws the plan's target of 392 per trial, not the 250 of the main window's fields.
    settings.DrawsPerTrial = 392;
    // The deck's copies ride along unused: the tab's model, checked where it counts.
    const TDrawModel model = check.Model;
    QVERIFY(model.Kind == TDrawModelKind::Chances && model.Exchange.Every == 0);
    QVERIFY((model.Chances == std::array{TChance{10'000'000}, TChance{20'000'000}, TChance{50'000'000}}));
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(3'000'000'123U);
    TBatchOptions options;
    options.Trials = 20000;
    QCOMPARE(loop.RunBatch(settings, model, options), 20000);

    QCOMPARE(check.Trials, 20000);
    QCOMPARE(check.Hits, totals.HitCount);
    QCOMPARE(check.Hits, 18064); // as corvanel-cli prints it for the command below
    // No probability is negative, so the -1 makes a missing exact value fail the comparison.
    QCOMPARE(check.Exact.value_or(-1), HitProbability(settings, model));
    QCOMPARE(SimulationCommand(check),
             std::string("corvanel-cli --total 99 --nums 392 --count-a 2 --count-b 2 --count-c 0 --rate-a 0.01 "
                         "--rate-b 0.02 --rate-c 0.05 --seed 3000000123 --trials 20000 --json"));
    const QString shown = view.findChild<QLabel*>(QStringLiteral("SimulationCommand"))->text();
    QVERIFY2(shown.contains(QString::fromStdString(SimulationCommand(check))), qPrintable(shown));
    // The line break is part of the text searched for, so the row must end right after its empty
    // columns.
    QVERIFY(view.CsvRows().find("plan_model,simulation_hits," + std::to_string(totals.HitCount) + ",,\n") !=
            std::string::npos);
}

void TPlanModelsTest::NewEditCancelsTheCheck() {
    TPlanView view;
    ChooseChances(view);
    QVERIFY(WaitForPlan(view));
    view.SetCheckTrials(MaxTrialCount); // runs until stopped
    QSignalSpy checked(&view, &TPlanView::SimulationChecked);
    const QString checkText = CheckButton(view).text();
    CheckButton(view).click();
    QVERIFY(view.Checking());
    QVERIFY(CheckButton(view).text() != checkText);

    // No events are handled between this edit and the checks after it, so the edit itself must end
    // the check at once.
    Input(view, "ChanceC").setText(QStringLiteral("4"));
    QVERIFY(!view.Checking());
    QVERIFY(!view.SimulationCheck());
    QCOMPARE(CheckButton(view).text(), checkText);

    // The next check is the new inputs' alone; the stopped one never shows.
    QVERIFY(WaitForPlan(view));
    view.SetCheckTrials(2000);
    CheckButton(view).click();
    QVERIFY(checked.wait(60000));
    // The spy has been listening since before the first check, so a late report from the stopped
    // one would make this 2.
    QCOMPARE(checked.count(), 1);
    QCOMPARE(view.SimulationCheck()->Trials, 2000);
    // The 4 % typed above is 40'000'000 billionths, which shows that the check used the new input.
    QCOMPARE(view.SimulationCheck()->Model.Chances[2].Billionths, 40'000'000U);

    // No target, no check, and the button says why.
    Input(view, "TargetPercent").setText(QStringLiteral("x"));
    QVERIFY(!view.SimulationCheck());
    QVERIFY(!CheckButton(view).isEnabled());
    QVERIFY(!CheckButton(view).toolTip().isEmpty());
}

// Stopped by hand, the trials made stand, and the command repeats just those.
void TPlanModelsTest::StopKeepsTheTrialsMade() {
    TPlanView view;
    ChooseChances(view);
    QVERIFY(WaitForPlan(view));
    view.SetSeedClock([] { return std::uint32_t{7}; });
    view.SetCheckTrials(MaxTrialCount);
    QSignalSpy checked(&view, &TPlanView::SimulationChecked);
    CheckButton(view).click();
    // Gives the check a little time to count some trials; how many is left to the machine, so
    // nothing below relies on a fixed number.
    QTest::qWait(50);
    CheckButton(view).click();
    QVERIFY(checked.wait(60000));
    // A stop before any trial was counted leaves no result to repeat, so the test is skipped
    // rather than failed.
    if (!view.SimulationCheck()) {
        QSKIP("stopped before the first trials were counted");
    }
    const TSimulationCheck& check = *view.SimulationCheck();
    QVERIFY(check.Trials > 0 && check.Trials < MaxTrialCount);
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(7);
    TBatchOptions options;
    options.Trials = check.Trials;
    // The hits must not depend on how the trials are shared out, so the repeat may use a thread
    // count of its own.
    options.Threads = 2;
    loop.RunBatch(check.Settings, check.Model, options);
    QCOMPARE(check.Hits, totals.HitCount);
    // The spaces on both sides keep a longer number from matching: 12 would otherwise be found
    // within 120.
    QVERIFY(SimulationCommand(check).find(" --trials " + std::to_string(check.Trials) + " ") != std::string::npos);
}

} // namespace corvanel::testing

QTEST_MAIN(corvanel::testing::TPlanModelsTest)
#include "plan_models_test.moc"
