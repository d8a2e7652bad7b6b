// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tests/form_fixture.h"

#include "stats/analysis_figures.h"
#include "stats/exact_probability.h"
#include "stats/interval.h"
#include "stats/planner.h"
#include "stats/run_figures.h"
#include "ui/analysis_charts.h"
#include "ui/analysis_window.h"
#include "ui/plan_chart.h"
#include "ui/plan_view.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QScatterSeries>
#include <QLineSeries>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>

namespace corvanel::testing {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The analysis window of a fixture's form, opened with Ctrl+I, with the exact
// figures for the current fields on screen.
TAnalysisWindow& OpenAnalysis(TFormFixture& fixture) {
    TForm1& form = fixture.Form;
    form.show();
    QApplication::setActiveWindow(&form);
    QTest::keyClick(&form, Qt::Key_I, Qt::ControlModifier);
    auto* window = form.findChild<TAnalysisWindow*>();
    Q_ASSERT(window != nullptr);
    return *window;
}

bool WaitForExact(TAnalysisWindow& window) {
    const bool done =
        QTest::qWaitFor([&window] { return !window.ExactPending() && !window.LimitPending(); }, 20000);
    window.RefreshNow();
    return done;
}

QString Figure(const TAnalysisWindow& window, const char* name) {
    return window.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
}

bool WaitForPlan(TAnalysisWindow& window) {
    return QTest::qWaitFor([&window] { return !window.PlanView()->Pending(); }, 20000);
}

// Every text the plan tab shows, for words that must never appear in it.
QString PlanTexts(const TAnalysisWindow& window) {
    QString texts;
    for (const QLineEdit* field : window.PlanView()->findChildren<QLineEdit*>()) {
        texts += field->text() + QLatin1Char('\n');
    }
    return texts + window.PlanView()->findChild<QLabel*>(QStringLiteral("PlanNote"))->text();
}

// Expected per-trial counts of a run, from the libraries alone.
struct TExpectedCounts {
    std::int32_t Hits = 0;
    std::map<std::int32_t, std::int64_t> A, B, C;
};
TExpectedCounts ExpectedCounts(std::uint32_t seed, const TTrialSettings& settings, int trials) {
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(seed);
    TExpectedCounts counts;
    for (int i = 0; i < trials; ++i) {
        const TTickOutput output = *loop.Tick(settings);
        ++counts.A[output.Tally.A];
        ++counts.B[output.Tally.B];
        ++counts.C[output.Tally.C];
    }
    counts.Hits = totals.HitCount;
    return counts;
}

} // namespace

class TAnalysisWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void OpensOnceFromTheMainWindow();
    void FiguresOfAFixedSeedRun();
    void ChartsFollowTheRun();
    void MixedSettingsAreMarked_data();
    void MixedSettingsAreMarked();
    void SlowCalculationShowsBusyAndNewestEditWins();
    void RedrawsAtMostThirtyTimesASecond();
    void SavesChartsAndFigures_data();
    void SavesChartsAndFigures();
    void PlanOfTheInitialFields();
    void TargetBox_data();
    void TargetBox();
    void NeedNoDrawCountMeets();
    void NewestEditWinsThePlan();
    void RunLimitOfAFixedSeedRun();
};

void TAnalysisWindowTest::init() {
    QLocale::setDefault(QLocale::c());
}

void TAnalysisWindowTest::OpensOnceFromTheMainWindow() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    QCOMPARE(form.contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* action = form.findChild<QAction*>(QStringLiteral("AnalysisAction"));
    QVERIFY(action != nullptr);
    QVERIFY(form.actions().contains(action));
    QCOMPARE(action->text(), QStringLiteral("分析…"));
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));

    TAnalysisWindow& window = OpenAnalysis(fixture);
    QVERIFY(window.isVisible());
    QVERIFY(window.isWindow());
    QVERIFY(!window.isModal());
    window.close();
    action->trigger();
    QVERIFY(window.isVisible());
    QCOMPARE(form.findChildren<TAnalysisWindow*>().size(), 1);
    // The main window stays the one the layout describes.
    QCOMPARE(form.size(), QSize(529, 190));
}

void TAnalysisWindowTest::FiguresOfAFixedSeedRun() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    fixture.Press();
    fixture.Ticks(300);
    fixture.Press(); // stopped, so no timer tick adds to the run while waiting
    QVERIFY(WaitForExact(window));

    QCOMPARE(Figure(window, "ExactValue"), QStringLiteral("0.516528"));
    QCOMPARE(Figure(window, "IdealValue"), Text(ProbabilityText(*IdealHitProbability(InitialSettings))));
    QCOMPARE(Figure(window, "ValueCounts"), QStringLiteral("A 331/32768、B 331/32768、C 331/32768"));

    const TExpectedCounts expected = ExpectedCounts(fixture.Seconds, InitialSettings, 300);
    const double ratio = expected.Hits / 300.0;
    QCOMPARE(Figure(window, "Estimate"),
             QStringLiteral("%1 (%2/300)").arg(Text(ProbabilityText(ratio))).arg(expected.Hits));
    const TInterval interval = WilsonInterval(expected.Hits, 300, WilsonConfidence);
    QCOMPARE(Figure(window, "Interval"), QStringLiteral("%1 〜 %2").arg(Text(ProbabilityText(interval.Low)),
                                                                          Text(ProbabilityText(interval.High))));
    // Measured from the run's limit, this run's own value.
    QVERIFY(window.RunLimit().has_value());
    QCOMPARE(window.RunLimit()->Trials, std::int64_t{1} << 30);
    QVERIFY2(Figure(window, "RunLimit").endsWith(QStringLiteral("/1,073,741,824)")), qPrintable(Figure(window, "RunLimit")));
    const double limit = window.RunLimit()->Ratio();
    const double errors = (ratio - limit) / std::sqrt(limit * (1 - limit) / 300);
    QVERIFY2(Figure(window, "StandardErrors").contains(QString::number(errors, 'f', 2)) &&
                 Figure(window, "StandardErrors").contains(QStringLiteral("実行の極限から")),
             qPrintable(Figure(window, "StandardErrors")));
    const std::int64_t needed = TrialsForHalfWidth(limit, 0.001);
    QVERIFY2(Figure(window, "TrialsNeeded").contains(QLocale(QLocale::Japanese).toString(needed - 300)),
             qPrintable(Figure(window, "TrialsNeeded")));

    const TRunFigures& figures = window.Figures();
    QCOMPARE(figures.CountsOfA().Counts(), expected.A);
    QCOMPARE(figures.CountsOfB().Counts(), expected.B);
    QCOMPARE(figures.CountsOfC().Counts(), expected.C);
    QVERIFY(!figures.MixedSettings());

    // Every figure and chart is named for the accessibility bus.
    const QList<QWidget*> shown = window.findChildren<QWidget*>();
    for (QWidget* widget : shown) {
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QChartView*>(widget)) {
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        }
    }
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("ExactValue"))->accessibleName(),
             QStringLiteral("厳密な確率"));
    QVERIFY(window.findChild<QChartView*>(QStringLiteral("ConvergenceChart"))
                ->accessibleDescription().contains(QStringLiteral("厳密値 0.516528")));
}

void TAnalysisWindowTest::ChartsFollowTheRun() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    fixture.Press();
    fixture.Ticks(40);
    fixture.Press();
    fixture.Press(); // a new run starts the chart over
    fixture.Ticks(25);
    fixture.Press();
    QVERIFY(WaitForExact(window));

    auto* chart = window.findChild<TConvergenceChart*>();
    const QList<QPointF> points = chart->RatioSeries()->points();
    QCOMPARE(points.size(), 25); // one point per trial this early
    QCOMPARE(points.front().x(), 1.0);
    QCOMPARE(points.back().x(), 25.0);
    QCOMPARE(points.back().y(), double(fixture.Totals.HitCount) / 25);
    QCOMPARE(window.Figures().CountsOfA().Total(), 25);
}

void TAnalysisWindowTest::MixedSettingsAreMarked_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<qint64>>("marks");
    QTest::addColumn<TTrialSettings>("finalSettings");
    QTest::newRow("one threshold, then the pool")
        << QStringList{"CountA", "Total"} << QStringList{"3", "40"} << QList<qint64>{21, 41}
        << TTrialSettings{40, 250, 3, 2, 0};
    QTest::newRow("the same values written otherwise")
        << QStringList{"CountA", "Total"} << QStringList{"02", "abc"} << QList<qint64>{}
        << InitialSettings;
    QTest::newRow("changed and changed back")
        << QStringList{"Nums", "Nums"} << QStringList{"40", "250"} << QList<qint64>{21, 41}
        << InitialSettings;
}

void TAnalysisWindowTest::MixedSettingsAreMarked() {
    QFETCH(QStringList, fields);
    QFETCH(QStringList, texts);
    QFETCH(QList<qint64>, marks);
    QFETCH(TTrialSettings, finalSettings);
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    fixture.Press();
    fixture.Ticks(20);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        fixture.Form.findChild<QLineEdit*>(fields[i])->setText(texts[i]);
        fixture.Ticks(20);
    }
    fixture.Press();
    QVERIFY(WaitForExact(window));

    const TRunFigures& figures = window.Figures();
    QCOMPARE(figures.MixedSettings(), !marks.isEmpty());
    QList<qint64> seen;
    for (const TSettingsChange& change : figures.Changes()) {
        seen.append(change.Trials);
    }
    QCOMPARE(seen, marks);
    const QList<QPointF> drawn = window.findChild<TConvergenceChart*>()->ChangeSeries()->points();
    QCOMPARE(drawn.size(), marks.size());
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        QCOMPARE(drawn[i].x(), double(marks[i]));
    }
    const QString note = window.findChild<QLabel*>(QStringLiteral("RunNote"))->text();
    QCOMPARE(note.contains(QStringLiteral("設定が変わり")), !marks.isEmpty());
    // A mixed run has no limit, and says so.
    if (!marks.isEmpty()) {
        QVERIFY(!window.RunLimit().has_value());
        QCOMPARE(Figure(window, "RunLimit"), QStringLiteral("なし (途中で設定が変わった実行)"));
        QVERIFY(note.contains(QStringLiteral("実行の極限がありません")));
    }
    // The exact value is the current fields'.
    QCOMPARE(Figure(window, "ExactValue"), Text(ProbabilityText(HitProbability(finalSettings))));
}

// Each calculation waits for the test to let it go, so what shows meanwhile
// does not depend on the machine's speed.
void TAnalysisWindowTest::SlowCalculationShowsBusyAndNewestEditWins() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    QVERIFY(WaitForExact(window));
    // Shared with the pool thread, and opened wide when the test ends however
    // it ends, so no calculation is left waiting.
    struct TGate {
        QSemaphore Permits;
        QAtomicInt Started = 0;
    };
    const auto gate = std::make_shared<TGate>();
    const auto openWide = qScopeGuard([gate] { gate->Permits.release(100); });
    window.SetCalculator([gate](const TTrialSettings& settings) {
        gate->Started.fetchAndAddOrdered(1);
        gate->Permits.acquire();
        return ComputeExactFigures(settings);
    });
    QSignalSpy shown(&window, &TAnalysisWindow::ExactFiguresShown);
    fixture.Form.CountA->setText(QStringLiteral("3"));
    QTRY_COMPARE(Figure(window, "ExactValue"), QStringLiteral("計算中…"));
    QCOMPARE(Figure(window, "TrialsNeeded"), QStringLiteral("計算中…"));
    // The main window goes on meanwhile, and newer edits wait for the one running.
    fixture.Press();
    fixture.Ticks(5);
    fixture.Press();
    for (const char* text : {"5", "7", "9"}) {
        fixture.Form.CountA->setText(QString::fromLatin1(text));
    }
    QCOMPARE(gate->Started.loadAcquire(), 1);
    gate->Permits.release(1);
    QTRY_COMPARE(gate->Started.loadAcquire(), 2); // the newest edit's, straight after
    QTRY_COMPARE(Figure(window, "ExactValue"), QStringLiteral("計算中…"));
    gate->Permits.release(1);
    QVERIFY(WaitForExact(window));
    QCOMPARE(shown.size(), 1); // the superseded result was never shown
    QCOMPARE(window.Exact()->Settings.NeedA, 9);
    QCOMPARE(Figure(window, "ExactValue"), Text(ProbabilityText(HitProbability({99, 250, 9, 2, 0}))));
    QCOMPARE(window.Figures().Trials(), 5);
}

void TAnalysisWindowTest::RedrawsAtMostThirtyTimesASecond() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    QVERIFY(WaitForExact(window));
    QSignalSpy redraws(&window, &TAnalysisWindow::Refreshed);
    fixture.Press();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 150; ++i) {
        fixture.Ticks(2);
        QTest::qWait(2);
    }
    const qint64 ms = elapsed.elapsed();
    QVERIFY(redraws.size() >= 1);
    QVERIFY2(redraws.size() <= ms * RefreshesPerSecond / 1000 + 1,
             qPrintable(QStringLiteral("%1 redraws in %2 ms").arg(redraws.size()).arg(ms)));
    // The charts, redrawn less often, still catch up with the last tick.
    fixture.Press();
    QLineSeries* ratio = window.findChild<TConvergenceChart*>()->RatioSeries();
    QTRY_COMPARE(ratio->points().back().x(), double(fixture.Totals.TrialCount));
}

void TAnalysisWindowTest::SavesChartsAndFigures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("starts");
    QTest::addColumn<QByteArray>("holds");
    QTest::newRow("csv") << "run.csv" << QByteArray("figure,value\ntrials,30\n") << QByteArray("\nexact,0.51652");
    QTest::newRow("png") << "chart.PNG" << QByteArray("\x89PNG") << QByteArray();
    QTest::newRow("svg") << "chart.svg" << QByteArray("<?xml") << QByteArray("<svg");
}

void TAnalysisWindowTest::SavesChartsAndFigures() {
    QFETCH(QString, file);
    QFETCH(QByteArray, starts);
    QFETCH(QByteArray, holds);
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    fixture.Press();
    fixture.Ticks(30);
    fixture.Press();
    QVERIFY(WaitForExact(window));
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QVERIFY(window.SaveTo(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray content = saved.readAll();
    QVERIFY2(content.startsWith(starts), content.left(40).constData());
    QVERIFY(content.contains(holds));
    if (file.endsWith(QStringLiteral(".PNG"))) {
        QVERIFY(!QImage(path).isNull());
    }
    QVERIFY(!window.SaveTo(dir.filePath(QStringLiteral("chart.bmp"))));
    QVERIFY(!window.SaveTo(dir.filePath(QStringLiteral("missing/run.csv"))));
}

void TAnalysisWindowTest::PlanOfTheInitialFields() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    QVERIFY(WaitForPlan(window));
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("AnalysisTabs"));
    tabs->setCurrentWidget(window.PlanView());
    QCOMPARE(Figure(window, "Draws50"), QStringLiteral("245 回"));
    QCOMPARE(Figure(window, "Draws90"), QStringLiteral("465 回"));
    QCOMPARE(Figure(window, "Draws99"), QStringLiteral("733 回"));
    QCOMPARE(Figure(window, "ExpectedDraws"), QStringLiteral("272.2 回"));
    QCOMPARE(Figure(window, "TargetDraws"), QStringLiteral("465 回"));

    // The chart: the exact curve up to its 99.9 % point, the ideal one beside
    // it, and the fields' draw count with the run's estimate once there is one.
    const TPlanChart& chart = window.PlanView()->Chart();
    const QList<QPointF> exact = chart.ExactSeries()->points();
    QVERIFY(!chart.LogarithmicDraws());
    QCOMPARE(exact.front(), QPointF(0, 0));
    QCOMPARE(exact.back().x(), double(*FewestDrawsFor(InitialSettings, 0.999)));
    QCOMPARE(chart.IdealSeries()->points().size(), exact.size());
    fixture.Press();
    fixture.Ticks(40);
    fixture.Press();
    window.RefreshNow();
    QVERIFY2(chart.accessibleDescription().contains(QStringLiteral("今の回数 250 回、推定値 %1")
                                                        .arg(QString::number(window.Figures().Ratio(), 'g', 6))),
             qPrintable(chart.accessibleDescription()));

    // Saved with the run's figures.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.csv"));
    QVERIFY(window.SaveTo(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray csv = saved.readAll();
    for (const char* row : {"\nplan,value\n", "\ndraws_50,245\n", "\ndraws_90,465\n", "\ndraws_99,733\n",
                            "\nexpected_draws,272.2", "\ntarget,0.9\ntarget_draws,465\n", "\nplan_draws,exact,ideal\n0,0,0\n"}) {
        QVERIFY2(csv.contains(row), row);
    }
    const QString image = dir.filePath(QStringLiteral("plan.png"));
    QVERIFY(window.SaveTo(image));
    // Both tabs' charts, the run's above the plan's.
    QCOMPARE(QImage(image).height(), 2 * chart.height());
}

void TAnalysisWindowTest::TargetBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const QString bad = QStringLiteral("0 より大きく 100 以下の数を入れてください");
    QTest::newRow("50") << "50" << "245 回";
    QTest::newRow("with a percent sign") << " 99 % " << "733 回";
    QTest::newRow("full-width digits") << QStringLiteral("５０") << "245 回";
    QTest::newRow("a fraction") << "99.9"
                                << QStringLiteral("%1 回").arg(QLocale(QLocale::Japanese).toString(
                                       *FewestDrawsFor(InitialSettings, 0.999)));
    QTest::newRow("zero") << "0" << bad;
    QTest::newRow("over 100") << "100.5" << bad;
    QTest::newRow("words") << "ninety" << bad;
    QTest::newRow("empty") << "" << bad;
    QTest::newRow("nan") << "nan" << bad;
}

void TAnalysisWindowTest::TargetBox() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    QVERIFY(WaitForPlan(window));
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("TargetPercent"));
    QCOMPARE(box->text(), QStringLiteral("90"));
    box->selectAll();
    TypeText(box, typed);
    if (typed.isEmpty()) {
        box->clear();
    }
    QVERIFY(WaitForPlan(window));
    QTRY_COMPARE(Figure(window, "TargetDraws"), shown);
}

// A pool of 1 has no card C: no draw count meets a need of one C.
void TAnalysisWindowTest::NeedNoDrawCountMeets() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    fixture.Form.findChild<QLineEdit*>(QStringLiteral("Total"))->setText(QStringLiteral("1"));
    fixture.Form.findChild<QLineEdit*>(QStringLiteral("CountB"))->setText(QStringLiteral("0"));
    fixture.Form.findChild<QLineEdit*>(QStringLiteral("CountC"))->setText(QStringLiteral("1"));
    QVERIFY(WaitForPlan(window));
    const QString never = QStringLiteral("届きません (カード C が出ないため)");
    for (const char* name : {"Draws50", "Draws90", "Draws99", "ExpectedDraws", "TargetDraws"}) {
        QCOMPARE(Figure(window, name), never);
    }
    const QString note = window.PlanView()->findChild<QLabel*>(QStringLiteral("PlanNote"))->text();
    QVERIFY2(note.contains(QStringLiteral("必要なカード C に当たる値が生成器にありません")), qPrintable(note));
    QVERIFY2(note.contains(QStringLiteral("何回引いても条件は満たせません")), qPrintable(note));
    const QString texts = PlanTexts(window).toLower();
    for (const char* word : {"inf", "nan", "2147483647", "2,147,483,647"}) {
        QVERIFY2(!texts.contains(QLatin1String(word)), word);
    }
    QVERIFY(window.PlanView()->Chart().ExactSeries()->points().size() >= 2);
}

// Each plan waits for the test to let it go; edits made meanwhile leave only
// the newest to be worked out and shown.
void TAnalysisWindowTest::NewestEditWinsThePlan() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    QVERIFY(WaitForPlan(window));
    struct TGate {
        QSemaphore Permits;
        QAtomicInt Started = 0;
    };
    const auto gate = std::make_shared<TGate>();
    const auto openWide = qScopeGuard([gate] { gate->Permits.release(100); });
    window.PlanView()->SetCalculator([gate](const TTrialSettings& settings) {
        gate->Started.fetchAndAddOrdered(1);
        gate->Permits.acquire();
        return ComputeDrawPlan(settings);
    });
    QSignalSpy shown(window.PlanView(), &TPlanView::PlanShown);
    fixture.Form.CountA->setText(QStringLiteral("3"));
    QTRY_COMPARE(Figure(window, "Draws50"), QStringLiteral("計算中…"));
    // Only the draw count changed: the plan stays.
    fixture.Form.findChild<QLineEdit*>(QStringLiteral("Nums"))->setText(QStringLiteral("40"));
    for (const char* text : {"5", "7", "9"}) {
        fixture.Form.CountA->setText(QString::fromLatin1(text));
    }
    QCOMPARE(gate->Started.loadAcquire(), 1);
    gate->Permits.release(1);
    QTRY_COMPARE(gate->Started.loadAcquire(), 2);
    QCOMPARE(Figure(window, "Draws50"), QStringLiteral("計算中…"));
    gate->Permits.release(1);
    QVERIFY(WaitForPlan(window));
    QCOMPARE(shown.size(), 1);
    const TTrialSettings last{99, 40, 9, 2, 0};
    QCOMPARE(window.PlanView()->Plan()->Settings.NeedA, 9);
    const QLocale japanese(QLocale::Japanese);
    QCOMPARE(Figure(window, "Draws50"), QStringLiteral("%1 回").arg(japanese.toString(*FewestDrawsFor(last, 0.5))));
    QCOMPARE(Figure(window, "TargetDraws"), QStringLiteral("%1 回").arg(japanese.toString(*FewestDrawsFor(last, 0.9))));
}

// With 2^20 draws a trial, a run has 2048 distinct trials: its limit is
// worked out for its seed, and past 2048 trials the window says they repeat.
void TAnalysisWindowTest::RunLimitOfAFixedSeedRun() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    struct TAsked {
        QMutex Lock;
        std::vector<std::pair<TTrialSettings, std::uint32_t>> Asks;
    };
    const auto asked = std::make_shared<TAsked>();
    window.SetLimitCalculator([asked](const TTrialSettings& settings, std::uint32_t seed, std::stop_token stop) {
        {
            const QMutexLocker lock(&asked->Lock);
            asked->Asks.emplace_back(settings, seed);
        }
        return CycleLimitForSeed(settings, seed, stop);
    });
    // About half the trials draw A 10600 times or more.
    fixture.Form.findChild<QLineEdit*>(QStringLiteral("Nums"))->setText(QStringLiteral("1048576"));
    fixture.Form.CountA->setText(QStringLiteral("10600"));
    fixture.Form.CountB->setText(QStringLiteral("0"));
    const TTrialSettings settings{99, 1048576, 10600, 0, 0};
    // The test alone makes the trials, however long the limit takes.
    fixture.Form.Timer1->SetStarter([](QObject& owner, std::chrono::milliseconds) {
        return TRunTimer::StartPlatformTimer(owner, std::chrono::hours(1));
    });
    fixture.Press();
    fixture.Ticks(2);
    // The trial count jumps to just short of the repeat point.
    fixture.Totals.TrialCount = 2046;
    fixture.Ticks(2);
    QVERIFY(WaitForExact(window));
    {
        const QMutexLocker lock(&asked->Lock);
        QCOMPARE(asked->Asks.size(), std::size_t{1});
        QVERIFY(SameSettings(asked->Asks.front().first, settings));
        QCOMPARE(asked->Asks.front().second, fixture.Seconds);
    }
    QVERIFY(window.RunLimit().has_value());
    const TCycleLimit limit = *window.RunLimit();
    QCOMPARE(limit.Trials, 2048);
    QCOMPARE(Figure(window, "RunLimit"),
             QStringLiteral("%1 (%2/2,048)")
                 .arg(Text(ProbabilityText(limit.Ratio())), QLocale(QLocale::Japanese).toString(limit.Hits)));
    QVERIFY(limit.Hits > 0 && limit.Hits < 2048);
    const auto note = [&window] { return window.findChild<QLabel*>(QStringLiteral("RunNote"))->text(); };
    QCOMPARE(window.Figures().Trials(), 2048);
    QVERIFY(!note().contains(QStringLiteral("繰り返し")));

    fixture.Ticks(1);
    window.RefreshNow();
    QVERIFY2(note().contains(QStringLiteral("この実行の試行は 2,048 回ごとに同じ試行を繰り返しています")), qPrintable(note()));
    // The interval counts the 2048 distinct trials only.
    const double ratio = window.Figures().Ratio();
    const TInterval interval = WilsonInterval(std::llround(ratio * 2048), 2048, WilsonConfidence);
    QCOMPARE(Figure(window, "Interval"), QStringLiteral("%1 〜 %2").arg(Text(ProbabilityText(interval.Low)),
                                                                          Text(ProbabilityText(interval.High))));
    QVERIFY(Figure(window, "StandardErrors").contains(QStringLiteral("実行の極限から")));
    QVERIFY2(Figure(window, "TrialsNeeded").startsWith(QStringLiteral("届きません")),
             qPrintable(Figure(window, "TrialsNeeded")));
    const QList<QPointF> line = window.findChild<TConvergenceChart*>()->LimitSeries()->points();
    QVERIFY(!line.isEmpty());
    QCOMPARE(line.front().y(), limit.Ratio());
    // The same run asks nothing again; a new one asks anew.
    fixture.Press();
    fixture.Press();
    fixture.Ticks(1);
    QVERIFY(WaitForExact(window));
    const QMutexLocker lock(&asked->Lock);
    QCOMPARE(asked->Asks.size(), std::size_t{2});
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TAnalysisWindowTest)
#include "analysis_window_test.moc"
