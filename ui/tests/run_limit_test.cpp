// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include <QAbstractEventDispatcher>
#include <QLineEdit>
#include <QLocale>
#include <QTimerEvent>

namespace corvanel::testing {

// A run whose trial count reaches the largest 32-bit count, driven by the
// run timer's own events: the run ends there as a press of the stop button
// would end it, and no count is ever shown past the limit. (How the counts
// stop at the limit is the run loop's, tested with it.)
class TRunLimitTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void RunEndsAtTheLimit();
};

void TRunLimitTest::init() {
    QLocale::setDefault(QLocale::c());
}

void TRunLimitTest::RunEndsAtTheLimit() {
    const QString lastSummary = QStringLiteral("総カウント=2147483647, 当たり=7, 割合=3.25962901267206E-9");
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.CountA->setText(QStringLiteral("251"));
    int timerId = 0;
    form.Timer1->SetStarter([&timerId](QObject& owner, std::chrono::milliseconds interval) {
        timerId = TRunTimer::StartPlatformTimer(owner, interval);
        return timerId;
    });
    fixture.Press();
    QVERIFY(timerId != 0);
    QVERIFY(QAbstractEventDispatcher::instance()->remainingTime(timerId) >= 0);
    QTimerEvent tick(timerId);
    const auto deliverTicks = [&](int count) {
        for (int i = 0; i < count; ++i) {
            QCoreApplication::sendEvent(form.Timer1, &tick);
        }
    };
    deliverTicks(2);
    fixture.Totals = {MaxTrialCount - 2, 7};

    deliverTicks(1);
    QVERIFY(fixture.Summary().startsWith(QStringLiteral("総カウント=2147483646, ")));
    deliverTicks(1);
    QCOMPARE(fixture.Summary(), lastSummary);
    QCOMPARE(form.Button1->text(), QStringLiteral("Stop !"));
    const QString logAtTheLimit = form.Memo1->toPlainText();
    const std::uint32_t stateAtTheLimit = fixture.Generator.State();

    // The next tick finds the run full and ends it.
    deliverTicks(1);
    QVERIFY(!form.Timer1->Enabled());
    QCOMPARE(form.Button1->text(), QStringLiteral("Start!"));
    // The platform timer is released, not just ignored.
    QCOMPARE(QAbstractEventDispatcher::instance()->remainingTime(timerId), -1);
    // Late ticks change nothing.
    deliverTicks(3);
    fixture.Ticks(3);
    QCOMPARE(form.Memo1->toPlainText(), logAtTheLimit);
    QCOMPARE(fixture.Summary(), lastSummary);
    QCOMPARE(fixture.Generator.State(), stateAtTheLimit);
    QCOMPARE(fixture.Totals.TrialCount, MaxTrialCount);

    // Only the trials up to the limit were logged; the counts never drive the draws.
    const TTrialSettings settings{99, 250, 251, 2, 0};
    QCOMPARE(fixture.LogLines(), ExpectedRun(fixture.Seconds, {{4, settings}}).Lines);

    // The next press starts a fresh run.
    fixture.Press();
    QCOMPARE(form.Button1->text(), QStringLiteral("Stop !"));
    fixture.Ticks(1);
    QCOMPARE(fixture.Summary(), QStringLiteral("総カウント=1, 当たり=0, 割合=0"));
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TRunLimitTest)
#include "run_limit_test.moc"
