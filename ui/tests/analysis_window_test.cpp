// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tests/form_fixture.h"

#include "stats/analysis_figures.h"
#include "stats/exact_probability.h"
#include "stats/interval.h"
#include "stats/run_figures.h"
#include "ui/analysis_charts.h"
#include "ui/analysis_window.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QScatterSeries>
#include <QLineSeries>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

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
    const bool done = QTest::qWaitFor([&window] { return !window.ExactPending(); }, 10000);
    window.RefreshNow();
    return done;
}

QString Figure(const TAnalysisWindow& window, const char* name) {
    return window.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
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
    const double exact = HitProbability(InitialSettings);
    const double errors = (ratio - exact) / std::sqrt(exact * (1 - exact) / 300);
    QVERIFY2(Figure(window, "StandardErrors").contains(QString::number(errors, 'f', 2)),
             qPrintable(Figure(window, "StandardErrors")));
    const std::int64_t needed = TrialsForHalfWidth(exact, 0.001);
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

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TAnalysisWindowTest)
#include "analysis_window_test.moc"
