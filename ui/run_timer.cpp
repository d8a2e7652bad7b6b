// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/run_timer.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <utility>

namespace corvanel {

// Turns Qt timer events into calls of one handler. The enabled flag, the interval and the platform
// timer's id are kept apart: changes of the first two, and Resume, go through Restart, which
// replaces the platform timer. Pause gives the timer up and leaves the flag and interval for the
// next Restart.
TTimerUnavailable::TTimerUnavailable()
    : std::runtime_error(QCoreApplication::translate("corvanel::TRunTimer", "タイマーを取得できません").toStdString()) {
}

TRunTimer::TRunTimer(QObject* parent) : QObject(parent) {}

TRunTimer::~TRunTimer() {
    Release();
}

void TRunTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    Restart();
}

void TRunTimer::Pause() {
    Release();
}

void TRunTimer::Resume() {
    // A nonzero id means ticks are already due, so resuming twice does not put the next one off.
    if (timerId_ == 0) {
        Restart();
    }
}

void TRunTimer::SetInterval(std::chrono::milliseconds interval) {
    if (interval == interval_) {
        return;
    }
    interval_ = interval;
    Restart();
}

void TRunTimer::SetOnTimer(std::function<void()> onTimer) {
    onTimer_ = std::move(onTimer);
}

void TRunTimer::SetStarter(TStarter starter) {
    starter_ = std::move(starter);
}

int TRunTimer::StartPlatformTimer(QObject& owner, std::chrono::milliseconds interval) {
    return owner.startTimer(interval);
}

void TRunTimer::Restart() {
    Release();
    // An interval of 0 or less gives no ticks and no error, even when enabled.
    if (!enabled_ || interval_.count() <= 0) {
        return;
    }
    timerId_ = starter_(*this, interval_);
    if (timerId_ == 0) {
        throw TTimerUnavailable();
    }
}

void TRunTimer::Release() {
    if (timerId_ != 0) {
        killTimer(timerId_);
        // 0 marks that no timer is held, so releasing again does nothing.
        timerId_ = 0;
    }
}

void TRunTimer::timerEvent(QTimerEvent* event) {
    // Another timer's event on this object goes to the base class.
    if (event->timerId() != timerId_) {
        QObject::timerEvent(event);
        return;
    }
    if (onTimer_) {
        onTimer_();
    }
}

} // namespace corvanel
