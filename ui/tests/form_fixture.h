// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// Shared by the window's tests: a window over a model of its own with a clock
// the test sets, the expected output of a run computed from the libraries
// alone, and a watcher for the error display's message boxes.

#include "core/draw_generator.h"
#include "core/trial_engine.h"
#include "run/run_loop.h"
#include "ui/Unit1.h"
#include "ui/application.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

namespace corvanel::testing {

struct TFormFixture {
    TRunTotals Totals;
    TDrawGenerator Generator;
    std::uint32_t Seconds = 1700000000u;
    TForm1 Form{Totals, Generator, [this] { return Seconds; }};

    // A click on the start/stop button, delivered as a real mouse event.
    void Press() { QTest::mouseClick(Form.Button1, Qt::LeftButton); }

    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            Form.Timer1Timer();
        }
    }
    // The window shown, a run started with `ticks` lines logged, and the
    // keyboard in the log: where a user's edits of the log begin.
    void RunWithLogFocused(int ticks) {
        Form.show();
        Press();
        Ticks(ticks);
        Form.Memo1->setFocus();
    }
    // The log as lines, without the empty line after the last line break.
    QStringList LogLines() const {
        QStringList lines = Form.Memo1->toPlainText().split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.back().isEmpty()) {
            lines.pop_back();
        }
        return lines;
    }
    QString Summary() const { return Form.Label7->text(); }
};

// Types `text` as a user would, one key event per character; unlike
// QTest::keyClicks it takes characters beyond Latin-1.
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

// What a run shows, worked out without the window.
struct TExpectedRun {
    QStringList Lines;
    QString Summary;
    std::uint32_t GeneratorState = 0;
};

// `count` ticks of a run seeded with `seed`, settings changing after each
// (trials, settings) step.
struct TRunStep {
    int Trials;
    TTrialSettings Settings;
};
inline TExpectedRun ExpectedRun(std::uint32_t seed, const std::vector<TRunStep>& steps,
                                std::string_view decimalSeparator = ".") {
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.SetDecimalSeparator(decimalSeparator);
    loop.Start(seed);
    TExpectedRun run;
    for (const TRunStep& step : steps) {
        for (int i = 0; i < step.Trials; ++i) {
            run.Lines.append(QString::fromStdString(loop.Tick(step.Settings)->Line));
        }
    }
    run.Summary = QString::fromStdString(loop.Summary());
    run.GeneratorState = generator.State();
    return run;
}

// The fields' initial texts as settings.
inline constexpr TTrialSettings InitialSettings{99, 250, 2, 2, 0};

// What the error display showed; the box is closed as soon as it is seen.
struct TShownBox {
    bool Seen = false;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString Caption;
    QString Text;
};

// Arms a look at the next modal message box: it runs inside the box's own
// event loop, records what the box shows and closes it. Until the box is up it
// looks again on each pass of the loop, a bounded number of times.
inline void CloseNextMessageBox(TShownBox& shown, int passesLeft = 100) {
    QTimer::singleShot(0, [&shown, passesLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (passesLeft > 0) {
                CloseNextMessageBox(shown, passesLeft - 1);
            }
            return;
        }
        shown.Seen = true;
        shown.Icon = box->icon();
        shown.Caption = box->windowTitle();
        shown.Text = box->text();
        box->done(QMessageBox::Ok);
    });
}

} // namespace corvanel::testing

// Every window test runs under the program's own application object, so
// exceptions reach the same error display as in the program.
#define CORVANEL_TEST_MAIN(TestClass)                                                                                  \
    int main(int argc, char** argv) {                                                                                  \
        corvanel::TApplication application(argc, argv);                                                                \
        application.setAttribute(Qt::AA_Use96Dpi, true);                                                               \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
