// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Closes the real program's window in a chosen state. Qt loads this plugin
// into the unchanged program only when asked to by the environment:
//   QT_PLUGIN_PATH=<dir holding generic/>  QT_QPA_GENERIC_PLUGINS=corvanelclosedriver:<state>
// with <state> one of idle, running, stopped, error (the box saying no timer
// is to be had is open). Once the window is in that state the driver closes
// it; whether the program then ends with exit code 0, and with nothing left
// allocated under LeakSanitizer, is for the test to see. A state that is not
// reached, or a program that goes on once its window is closed, ends the
// process with exit code 3.

#include "ui/run_timer.h"

#include <QApplication>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace corvanel::testing {

namespace {

using namespace std::chrono_literals;

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "close driver: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::_Exit(3);
}

int NeverStarts(QObject&, std::chrono::milliseconds) {
    return 0;
}

// The program's window and the controls the driver works with, found by name.
struct TWindow {
    QWidget* Form = nullptr;
    QPushButton* Button1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    static TWindow Find() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QStringLiteral("Form1") && widget->isVisible()) {
                return {widget, widget->findChild<QPushButton*>(QStringLiteral("Button1")),
                        widget->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))};
            }
        }
        return {};
    }
    bool Complete() const { return Form != nullptr && Button1 != nullptr && Memo1 != nullptr; }
    QString Caption() const { return Button1->text(); }
    qsizetype LogLines() const { return Memo1->toPlainText().count(QLatin1Char('\n')); }
};

// Steps run in order; each waits until its condition holds, then acts.
// Conditions are looked at on a short timer, and each action runs from an
// event of its own, so one that opens a modal box does not stop the looking.
struct TStep {
    QString Waits;
    std::function<bool(const TWindow&)> Ready;
    std::function<void(const TWindow&)> Act;
};

class TCloseDriver : public QObject {
public:
    TCloseDriver(QString state, std::vector<TStep> steps) : state_(std::move(state)), steps_(std::move(steps)) {
        poll_.setInterval(5ms);
        connect(&poll_, &QTimer::timeout, this, &TCloseDriver::Poll);
        poll_.start();
        watchdog_.setSingleShot(true);
        connect(&watchdog_, &QTimer::timeout, this, [this] {
            Fail(next_ < steps_.size()
                     ? QStringLiteral("state %1: still waiting for %2").arg(state_, steps_[next_].Waits)
                     : QStringLiteral("state %1: the program went on after its window closed").arg(state_));
        });
        watchdog_.start(20s);
        // Qt deletes the driver after the event loop is gone: no timer may be left.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            poll_.stop();
            watchdog_.stop();
        });
    }

private:
    void Poll() {
        const TWindow window = TWindow::Find();
        if (next_ == steps_.size() || !window.Complete() || !steps_[next_].Ready(window)) {
            return;
        }
        const TStep& step = steps_[next_++];
        if (next_ == steps_.size()) {
            poll_.stop();
            std::fprintf(stderr, "close driver: closing the window, state %s\n", qPrintable(state_));
        }
        QTimer::singleShot(0, this, [act = step.Act] {
            const TWindow now = TWindow::Find();
            if (!now.Complete()) {
                Fail(QStringLiteral("the window went away"));
            }
            act(now);
        });
    }

    QString state_;
    std::vector<TStep> steps_;
    std::size_t next_ = 0;
    QTimer poll_;
    QTimer watchdog_;
};

bool CaptionIs(const TWindow& window, const char* caption) {
    return window.Caption() == QLatin1String(caption);
}

void Press(const TWindow& window) {
    window.Button1->click();
}

// The window's own close, as its close button asks for: the window goes and,
// being the last one, takes the event loop with it.
void Close(const TWindow& window) {
    window.Form->close();
}

// Takes away the run timer's platform timer, then presses the button.
void PressWithNoTimer(const TWindow& window) {
    // The driver is built with the same run timer code as the program.
    auto* timer = static_cast<TRunTimer*>(window.Form->findChild<QObject*>(QStringLiteral("Timer1")));
    if (timer == nullptr) {
        Fail(QStringLiteral("no Timer1"));
    }
    timer->SetStarter(NeverStarts);
    Press(window);
}

std::vector<TStep> StepsTo(const QString& state) {
    const auto idle = [](const TWindow& w) { return CaptionIs(w, "START!"); };
    const auto running = [](const TWindow& w) { return CaptionIs(w, "Stop !") && w.LogLines() >= 3; };
    const auto stopped = [](const TWindow& w) { return CaptionIs(w, "Start!"); };
    const auto errorShown = [](const TWindow&) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr && box->isVisible() && box->icon() == QMessageBox::Critical &&
            box->text() == QStringLiteral("タイマーを取得できません");
    };
    const QString window = QStringLiteral("the window");
    const QString trials = QStringLiteral("three trials");
    if (state == QStringLiteral("idle")) {
        return {{window, idle, Close}};
    }
    if (state == QStringLiteral("running")) {
        return {{window, idle, Press}, {trials, running, Close}};
    }
    if (state == QStringLiteral("stopped")) {
        return {{window, idle, Press}, {trials, running, Press}, {QStringLiteral("the stop"), stopped, Close}};
    }
    if (state == QStringLiteral("error")) {
        return {{window, idle, PressWithNoTimer}, {QStringLiteral("the error box"), errorShown, Close}};
    }
    Fail(QStringLiteral("unknown state '%1'").arg(state));
}

} // namespace

class TCloseDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "close_driver.json")

public:
    QObject* create(const QString&, const QString& state) override { return new TCloseDriver(state, StepsTo(state)); }
};

} // namespace corvanel::testing

#include "close_driver.moc"
