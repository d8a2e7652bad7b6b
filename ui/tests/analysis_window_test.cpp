// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include "core/version.h"
#include "stats/analysis_figures.h"
#include "stats/exact_probability.h"
#include "stats/interval.h"
#include "stats/planner.h"
#include "stats/run_figures.h"
#include "ui/analysis_charts.h"
#include "ui/analysis_window.h"
#include "ui/language.h"
#include "ui/plan_chart.h"
#include "ui/plan_view.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QImage>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QMutex>
#include <QPen>
#include <QProcess>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QValueAxis>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include <sys/mount.h>
#include <sys/resource.h>

namespace corvanel::testing {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// A run's limit as a stub gives it, at once: half the run's distinct trials
// hit. The real one sweeps the generator's cycle on every core for seconds;
// the tests that need its value ask for it (RunLimitOfAFixedSeedRun).
std::optional<TCycleLimit> StubLimit(const TTrialSettings& settings, std::uint32_t, std::stop_token) {
    const std::int64_t trials = DistinctTrials(settings.DrawsPerTrial);
    return TCycleLimit{trials / 2, trials};
}

// The analysis window of a fixture's form, opened with Ctrl+I, with the exact
// figures for the current fields on screen and the run's limit from StubLimit.
TAnalysisWindow& OpenAnalysis(TFormFixture& fixture) {
    TForm1& form = fixture.Form;
    auto* window = form.findChild<TAnalysisWindow*>();
    Q_ASSERT(window != nullptr);
    window->SetLimitCalculator(StubLimit);
    form.show();
    QApplication::setActiveWindow(&form);
    QTest::keyClick(&form, Qt::Key_I, Qt::ControlModifier);
    return *window;
}

// A run of `trials` ticks, started and stopped with the button.
void RunAndStop(TFormFixture& fixture, int trials) {
    fixture.Press();
    fixture.Ticks(trials);
    fixture.Press();
}

bool WaitForExact(TAnalysisWindow& window) {
    const bool done = QTest::qWaitFor([&window] { return !window.ExactPending() && !window.LimitPending(); }, 20000);
    window.RefreshNow();
    return done;
}

QString Figure(const TAnalysisWindow& window, const char* name) {
    return window.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
}

// Figures measured from the exact value: the run's limit is never known.
void WithoutRunLimit(TAnalysisWindow& window) {
    window.SetLimitCalculator(
        [](const TTrialSettings&, std::uint32_t, std::stop_token) { return std::optional<TCycleLimit>(); });
}

bool WaitForPlan(TAnalysisWindow& window) {
    return QTest::qWaitFor([&window] { return !window.PlanView()->Pending(); }, 20000);
}

// Holds each calculation on the pool thread until the test lets it go. Shared
// with that thread, and opened wide when the test ends however it ends, so no
// calculation is left waiting.
class TCalculationGate {
public:
    TCalculationGate() = default;
    TCalculationGate(const TCalculationGate&) = delete;
    TCalculationGate& operator=(const TCalculationGate&) = delete;
    ~TCalculationGate() { state_->Permits.release(100); }

    // `calculate`, made to wait at the gate.
    template <typename TCalculate>
    auto Holding(TCalculate calculate) const {
        return [state = state_, calculate](const TTrialSettings& settings) {
            state->Started.fetchAndAddOrdered(1);
            state->Permits.acquire();
            return calculate(settings);
        };
    }
    int Started() const { return state_->Started.loadAcquire(); }
    void LetOneGo() { state_->Permits.release(1); }

private:
    struct TState {
        QSemaphore Permits;
        QAtomicInt Started = 0;
    };
    const std::shared_ptr<TState> state_ = std::make_shared<TState>();
};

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

// The CSV as rows of fields; every row must have the header's five.
QList<QStringList> CsvRows(const QByteArray& csv) {
    QList<QStringList> rows;
    for (const QByteArray& line : csv.split('\n')) {
        if (!line.isEmpty()) {
            rows.append(QString::fromUtf8(line).split(QLatin1Char(',')));
        }
    }
    return rows;
}

// A row kind or name as the usage guide lists it: "count_b" and "need_c" in
// their "_a" form.
QString AsListed(const QString& name) {
    const bool ofCard = name.endsWith(QLatin1String("_b")) || name.endsWith(QLatin1String("_c"));
    return ofCard ? name.chopped(2) + QStringLiteral("_a") : name;
}

// The CSV's row kinds with the names the usage guide's table gives each; no
// names for a kind whose name is a number (the series).
std::map<QString, QSet<QString>> GuideCsvLayout() {
    QFile file(QStringLiteral(CORVANEL_USAGE_GUIDE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    const QString guide = QString::fromUtf8(file.readAll());
    const qsizetype start = guide.indexOf(QStringLiteral("### The CSV"));
    const QRegularExpression quoted(QStringLiteral("`([a-z_0-9]+)`"));
    std::map<QString, QSet<QString>> layout;
    for (const QString& line :
         guide.mid(start, guide.indexOf(QStringLiteral("\n### "), start + 1) - start).split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() < 4 || !cells[1].trimmed().startsWith(QLatin1Char('`'))) {
            continue;
        }
        const QString kind = quoted.match(cells[1]).captured(1);
        QSet<QString>& names = layout[kind];
        for (const QRegularExpressionMatch& name : quoted.globalMatch(cells[2])) {
            names.insert(name.captured(1));
        }
    }
    return layout;
}

// The value of the row `section,name`, or a null string.
QString CsvValue(const QList<QStringList>& rows, const QString& section, const QString& name, int column = 2) {
    for (const QStringList& row : rows) {
        if (row.size() > column && row[0] == section && row[1] == name) {
            return row[column];
        }
    }
    return {};
}

// Read back as the CSV means it: locale-free, whatever LC_NUMERIC says.
double ParsedDouble(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    double value = -1;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    return error == std::errc() && end == bytes.constData() + bytes.size() ? value : -1;
}

QByteArray Saved(TAnalysisWindow& window, const QString& path) {
    QString error;
    if (!window.SaveTo(path, &error)) {
        qWarning("save failed: %s", qPrintable(error));
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The C library switched to a locale that writes decimals with a comma, as
// under LC_ALL=de_DE.UTF-8. Where the system has no such locale it is made
// from the locales package's sources into a directory of its own (LOCPATH).
class TCommaLocale {
public:
    TCommaLocale() : old_(std::setlocale(LC_ALL, nullptr)) {
        if (std::setlocale(LC_ALL, Name) != nullptr) {
            return;
        }
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                         made_.filePath(QString::fromLatin1(Name))});
        if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0) {
            why_ = QStringLiteral("localedef could not make %1 (Debian package locales): %2")
                       .arg(QString::fromLatin1(Name), QString::fromLocal8Bit(localedef.readAllStandardError()));
            return;
        }
        qputenv("LOCPATH", made_.path().toLocal8Bit());
        if (std::setlocale(LC_ALL, Name) == nullptr) {
            why_ = QStringLiteral("%1 made, but setlocale refuses it").arg(QString::fromLatin1(Name));
        }
    }
    ~TCommaLocale() {
        std::setlocale(LC_ALL, old_.c_str());
        qunsetenv("LOCPATH");
    }
    // Empty when the locale is in force.
    const QString& Why() const { return why_; }

private:
    static constexpr const char* Name = "de_DE.UTF-8";
    std::string old_;
    QTemporaryDir made_;
    QString why_;
};

// A directory where writing fails part way, as on a full disk: a tmpfs of
// two pages where mounting is allowed (root), else a file size limit on this
// process, which fails the same writes with EFBIG.
class TFullDirectory {
public:
    TFullDirectory() {
        const QByteArray path = QFile::encodeName(dir_.path());
        if (::mount("corvanel-test", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8k") == 0) {
            mounted_ = true;
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = Limit;
        limited_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
        // Past the limit a write fails with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
    }
    ~TFullDirectory() {
        if (mounted_) {
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
        }
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &old_);
        }
    }
    bool Ready() const { return mounted_ || limited_; }
    QString How() const { return mounted_ ? QStringLiteral("tmpfs") : QStringLiteral("file size limit"); }
    // What a failed write there reports.
    QString Reason() const { return QString::fromLocal8Bit(std::strerror(mounted_ ? ENOSPC : EFBIG)); }
    QString FilePath(const QString& name) const { return dir_.filePath(name); }
    QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    static constexpr rlim_t Limit = 8192;
    QTemporaryDir dir_;
    bool mounted_ = false;
    bool limited_ = false;
    rlimit old_{};
};

// Warnings from the offscreen platform about what it cannot do are its own.
void FailOnOurWarnings() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support).*")));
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
    void FailedSaveLeavesTheOldFile_data();
    void FailedSaveLeavesTheOldFile();
    void SaveDialogLeavesTheMainWindowFree();
    void CsvReproducesTheRun();
    void FiguresFollowTheWindowsLocale();
    void FiguresNextToOneAreHonest();
    void StoppedThenEditedSaysSo();
    void FiguresKeepTheirBeginning();
    void ChartsTickOnRoundValues();
    void NothingUnderOneOnTheLogAxis();
    void CountsChartTellsTheCardsApart();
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
    // Minimised, Ctrl+I brings it back.
    window.showMinimized();
    QVERIFY(window.isMinimized());
    action->trigger();
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
    QCOMPARE(form.findChildren<TAnalysisWindow*>().size(), 1);
    // The main window stays the one the layout describes.
    QCOMPARE(form.size(), QSize(529, 190));
}

void TAnalysisWindowTest::FiguresOfAFixedSeedRun() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    RunAndStop(fixture, 300); // stopped, so no timer tick adds to the run while waiting
    QVERIFY(WaitForExact(window));

    QCOMPARE(Figure(window, "ExactValue"), QStringLiteral("0.516528"));
    QCOMPARE(Figure(window, "IdealValue"), Text(ProbabilityText(*IdealHitProbability(InitialSettings))));
    QCOMPARE(Figure(window, "ValueCounts"), QStringLiteral("A 331、B 331、C 331 (32768 のうち)"));

    const TExpectedCounts expected = ExpectedCounts(fixture.Seconds, InitialSettings, 300);
    const double ratio = expected.Hits / 300.0;
    QCOMPARE(Figure(window, "Estimate"),
             QStringLiteral("%1 (%2/300)").arg(Text(ProbabilityText(ratio))).arg(expected.Hits));
    const TInterval interval = WilsonInterval(expected.Hits, 300, WilsonConfidence);
    QCOMPARE(Figure(window, "Interval"),
             QStringLiteral("%1 〜 %2").arg(Text(ProbabilityText(interval.Low)), Text(ProbabilityText(interval.High))));
    // Measured from the run's limit, this run's own value.
    QVERIFY(window.RunLimit().has_value());
    QCOMPARE(window.RunLimit()->Trials, std::int64_t{1} << 30);
    QVERIFY2(Figure(window, "RunLimit")
                 .endsWith(QStringLiteral("/%1)").arg(Text(CountText(std::int64_t{1} << 30, window.NumberStyle())))),
             qPrintable(Figure(window, "RunLimit")));
    const double limit = window.RunLimit()->Ratio();
    const double errors = (ratio - limit) / std::sqrt(limit * (1 - limit) / 300);
    QVERIFY2(Figure(window, "StandardErrors").contains(QString::number(errors, 'f', 2)) &&
                 Figure(window, "StandardErrors").contains(QStringLiteral("実行の極限から")),
             qPrintable(Figure(window, "StandardErrors")));
    const std::int64_t needed = TrialsForHalfWidth(limit, 0.001);
    QVERIFY2(Figure(window, "TrialsNeeded").contains(Text(CountText(needed - 300, window.NumberStyle()))),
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
    const QString description =
        window.findChild<QChartView*>(QStringLiteral("ConvergenceChart"))->accessibleDescription();
    QVERIFY2(description.contains(QStringLiteral("厳密な確率 0.516528")), qPrintable(description));
    // A percent sign read once, as it is written.
    QVERIFY2(description.contains(QStringLiteral("、95%信頼区間 ")), qPrintable(description));
    QVERIFY(!description.contains(QStringLiteral("%%")));
    // Every figure in the window's own font: a style sheet would give some of
    // them another face.
    for (QLineEdit* field : window.findChildren<QLineEdit*>()) {
        QCOMPARE(field->font().families(), window.font().families());
        QCOMPARE(field->font().pixelSize(), window.font().pixelSize());
    }
}

void TAnalysisWindowTest::ChartsFollowTheRun() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    RunAndStop(fixture, 40);
    RunAndStop(fixture, 25); // a new run starts the chart over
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
    QTest::newRow("one threshold, then the pool") << QStringList{"CountA", "Total"} << QStringList{"3", "40"}
                                                  << QList<qint64>{21, 41} << TTrialSettings{40, 250, 3, 2, 0};
    QTest::newRow("the same values written otherwise")
        << QStringList{"CountA", "Total"} << QStringList{"02", "abc"} << QList<qint64>{} << InitialSettings;
    QTest::newRow("changed and changed back")
        << QStringList{"Nums", "Nums"} << QStringList{"40", "250"} << QList<qint64>{21, 41} << InitialSettings;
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
    TCalculationGate gate;
    window.SetCalculator(gate.Holding([](const TTrialSettings& settings) { return ComputeExactFigures(settings); }));
    QSignalSpy shown(&window, &TAnalysisWindow::ExactFiguresShown);
    fixture.Form.CountA->setText(QStringLiteral("3"));
    QTRY_COMPARE(Figure(window, "ExactValue"), QStringLiteral("計算中…"));
    QCOMPARE(Figure(window, "TrialsNeeded"), QStringLiteral("計算中…"));
    // The main window goes on meanwhile, and newer edits wait for the one running.
    RunAndStop(fixture, 5);
    for (const char* text : {"5", "7", "9"}) {
        fixture.Form.CountA->setText(QString::fromLatin1(text));
    }
    QCOMPARE(gate.Started(), 1);
    gate.LetOneGo();
    QTRY_COMPARE(gate.Started(), 2); // the newest edit's, straight after
    QTRY_COMPARE(Figure(window, "ExactValue"), QStringLiteral("計算中…"));
    gate.LetOneGo();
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
    QTest::newRow("csv") << "run.csv" << QByteArray("section,name,value,low,high\nprogram,name,Corvanel,,\n")
                         << QByteArray("\nexact,probability,0.51652");
    QTest::newRow("png") << "chart.PNG" << QByteArray("\x89PNG") << QByteArray();
    // The caption names the settings; the fonts fall back to the reader's.
    QTest::newRow("svg") << "chart.svg" << QByteArray("<?xml")
                         << QByteArray("総数 99 枚、250 回引いて A 2 枚、B 2 枚、C 0 枚以上");
}

void TAnalysisWindowTest::SavesChartsAndFigures() {
    QFETCH(QString, file);
    QFETCH(QByteArray, starts);
    QFETCH(QByteArray, holds);
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    RunAndStop(fixture, 30);
    QVERIFY(WaitForExact(window));
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    FailOnOurWarnings();
    const QByteArray content = Saved(window, path);
    QVERIFY2(content.startsWith(starts), content.left(40).constData());
    QVERIFY(content.contains(holds));
    if (file.endsWith(QStringLiteral(".PNG"))) {
        // The charts under a caption.
        const QImage image(path);
        const QWidget* charts = window.findChild<TConvergenceChart*>()->parentWidget();
        QCOMPARE(image.width(), charts->width());
        QVERIFY(image.height() > charts->height());
    }
    if (file.endsWith(QStringLiteral(".svg"))) {
        // Words whole: one element for each text, not one for each run of a script.
        QVERIFY2(content.contains(">割合の収束</text>"), content.constData());
        QVERIFY(content.contains(">1回の試行で引いた枚数 (印: 実測、破線: 厳密)</text>"));
        QVERIFY(content.contains(">厳密な確率 0.516528、推定値 "));
        // Sized as on screen: 12 pixels, as the resolution the text was laid out at.
        QVERIFY(content.contains("font-size=\"12\""));
        QVERIFY(!content.contains("font-size=\"9\""));
        QVERIFY(!content.contains("font-family=\"ＭＳ Ｐゴシック\""));
        QVERIFY2(content.contains("'IPAPGothic', 'Noto Sans CJK JP'"), content.constData());
        QVERIFY(content.contains("sans-serif\""));
    }
    QString error;
    QVERIFY(!window.SaveTo(dir.filePath(QStringLiteral("chart.bmp")), &error));
    QVERIFY(error.contains(QStringLiteral(".csv")));
    error.clear();
    QVERIFY(!window.SaveTo(dir.filePath(QStringLiteral("missing/run.csv")), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{file});
}

void TAnalysisWindowTest::FailedSaveLeavesTheOldFile_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("csv") << "run.csv";
    QTest::newRow("png") << "chart.png";
    QTest::newRow("svg") << "chart.svg";
}

// On a full disk the save fails whole: the old file keeps its content, no part
// of the new one stays behind, and the reason is given.
void TAnalysisWindowTest::FailedSaveLeavesTheOldFile() {
    QFETCH(QString, file);
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    RunAndStop(fixture, 300); // a CSV well past the room left
    QVERIFY(WaitForExact(window));
    const TFullDirectory full;
    if (!full.Ready()) {
        QSKIP("neither a tmpfs nor a file size limit could be set up here");
    }
    const QString path = full.FilePath(file);
    const QByteArray old("the old file\n");
    {
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        QCOMPARE(existing.write(old), old.size());
    }
    FailOnOurWarnings();
    QString error;
    QVERIFY2(!window.SaveTo(path, &error), qPrintable(full.How()));
    QVERIFY2(error.contains(full.Reason()), qPrintable(error + QStringLiteral(" / ") + full.How()));
    QCOMPARE(full.Files(), QStringList{file});
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), old);
}

// The file dialog of 保存… blocks neither window's run: Stop still stops.
// A failed save says why, and the next dialog starts at the same path.
void TAnalysisWindowTest::SaveDialogLeavesTheMainWindowFree() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    fixture.Press();
    fixture.Ticks(5);
    auto* save = window.findChild<QPushButton*>(QStringLiteral("SaveButton"));
    QTest::mouseClick(save, Qt::LeftButton);
    QFileDialog* dialog = window.SaveDialog();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::NonModal);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QTest::mouseClick(fixture.Form.Button1, Qt::LeftButton);
    QVERIFY(!fixture.Form.Timer1->Enabled()); // stopped while the dialog is open
    QTest::mouseClick(save, Qt::LeftButton);  // the same dialog again
    QCOMPARE(window.findChildren<QFileDialog*>().size(), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/run.csv"));
    TShownBox shown;
    CloseNextMessageBox(shown);
    emit dialog->fileSelected(path);
    dialog->close();
    QVERIFY(shown.Seen);
    QCOMPARE(shown.Icon, QMessageBox::Warning);
    QVERIFY2(shown.Text.contains(QDir::toNativeSeparators(path)), qPrintable(shown.Text));
    QVERIFY2(shown.Text.contains(QStringLiteral(": ")) && !shown.Text.endsWith(QStringLiteral(": ")),
             qPrintable(shown.Text));
    QTRY_VERIFY(window.SaveDialog() == nullptr);

    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(window.SaveDialog() != nullptr);
    QCOMPARE(window.SavePath(), path);
    QCOMPARE(window.SaveDialog()->defaultSuffix(), QStringLiteral("csv"));
    const QStringList selected = window.SaveDialog()->selectedFiles();
    QVERIFY2(selected.size() == 1 && QFileInfo(selected.front()).fileName() == QStringLiteral("run.csv"),
             qPrintable(selected.join(QLatin1Char(' '))));
    window.SaveDialog()->close();
}

// The window's one check of its CSV, whose rows stats/ tests: it is written
// for the run the window followed, with the command that makes the same
// trials again, in the lines' language.
void TAnalysisWindowTest::CsvReproducesTheRun() {
    TFormFixture fixture;
    fixture.Seconds = 1234567890u;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    fixture.Form.CountC->setText(QStringLiteral("1"));
    RunAndStop(fixture, 120);
    QVERIFY(WaitForExact(window));
    QTemporaryDir dir;
    const QList<QStringList> rows = CsvRows(Saved(window, dir.filePath(QStringLiteral("run.csv"))));
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.front(), (QStringList{"section", "name", "value", "low", "high"}));
    for (const QStringList& row : rows) {
        QCOMPARE(row.size(), 5);
    }
    const TTrialSettings settings{99, 250, 2, 2, 1};
    QCOMPARE(CsvValue(rows, "run", "need_c"), QStringLiteral("1"));
    QCOMPARE(CsvValue(rows, "run", "hits").toInt(), ExpectedCounts(1234567890u, settings, 120).Hits);
    const QString command = QStringLiteral("corvanel-cli --seed 1234567890 --total 99 --nums 250 --count-a 2 "
                                           "--count-b 2 --count-c 1 --trials 120");
    QCOMPARE(CsvValue(rows, "run", "command"), command);
    QVERIFY(!CsvValue(rows, "exact", "probability").isEmpty());
    // Every row is one the usage guide describes.
    const std::map<QString, QSet<QString>> guide = GuideCsvLayout();
    for (const QStringList& row : rows.mid(1)) {
        const auto kind = guide.find(AsListed(row[0]));
        QVERIFY2(kind != guide.end(), qPrintable(row.join(QLatin1Char(','))));
        QVERIFY2(kind->second.isEmpty() || kind->second.contains(AsListed(row[1])),
                 qPrintable(row.join(QLatin1Char(','))));
    }

    // The run keeps the language it started in; a run in English replays in English.
    SetLanguage(TLanguage::English);
    const auto japaneseAgain = qScopeGuard([] { SetLanguage(TLanguage::Japanese); });
    QCOMPARE(CsvValue(CsvRows(Saved(window, dir.filePath(QStringLiteral("switched.csv")))), "run", "command"), command);
    RunAndStop(fixture, 3);
    const QList<QStringList> english = CsvRows(Saved(window, dir.filePath(QStringLiteral("english.csv"))));
    QCOMPARE(CsvValue(english, "run", "command"),
             QString(command).replace(QStringLiteral("--trials 120"), QStringLiteral("--trials 3 --lang en")));
}

// Under a comma locale the window writes "0,516528" as the main window's
// summary does, and the CSV still reads back the same everywhere.
void TAnalysisWindowTest::FiguresFollowTheWindowsLocale() {
    const TCommaLocale commaLocale;
    if (!commaLocale.Why().isEmpty()) {
        QSKIP(qPrintable(commaLocale.Why()));
    }
    char cWritten[16];
    std::snprintf(cWritten, sizeof cWritten, "%.1f", 0.5);
    QCOMPARE(QByteArray(cWritten), QByteArray("0,5")); // the C library's decimals are commas now
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    WithoutRunLimit(window);
    RunAndStop(fixture, 300);
    QVERIFY(WaitForExact(window));
    QVERIFY(fixture.Summary().contains(QStringLiteral("割合=0,")));
    const TNumberStyle comma{",", "."};
    QCOMPARE(Figure(window, "ExactValue"), QStringLiteral("0,516528"));
    // Every count grouped alike: no "32768" beside grouped counts.
    QCOMPARE(Figure(window, "ValueCounts"), QStringLiteral("A 331、B 331、C 331 (32.768 のうち)"));
    const TExpectedCounts expected = ExpectedCounts(fixture.Seconds, InitialSettings, 300);
    QCOMPARE(Figure(window, "Estimate"),
             QStringLiteral("%1 (%2/300)").arg(Text(ProbabilityText(expected.Hits / 300.0, comma))).arg(expected.Hits));
    QVERIFY(Figure(window, "Estimate").startsWith(QStringLiteral("0,")));
    QVERIFY2(Figure(window, "StandardErrors").contains(QRegularExpression(QStringLiteral("[+-]?\\d+,\\d\\d 倍"))),
             qPrintable(Figure(window, "StandardErrors")));
    const std::int64_t needed = TrialsForHalfWidth(HitProbability(InitialSettings), 0.001);
    QVERIFY2(Figure(window, "TrialsNeeded").contains(Text(CountText(needed, comma))),
             qPrintable(Figure(window, "TrialsNeeded")));
    QVERIFY(window.findChild<QChartView*>(QStringLiteral("ConvergenceChart"))
                ->accessibleDescription()
                .contains(QStringLiteral("厳密な確率 0,516528")));

    QTemporaryDir dir;
    const QList<QStringList> rows = CsvRows(Saved(window, dir.filePath(QStringLiteral("run.csv"))));
    QVERIFY(rows.size() > 100);
    for (const QStringList& row : rows) {
        QVERIFY2(row.size() == 5, qPrintable(row.join(QLatin1Char(','))));
    }
    QCOMPARE(ParsedDouble(CsvValue(rows, "run", "ratio")), expected.Hits / 300.0);
    QCOMPARE(ParsedDouble(CsvValue(rows, "exact", "probability")), HitProbability(InitialSettings));
    const TInterval interval = WilsonInterval(expected.Hits, 300, 0.95);
    QCOMPARE(ParsedDouble(CsvValue(rows, "run", "ratio", 3)), interval.Low);
    QCOMPARE(ParsedDouble(CsvValue(rows, "run", "ratio", 4)), interval.High);
}

// An exact value that a double cannot tell from 1 is not shown as 0.999…9 with
// fifteen nines, nor is a run measured in millions of its standard errors.
void TAnalysisWindowTest::FiguresNextToOneAreHonest() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    WithoutRunLimit(window);
    QVERIFY(WaitForExact(window));
    window.SetCalculator([](const TTrialSettings& settings) {
        TExactFigures figures = ComputeExactFigures(settings);
        figures.Probability = 0.99999999999999989; // as computed for 1 - 10^-9000000
        return figures;
    });
    fixture.Form.CountB->setText(QStringLiteral("1"));
    RunAndStop(fixture, 50);
    QVERIFY(WaitForExact(window));
    QCOMPARE(Figure(window, "ExactValue"), QStringLiteral("> 0.999999999"));
    QCOMPARE(Figure(window, "StandardErrors"), QStringLiteral("標準誤差の -100 倍より低い"));
}

// Stopped, then a field edited: the figures say that the run's settings are
// not the fields' any more, and measure nothing against the new exact value.
void TAnalysisWindowTest::StoppedThenEditedSaysSo() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    WithoutRunLimit(window);
    RunAndStop(fixture, 30);
    QVERIFY(WaitForExact(window));
    const auto note = [&window] { return window.findChild<QLabel*>(QStringLiteral("RunNote"))->text(); };
    QVERIFY(!note().contains(QStringLiteral("違う設定")));
    QVERIFY(Figure(window, "StandardErrors").startsWith(QStringLiteral("標準誤差の")));
    fixture.Form.CountA->setText(QStringLiteral("4"));
    QVERIFY(WaitForExact(window));
    QVERIFY2(note().contains(QStringLiteral("今の欄と違う設定 (総数 99 枚、250 回引いて A 2 枚、B 2 枚、C 0 枚以上)")),
             qPrintable(note()));
    QVERIFY(note().contains(QStringLiteral("A 4 枚")));
    QCOMPARE(Figure(window, "StandardErrors"), QStringLiteral("比べられません (実行の設定が今の欄と違います)"));
    // Back to the run's settings: nothing to say.
    fixture.Form.CountA->setText(QStringLiteral("2"));
    QVERIFY(WaitForExact(window));
    QVERIFY(!note().contains(QStringLiteral("違う設定")));
}

// Narrow, a figure shows its beginning ("0.62…", never "…620659") and the
// whole text in its tooltip.
void TAnalysisWindowTest::FiguresKeepTheirBeginning() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    RunAndStop(fixture, 300);
    QVERIFY(WaitForExact(window));
    window.resize(window.minimumSizeHint());
    QTest::qWait(1);
    window.RefreshNow();
    auto* needed = window.findChild<QLineEdit*>(QStringLiteral("TrialsNeeded"));
    QVERIFY2(needed->fontMetrics().horizontalAdvance(needed->text()) > needed->width(),
             "the window must be narrower than the figure");
    for (QLineEdit* field : window.findChildren<QLineEdit*>()) {
        if (!field->isReadOnly()) {
            continue; // the box for a target, where the user types
        }
        QCOMPARE(field->cursorPosition(), 0);
        if (field->fontMetrics().horizontalAdvance(field->text()) > field->width()) {
            QVERIFY2(field->toolTip().startsWith(field->text()), qPrintable(field->toolTip()));
        }
    }
    // New text keeps the beginning in view too.
    fixture.Press();
    fixture.Ticks(3);
    window.RefreshNow();
    QCOMPARE(needed->cursorPosition(), 0);
}

// Counts of 0 (a change of settings before the first trial, hand-set totals)
// have no place on the trials' logarithmic axis: they are left off, and Qt
// has nothing to warn about.
void TAnalysisWindowTest::NothingUnderOneOnTheLogAxis() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral("[Ll]ogarithm")));
    TRunFigures run;
    run.Start(1u);
    run.Record({0, 0}, {}, InitialSettings);
    run.Record({0, 0}, {}, TTrialSettings{97, 250, 2, 2, 0});
    run.Record({1, 1}, {}, TTrialSettings{97, 250, 2, 2, 0});
    TConvergenceChart chart;
    chart.resize(400, 300);
    chart.show();
    chart.Show(run, std::nullopt);
    QCoreApplication::processEvents();
    QVERIFY(chart.TrialsAxis()->min() >= 1);
    for (const QPointF& point : chart.RatioSeries()->points()) {
        QVERIFY(point.x() >= 1);
    }
}

// The ratio axis ticks on multiples of 1, 2 or 5 times a power of ten with
// labels of just those decimals; the trial counts are written in full.
void TAnalysisWindowTest::ChartsTickOnRoundValues() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    RunAndStop(fixture, 1500);
    QVERIFY(WaitForExact(window));
    auto* chart = window.findChild<TConvergenceChart*>();
    const QValueAxis& ratio = *chart->RatioAxis();
    QCOMPARE(ratio.tickType(), QValueAxis::TicksDynamic);
    QCOMPARE(ratio.tickAnchor(), 0.0);
    const double step = ratio.tickInterval();
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    QVERIFY2(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9,
             qPrintable(QString::number(step)));
    const int decimals = std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
    QCOMPARE(ratio.labelFormat(), QStringLiteral("%.%1f").arg(decimals));
    QVERIFY((ratio.max() - ratio.min()) / step <= 10);
    const QLogValueAxis& trials = *chart->TrialsAxis();
    QCOMPARE(trials.labelFormat(), QStringLiteral("%.0f"));
    QCOMPARE(trials.min(), 1.0);
    QCOMPARE(trials.max(), 10000.0);

    // For a saved picture the axis spans every point: an SVG cannot clip.
    const QList<QPointF> points = chart->RatioSeries()->points();
    const auto outside = [&] {
        return std::any_of(points.begin(), points.end(), [&ratio](const QPointF& point) {
            return point.y() < ratio.min() || point.y() > ratio.max();
        });
    };
    QVERIFY(outside()); // on screen the first trials lie off the axis
    chart->SetWholeRange(true);
    window.RefreshNow();
    QVERIFY(!outside());
    chart->SetWholeRange(false);

    // An entry the legend shows later (the run's limit) takes a place of its
    // own: no two entries on top of each other.
    QVERIFY(window.RunLimit().has_value());
    window.RefreshNow();
    QCoreApplication::processEvents();
    QList<QRectF> entries;
    const QList<QGraphicsItem*> items = chart->chart()->legend()->childItems();
    for (QGraphicsItem* group : items) {
        for (QGraphicsItem* entry : group->childItems()) {
            if (entry->isVisible()) {
                entries.append(entry->sceneBoundingRect());
            }
        }
    }
    QCOMPARE(entries.size(), 5); // the band, the estimate, the exact, ideal and limit lines
    for (qsizetype i = 0; i < entries.size(); ++i) {
        for (qsizetype j = i + 1; j < entries.size(); ++j) {
            QVERIFY2(!entries[i].intersects(entries[j]), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
    }
}

// Where the cards' counts coincide (pool 99 gives each the same share) each
// card still shows: marks of their own shapes, dashes side by side; and marks
// only, so no line crosses counts that no trial drew.
void TAnalysisWindowTest::CountsChartTellsTheCardsApart() {
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    fixture.Press();
    fixture.Ticks(40);
    fixture.Form.Nums->setText(QStringLiteral("5000")); // counts far from the first ones
    fixture.Ticks(5);
    fixture.Press();
    QVERIFY(WaitForExact(window));
    auto* chart = window.findChild<TCountsChart*>();
    QList<QImage> marks;
    QList<qreal> dashOffsets;
    for (int card = 0; card < 3; ++card) {
        const TCountsChart::TCardSeries& series = chart->Card(card);
        QCOMPARE(series.Seen->pen().style(), Qt::NoPen);
        QVERIFY(series.Seen->pointsVisible());
        QVERIFY(!series.Seen->lightMarker().isNull());
        QVERIFY(!marks.contains(series.Seen->lightMarker()));
        marks.append(series.Seen->lightMarker());
        QVERIFY(!dashOffsets.contains(series.Exact->pen().dashOffset()));
        dashOffsets.append(series.Exact->pen().dashOffset());
        QVERIFY(series.Exact->pen().style() == Qt::CustomDashLine);
    }
    // Both runs of counts are there, with the gap between them.
    const QList<QPointF> seen = chart->Card(0).Seen->points();
    QVERIFY(seen.front().x() < 20 && seen.back().x() > 20);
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
    RunAndStop(fixture, 40);
    window.RefreshNow();
    QVERIFY2(chart.accessibleDescription().contains(
                 QStringLiteral("今の回数 250 回、推定値 %1").arg(QString::number(window.Figures().Ratio(), 'g', 6))),
             qPrintable(chart.accessibleDescription()));

    // Saved with the run's figures.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.csv"));
    QVERIFY(window.SaveTo(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray csv = saved.readAll();
    for (const char* row :
         {"\nplan,draws_50,245,,\n", "\nplan,draws_90,465,,\n", "\nplan,draws_99,733,,\n",
          "\nplan,expected_draws,272.2", "\nplan,shortfall,none,,\n", "\nplan,spacing,linear,,\n",
          "\nplan,target,0.9,,\nplan,target_draws,465,,\n", "\nplan_curve,0,0,0,\n", "\nrun,distinct_trials,40,,\n",
          "\nrun,repeat_every,1073741824,,\n", "\nobserved,draws,", "\nobserved,clopper_pearson,,"}) {
        QVERIFY2(csv.contains(row), row);
    }
    const QString image = dir.filePath(QStringLiteral("plan.png"));
    QVERIFY(window.SaveTo(image));
    // Under the caption, the three tabs' charts: the run's, the plan's, the observed draws'.
    const int height = QImage(image).height();
    QVERIFY2(height > 3 * chart.height() && height < 4 * chart.height(), qPrintable(QString::number(height)));
}

void TAnalysisWindowTest::TargetBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const QString bad = QStringLiteral("0 より大きく 100 以下の数を入れてください");
    QTest::newRow("50") << "50"
                        << "245 回";
    QTest::newRow("with a percent sign") << " 99 % "
                                         << "733 回";
    QTest::newRow("full-width digits") << QStringLiteral("５０") << "245 回";
    QTest::newRow("a fraction") << "99.9" << QStringLiteral("%1 回").arg(*FewestDrawsFor(InitialSettings, 0.999));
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
    TCalculationGate gate;
    window.PlanView()->SetCalculator(
        gate.Holding([](const TTrialSettings& settings) { return ComputeDrawPlan(settings); }));
    QSignalSpy shown(window.PlanView(), &TPlanView::PlanShown);
    fixture.Form.CountA->setText(QStringLiteral("3"));
    QTRY_COMPARE(Figure(window, "Draws50"), QStringLiteral("計算中…"));
    // Only the draw count changed: the plan stays.
    fixture.Form.findChild<QLineEdit*>(QStringLiteral("Nums"))->setText(QStringLiteral("40"));
    for (const char* text : {"5", "7", "9"}) {
        fixture.Form.CountA->setText(QString::fromLatin1(text));
    }
    QCOMPARE(gate.Started(), 1);
    gate.LetOneGo();
    QTRY_COMPARE(gate.Started(), 2);
    QCOMPARE(Figure(window, "Draws50"), QStringLiteral("計算中…"));
    gate.LetOneGo();
    QVERIFY(WaitForPlan(window));
    QCOMPARE(shown.size(), 1);
    const TTrialSettings last{99, 40, 9, 2, 0};
    QCOMPARE(window.PlanView()->Plan()->Settings.NeedA, 9);
    const auto count = [&window](std::int64_t value) { return Text(CountText(value, window.NumberStyle())); };
    QCOMPARE(Figure(window, "Draws50"), QStringLiteral("%1 回").arg(count(*FewestDrawsFor(last, 0.5))));
    QCOMPARE(Figure(window, "TargetDraws"), QStringLiteral("%1 回").arg(count(*FewestDrawsFor(last, 0.9))));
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
        QVERIFY(asked->Asks.front().first == settings);
        QCOMPARE(asked->Asks.front().second, fixture.Seconds);
    }
    QVERIFY(window.RunLimit().has_value());
    const TCycleLimit limit = *window.RunLimit();
    QCOMPARE(limit.Trials, 2048);
    QCOMPARE(Figure(window, "RunLimit"),
             QStringLiteral("%1 (%2/%3)")
                 .arg(Text(ProbabilityText(limit.Ratio(), window.NumberStyle())),
                      Text(CountText(limit.Hits, window.NumberStyle())), Text(CountText(2048, window.NumberStyle()))));
    QVERIFY(limit.Hits > 0 && limit.Hits < 2048);
    const auto note = [&window] { return window.findChild<QLabel*>(QStringLiteral("RunNote"))->text(); };
    QCOMPARE(window.Figures().Trials(), 2048);
    QVERIFY(!note().contains(QStringLiteral("繰り返し")));

    fixture.Ticks(1);
    window.RefreshNow();
    QVERIFY2(note().contains(QStringLiteral("この実行の試行は %1 回ごとに同じ試行を繰り返しています")
                                 .arg(Text(CountText(2048, window.NumberStyle())))),
             qPrintable(note()));
    // The interval counts the 2048 distinct trials only, with their own hits:
    // the limit's, as the command line counts them.
    const TInterval interval = WilsonInterval(limit.Hits, 2048, WilsonConfidence);
    QCOMPARE(Figure(window, "Interval"),
             QStringLiteral("%1 〜 %2").arg(Text(ProbabilityText(interval.Low)), Text(ProbabilityText(interval.High))));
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
