// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include <QEventLoop>
#include <QPushButton>

#include <optional>
#include <stdexcept>

namespace corvanel::testing {

namespace {

const QEvent::Type ThrowEvent = static_cast<QEvent::Type>(QEvent::User + 1);
const QEvent::Type QuitEvent = static_cast<QEvent::Type>(QEvent::User + 2);

// An event handler that fails, and one that ends a loop once reached.
class TFailingObject : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == ThrowEvent) {
            throw std::runtime_error("計算できません");
        }
        return QObject::event(event);
    }
};

class TQuittingObject : public QObject {
public:
    explicit TQuittingObject(QEventLoop& loop) : loop_(loop) {}
    bool event(QEvent* event) override {
        if (event->type() == QuitEvent) {
            loop_.quit();
            return true;
        }
        return QObject::event(event);
    }

private:
    QEventLoop& loop_;
};

int NeverStarts(QObject&, std::chrono::milliseconds) {
    return 0;
}

} // namespace

class TErrorDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void EscapedExceptionIsShownAndTheLoopGoesOn();
    void TimerThatCannotStart();
    void TimerKeepsItsOwnEnabledFlag();
    void FailingTicksShowOneBoxAtATime();
};

void TErrorDisplayTest::EscapedExceptionIsShownAndTheLoopGoesOn() {
    TFailingObject failing;
    QEventLoop loop;
    TQuittingObject quitting(loop);
    TShownBox shown;
    CloseNextMessageBox(shown);
    QCoreApplication::postEvent(&failing, new QEvent(ThrowEvent));
    QCoreApplication::postEvent(&quitting, new QEvent(QuitEvent));
    loop.exec(); // returns only if the quit event is still delivered after the failure

    QVERIFY(shown.Seen);
    QCOMPARE(shown.Icon, QMessageBox::Critical);
    QCOMPARE(shown.Caption, QStringLiteral("Corvanel"));
    QCOMPARE(shown.Text, QStringLiteral("計算できません"));
}

void TErrorDisplayTest::TimerThatCannotStart() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    fixture.Totals = {5, 3};
    fixture.Generator.Seed(99u);
    form.Timer1->SetStarter(NeverStarts);

    TShownBox shown;
    CloseNextMessageBox(shown);
    fixture.Press();
    QVERIFY(shown.Seen);
    QCOMPARE(shown.Icon, QMessageBox::Critical);
    QCOMPARE(shown.Caption, QStringLiteral("Corvanel"));
    QCOMPARE(shown.Text, QStringLiteral("タイマーを取得できません"));

    // The run was set up before the timer failed; the caption was not changed.
    QCOMPARE(fixture.Totals.TrialCount, 0);
    QCOMPARE(fixture.Totals.HitCount, 0);
    TDrawGenerator seeded;
    seeded.Seed(fixture.Seconds);
    QCOMPARE(fixture.Generator.State(), seeded.State());
    QCOMPARE(form.Button1->text(), QStringLiteral("START!"));
    QVERIFY(form.Timer1->Enabled());

    // So the next press takes the stop branch.
    fixture.Press();
    QCOMPARE(form.Button1->text(), QStringLiteral("Start!"));
    QVERIFY(!form.Timer1->Enabled());
    QVERIFY(form.Memo1->toPlainText().isEmpty());

    // With a timer to be had, runs start again.
    form.Timer1->SetStarter(TRunTimer::StartPlatformTimer);
    fixture.Press();
    QCOMPARE(form.Button1->text(), QStringLiteral("Stop !"));
    QVERIFY(form.Timer1->Enabled());
}

void TErrorDisplayTest::TimerKeepsItsOwnEnabledFlag() {
    TRunTimer timer;
    timer.SetInterval(std::chrono::milliseconds(10));
    int starts = 0;
    timer.SetStarter([&starts](QObject&, std::chrono::milliseconds) {
        ++starts;
        return 0;
    });
    QVERIFY_THROWS_EXCEPTION(TTimerUnavailable, timer.SetEnabled(true));
    QVERIFY(timer.Enabled());
    // Enabling what counts as enabled asks for no timer.
    timer.SetEnabled(true);
    QCOMPARE(starts, 1);
    timer.SetEnabled(false);
    QVERIFY(!timer.Enabled());
    // A new interval on a disabled timer asks for none either.
    timer.SetInterval(std::chrono::milliseconds(20));
    QCOMPARE(starts, 1);
}

// A tick that keeps failing: while its box is open no tick falls due, so no
// box opens over it; once closed, the run goes on.
void TErrorDisplayTest::FailingTicksShowOneBoxAtATime() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    const auto fail = [](TRunLoop&, const TTrialSettings&) -> std::optional<TTickOutput> {
        throw std::runtime_error("計算できません");
    };
    form.SetTickMaker(fail);
    qsizetype mostBoxes = 0;
    // Well after the first box opened, with ticks due every 10 ms: count the
    // boxes up, let the ticks succeed and close them all.
    QTimer::singleShot(300, &form, [&] {
        QList<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
                boxes.append(box);
            }
        }
        mostBoxes = boxes.size();
        form.SetTickMaker([](TRunLoop& loop, const TTrialSettings& settings) { return loop.Tick(settings); });
        for (QMessageBox* box : boxes) {
            box->done(QMessageBox::Ok);
        }
    });
    fixture.Press();
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.LogLines().isEmpty(), 5000);
    QCOMPARE(mostBoxes, 1);
    QVERIFY(form.Timer1->Enabled());
    fixture.Press();
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TErrorDisplayTest)
#include "error_display_test.moc"
