// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace corvanel {

// Raised when the window system has no timer to give.
class TTimerUnavailable : public std::runtime_error {
public:
    TTimerUnavailable();
};

// A timer whose Enabled flag is its own, not whether a platform timer is
// running: when starting fails the flag stays set (so the next press of the
// button sees a run in progress) and TTimerUnavailable is thrown.
// Like every Qt timer, ticks that fall due while one is handled do not queue up.
class TRunTimer : public QObject {
public:
    // Obtains a platform timer for `owner`; returns its id, 0 when there is none.
    using TStarter = std::function<int(QObject& owner, std::chrono::milliseconds interval)>;

    explicit TRunTimer(QObject* parent = nullptr);
    ~TRunTimer() override;

    bool Enabled() const { return enabled_; }
    // Enabling may throw TTimerUnavailable, with Enabled() already true.
    void SetEnabled(bool enabled);

    // No ticks until Resume, Enabled() unchanged: while a tick's error is
    // shown, a tick that keeps failing would open box over box. Resuming may
    // throw TTimerUnavailable.
    void Pause();
    void Resume();

    std::chrono::milliseconds Interval() const { return interval_; }
    void SetInterval(std::chrono::milliseconds interval);

    void SetOnTimer(std::function<void()> onTimer);

    // Test seam: where platform timers come from.
    void SetStarter(TStarter starter);

    static int StartPlatformTimer(QObject& owner, std::chrono::milliseconds interval);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void Restart();
    void Release();

    bool enabled_ = false;
    std::chrono::milliseconds interval_{1000};
    int timerId_ = 0;
    std::function<void()> onTimer_;
    TStarter starter_ = StartPlatformTimer;
};

} // namespace corvanel
