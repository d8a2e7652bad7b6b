// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include "run/cycle_table_policy.h"

#include <QAtomicInt>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSemaphore>
#include <QTimerEvent>

#include <memory>

namespace corvanel::testing {

namespace {

// Runs the main form as a user would, by setting field texts and pressing its button, while the
// fixture supplies the clock's seconds and makes the ticks. The seconds at the press become the
// seed, and each tick makes a trial from the fields as they then stand. ExpectedRun makes the same
// trials from a seed and a list of settings, and the tests compare log lines, summary and
// generator state with it. Equal states mean that no draw was added or lost along the way. Field
// contents are kept as texts because unreadable ones are part of what is tested.
struct TFieldTexts {
    QString Total, Nums, CountA, CountB, CountC;
};

// Call it before the press, so that the first tick already reads these texts.
void SetFields(TForm1& form, const TFieldTexts& texts) {
    form.Total->setText(texts.Total);
    form.Nums->setText(texts.Nums);
    form.CountA->setText(texts.CountA);
    form.CountB->setText(texts.CountB);
    form.CountC->setText(texts.CountC);
}

} // namespace
} // namespace corvanel::testing

// These declarations must stand at global scope, which is why the namespace is closed and opened
// again around them. QTest needs them to carry the two types through its data columns.
Q_DECLARE_METATYPE(corvanel::testing::TFieldTexts)
Q_DECLARE_METATYPE(corvanel::TTrialSettings)

namespace corvanel::testing {

class TRunControlTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void CaptionsFollowTheRunState();
    void RunMatchesTheLibraries_data();
    void RunMatchesTheLibraries();
    void EditsApplyFromTheNextTick_data();
    void EditsApplyFromTheNextTick();
    void RestartKeepsTheLogAndCountsAgain();
    void StartsInTheSameSecondRepeatTheRun();
    void ZeroThresholdsGiveOnlyHits();
    void TimerTicksDriveTrials();
    void SummaryUsesTheLocaleSeparator();
    void LongTrialLeavesTheWindowAnswering();
};

// Widgets take the default locale when they are made, so this has to come before any form. It
// gives the summary a point as its decimal separator, whatever the machine's own locale.
void TRunControlTest::init() {
    QLocale::setDefault(QLocale::c());
}

void TRunControlTest::CaptionsFollowTheRunState() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    struct Step {
        const char* caption;
        bool running;
    };
    // The caption START! belongs to a form that has not run yet; once stopped, the button reads
    // Start! instead.
    const Step afterPress[] = {{"Stop !", true}, {"Start!", false}, {"Stop !", true}, {"Start!", false}};
    QCOMPARE(form.Button1->text(), QStringLiteral("START!"));
    for (const Step& step : afterPress) {
        fixture.Press();
        QCOMPARE(form.Button1->text(), QString::fromLatin1(step.caption));
        QCOMPARE(form.Timer1->Enabled(), step.running);
    }
    // The keyboard presses the focused button as well: Space, Return and
    // Enter (on the keypad) alike.
    QApplication::setActiveWindow(&form);
    // Focus takes effect only in the active window, so the form is activated first.
    form.Button1->setFocus();
    const Qt::Key keys[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter};
    // The four presses above end with the run stopped, so each key from here on flips a known
    // state.
    bool running = false;
    for (const Qt::Key key : keys) {
        QTest::keyClick(form.Button1, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        running = !running;
        QCOMPARE(form.Timer1->Enabled(), running);
        QCOMPARE(form.Button1->text(), running ? QStringLiteral("Stop !") : QStringLiteral("Start!"));
    }
    // Return in a field is no press: the button is no default button.
    form.Total->setFocus();
    QTest::keyClick(form.Total, Qt::Key_Return);
    // Three key presses have left the run going, so a Return that reached the button would stop it
    // and show up here.
    QCOMPARE(form.Timer1->Enabled(), running);
}

void TRunControlTest::RunMatchesTheLibraries_data() {
    QTest::addColumn<TFieldTexts>("fields");
    QTest::addColumn<TTrialSettings>("settings");
    QTest::addColumn<std::uint32_t>("seed");
    QTest::newRow("initial fields") << TFieldTexts{"99", "250", "2", "2", "0"} << InitialSettings << 1700000000u;
    // What an unreadable field falls back to depends on the field: 1 for the draw count here, 99
    // for the pool and 0 for the thresholds in the rows below.
    QTest::newRow("empty draw count draws once")
        << TFieldTexts{"3", "", "1", "0", "0"} << TTrialSettings{3, 1, 1, 0, 0} << 42u;
    QTest::newRow("letters in the pool give 99")
        << TFieldTexts{"abc", "300", "3", "3", "1"} << TTrialSettings{99, 300, 3, 3, 1} << 7u;
    QTest::newRow("invalid thresholds give 0")
        << TFieldTexts{"10", "20", "x", "2.5", " "} << TTrialSettings{10, 20, 0, 0, 0} << 0u;
    // Both $ and 0x start a hexadecimal number, so $20 is 32; leading blanks and a sign are read
    // as well. The seed is the largest that 32 bits hold, and the row above uses the smallest.
    QTest::newRow("hex and blanks") << TFieldTexts{"$20", "  40", "0x2", "+1", "-0"} << TTrialSettings{32, 40, 2, 1, 0}
                                    << 0xFFFFFFFFu;
}

void TRunControlTest::RunMatchesTheLibraries() {
    QFETCH(TFieldTexts, fields);
    QFETCH(TTrialSettings, settings);
    QFETCH(std::uint32_t, seed);
    TFormFixture fixture;
    // The seconds are read at the press, so they must be set before it.
    fixture.Seconds = seed;
    SetFields(fixture.Form, fields);
    fixture.Press();
    fixture.Ticks(60);

    const TExpectedRun expected = ExpectedRun(seed, {{60, settings}});
    QCOMPARE(fixture.LogLines(), expected.Lines);
    // The last line is closed as well, so the next run's first line starts on its own.
    QVERIFY(fixture.Form.Memo1->toPlainText().endsWith(QLatin1Char('\n')));
    QCOMPARE(fixture.Summary(), expected.Summary);
    QCOMPARE(fixture.Totals.TrialCount, 60);
    // Same number of draws as the model: one generator step per draw.
    QCOMPARE(fixture.Generator.State(), expected.GeneratorState);
}

void TRunControlTest::EditsApplyFromTheNextTick_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<TTrialSettings>("settingsBefore");
    QTest::addColumn<TTrialSettings>("settingsAfter");
    QTest::newRow("clearing the draw count") << "Nums"
                                             << "250"
                                             << "" << InitialSettings << TTrialSettings{99, 1, 2, 2, 0};
    // The new text gives no pool size, so the pool becomes 99; the 40 that was valid before is not
    // kept.
    QTest::newRow("letters in the pool") << "Total"
                                         << "40"
                                         << "４０枚" << TTrialSettings{40, 250, 2, 2, 0} << InitialSettings;
    QTest::newRow("raising a threshold") << "CountC"
                                         << "0"
                                         << "1" << InitialSettings << TTrialSettings{99, 250, 2, 2, 1};
}

void TRunControlTest::EditsApplyFromTheNextTick() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(TTrialSettings, settingsBefore);
    QFETCH(TTrialSettings, settingsAfter);
    TFormFixture fixture;
    auto* edit = fixture.Form.findChild<QLineEdit*>(field);
    QVERIFY(edit != nullptr);
    edit->setText(before);
    fixture.Press();
    fixture.Ticks(20);
    // With the old text selected, what is typed replaces it instead of being added to it.
    edit->selectAll();
    // An empty text has no keys to type, so Delete removes the selection instead.
    if (after.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        TypeText(edit, after);
    }
    QCOMPARE(edit->text(), after);
    fixture.Ticks(30);

    // Both parts come from one seed and one generator: the edit changes the settings from trial 21
    // on but does not start the run again.
    const TExpectedRun expected = ExpectedRun(fixture.Seconds, {{20, settingsBefore}, {30, settingsAfter}});
    QCOMPARE(fixture.LogLines(), expected.Lines);
    QCOMPARE(fixture.Summary(), expected.Summary);
    QCOMPARE(fixture.Generator.State(), expected.GeneratorState);
}

void TRunControlTest::RestartKeepsTheLogAndCountsAgain() {
    TFormFixture fixture;
    const std::uint32_t firstSeed = fixture.Seconds;
    fixture.Press();
    fixture.Ticks(5);
    fixture.Press();
    const QString summaryWhenStopped = fixture.Summary();

    // A different second gives the new run another seed, so its lines can be told from a repeat of
    // the first run.
    fixture.Seconds = firstSeed + 3;
    fixture.Press();
    // The press itself sets the count to zero, while the summary on show stays until a tick writes
    // a new one.
    QCOMPARE(fixture.Totals.TrialCount, 0);
    QCOMPARE(fixture.Summary(), summaryWhenStopped); // until the first tick
    fixture.Ticks(1);
    QVERIFY(fixture.Summary().startsWith(QStringLiteral("総カウント=1, ")));
    fixture.Ticks(2);

    const TExpectedRun first = ExpectedRun(firstSeed, {{5, InitialSettings}});
    const TExpectedRun second = ExpectedRun(firstSeed + 3, {{3, InitialSettings}});
    // The second run's 3 lines follow the first run's 5, so the log holds 8 although the summary
    // counts only 3.
    QCOMPARE(fixture.LogLines(), first.Lines + second.Lines);
    QCOMPARE(summaryWhenStopped, first.Summary);
    QCOMPARE(fixture.Summary(), second.Summary);
}

void TRunControlTest::StartsInTheSameSecondRepeatTheRun() {
    TFormFixture fixture;
    fixture.Press();
    fixture.Ticks(8);
    fixture.Press();
    // The first press stops the run and this one starts it again with the seconds unchanged, hence
    // with the same seed.
    fixture.Press();
    fixture.Ticks(8);
    const QStringList lines = fixture.LogLines();
    QCOMPARE(lines.size(), 16);
    QCOMPARE(lines.mid(8), lines.mid(0, 8));
}

// No count can be below a threshold of zero, so each trial hits. The share is then i of i, shown
// as a plain 1 without decimals.
void TRunControlTest::ZeroThresholdsGiveOnlyHits() {
    TFormFixture fixture;
    SetFields(fixture.Form, {"99", "250", "0", "0", "0"});
    fixture.Press();
    for (int i = 1; i <= 25; ++i) {
        fixture.Ticks(1);
        QVERIFY(fixture.LogLines().back().startsWith(QStringLiteral("当たり:")));
        QCOMPARE(fixture.Summary(), QStringLiteral("総カウント=%1, 当たり=%1, 割合=1").arg(i));
    }
}

void TRunControlTest::TimerTicksDriveTrials() {
    TFormFixture fixture;
    int timerId = 0;
    std::chrono::milliseconds requested{0};
    // Starts the platform timer as usual but notes the id and the interval, so that the test can
    // send tick events bearing that id.
    fixture.Form.Timer1->SetStarter([&](QObject& owner, std::chrono::milliseconds interval) {
        requested = interval;
        timerId = TRunTimer::StartPlatformTimer(owner, interval);
        return timerId;
    });
    fixture.Press();
    QVERIFY(timerId != 0);
    QCOMPARE(requested, std::chrono::milliseconds(10));
    QTimerEvent tick(timerId);
    for (int i = 0; i < 3; ++i) {
        // sendEvent delivers the tick before it returns, and the event loop is not run in between,
        // so exactly three ticks arrive.
        QCoreApplication::sendEvent(fixture.Form.Timer1, &tick);
    }
    QCOMPARE(fixture.LogLines(), ExpectedRun(fixture.Seconds, {{3, InitialSettings}}).Lines);
}

void TRunControlTest::SummaryUsesTheLocaleSeparator() {
    TFormFixture fixture;
    // One draw from a pool of 3 with A needed: hits about a third of the time.
    SetFields(fixture.Form, {"3", "1", "1", "0", "0"});
    fixture.Form.setLocale(QLocale(QLocale::German, QLocale::Germany));
    fixture.Press();
    fixture.Ticks(10);
    const TTrialSettings settings{3, 1, 1, 0, 0};
    const TExpectedRun expected = ExpectedRun(fixture.Seconds, {{10, settings}}, ",");
    // Makes sure that the test has something to show: with no hit or ten hits in ten draws the
    // share would have no decimals, and the separator would go unchecked.
    QVERIFY2(expected.Summary.contains(QStringLiteral("割合=0,")), qPrintable(expected.Summary));
    QCOMPARE(fixture.Summary(), expected.Summary);

    // A later change of the locale applies from the next tick.
    fixture.Form.setLocale(QLocale::c());
    fixture.Ticks(1);
    // The run goes on over the change: the eleventh trial rewrites the whole summary, now with a
    // point.
    QCOMPARE(fixture.Summary(), ExpectedRun(fixture.Seconds, {{11, settings}}).Summary);
}

// A long trial (seconds while its pool's table is built) is made off the
// window's thread: meanwhile the window handles its events and the ticks that
// fall due are skipped, and the lines are those of the same trials made in turn.
void TRunControlTest::LongTrialLeavesTheWindowAnswering() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    const TTrialSettings settings{99, BackgroundTableDraws, 1, 1, 0};
    SetFields(form, {"99", QString::number(BackgroundTableDraws), "1", "1", "0"});
    // Each trial held until the test lets it go; made on the window's thread,
    // it would hold the window too, and go on only when the wait runs out.
    // Shared with the worker, so a test that fails early leaves it nothing dangling.
    struct TGate {
        QSemaphore Permits;
        QAtomicInt Made = 0;
    };
    const auto gate = std::make_shared<TGate>();
    // The result of the wait is ignored, so a trial goes on after 20 seconds even without a permit
    // and cannot hang the test for good. It is counted once let go, just before it is made.
    form.SetTickMaker([gate](TRunLoop& loop, const TTrialSettings& trial) {
        (void)gate->Permits.tryAcquire(1, 20000);
        gate->Made.fetchAndAddOrdered(1);
        return loop.Tick(trial);
    });
    fixture.Press();
    QTRY_VERIFY(form.TickInFlight());
    bool handled = false;
    QTimer::singleShot(0, &form, [&handled] { handled = true; });
    // The worker may be held for 20 seconds, so an event handled within one second shows that the
    // window is not waiting for it.
    QTRY_VERIFY_WITH_TIMEOUT(handled, 1000);
    // Long enough for several ticks of 10 ms to fall due while the first trial is held; none of
    // them may make a trial or write a line.
    QTest::qWait(50);
    QCOMPARE(gate->Made.loadAcquire(), 0);
    QVERIFY(fixture.LogLines().isEmpty());

    // Three permits let three trials through; a fourth, if begun, is held at the gate while the
    // lines are awaited.
    gate->Permits.release(3);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.LogLines().size() >= 3, 30000);
    // Stopped with a trial on its way: it is counted, so it is shown.
    fixture.Press();
    // Frees a trial still held at the stop. More permits than needed do no harm, as the stopped
    // run begins no new trials.
    gate->Permits.release(100);
    QTRY_VERIFY_WITH_TIMEOUT(!form.TickInFlight(), 30000);
    // Whether a further trial was under way at the stop depends on timing, so the expected run
    // takes its length from the log, and the gate's own count confirms that no trial went
    // unlogged.
    const int trials = static_cast<int>(fixture.LogLines().size());
    QCOMPARE(trials, gate->Made.loadAcquire());
    const TExpectedRun expected = ExpectedRun(fixture.Seconds, {{trials, settings}});
    QCOMPARE(fixture.LogLines(), expected.Lines);
    QCOMPARE(fixture.Summary(), expected.Summary);
    QCOMPARE(fixture.Generator.State(), expected.GeneratorState);
    QCOMPARE(fixture.Totals.TrialCount, trials);
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TRunControlTest)
#include "run_control_test.moc"
