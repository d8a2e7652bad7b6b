// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tests/form_fixture.h"

#include "core/cycle_table_cache.h"

#include <QLineEdit>

#include <chrono>

namespace corvanel::testing {

// A draw count long enough to hold up the window has the pool's cycle table
// built off the window's thread; the log reads the same before and after.
class TLongTrialsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { ForgetCycleTables(); }
    void cleanup() { ForgetCycleTables(); }
    void LongTrialsGetATableInTheBackground();
};

void TLongTrialsTest::LongTrialsGetATableInTheBackground() {
    // Pool -1: one card value, so the table builds in a moment.
    const TTrialSettings settings{-1, BackgroundTableDraws, 0, 0, 0};
    TFormFixture fixture;
    const TExpectedRun expected = ExpectedRun(fixture.Seconds, {{3, settings}}); // simulated: no table yet

    TForm1& form = fixture.Form;
    form.Total->setText(QStringLiteral("-1"));
    form.Nums->setText(QString::number(settings.DrawsPerTrial));
    form.CountA->setText(QStringLiteral("0"));
    form.CountB->setText(QStringLiteral("0"));
    // The test makes the ticks; the run's own timer must not add any while it waits.
    form.Timer1->SetStarter([](QObject& owner, std::chrono::milliseconds) {
        return TRunTimer::StartPlatformTimer(owner, std::chrono::hours(24 * 365));
    });
    fixture.Press();
    fixture.Ticks(1);
    QTRY_VERIFY_WITH_TIMEOUT(ReadyCycleTable(settings.PoolSize) != nullptr, 60000);
    fixture.Ticks(2);
    QCOMPARE(fixture.LogLines(), expected.Lines);
    QCOMPARE(fixture.Generator.State(), expected.GeneratorState);
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TLongTrialsTest)
#include "long_trials_test.moc"
