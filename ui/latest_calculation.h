// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// One slow calculation at a time on a pool thread, for the newest ask only:
// an ask made while one runs waits for it to end (and asks it to stop, for a
// calculation that looks at its stop token), and the older result is dropped
// unseen. So a burst of edits costs at most one stale calculation, and what
// shows is always the newest ask's.

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

namespace corvanel {

template <typename TAsk, typename TResult>
class TLatestCalculation {
public:
    using TCalculate = std::function<TResult(const TAsk&, std::stop_token)>;
    // With the ask and its result; nothing when it threw or was stopped.
    using TDone = std::function<void(const TAsk&, const std::optional<TResult>&)>;
    using TSame = std::function<bool(const TAsk&, const TAsk&)>;

    TLatestCalculation(TCalculate calculate, TSame same, TDone done)
        : calculate_(std::move(calculate)), same_(std::move(same)), done_(std::move(done)) {
        QObject::connect(&watcher_, &QFutureWatcherBase::finished, &watcher_, [this] { Finished(); });
    }
    TLatestCalculation(const TLatestCalculation&) = delete;
    TLatestCalculation& operator=(const TLatestCalculation&) = delete;
    // A calculation still running is asked to stop; it holds only copies.
    ~TLatestCalculation() { stop_.request_stop(); }

    void SetCalculate(TCalculate calculate) { calculate_ = std::move(calculate); }

    // Works `ask` out unless it is the one running or waiting already.
    void Ask(const TAsk& ask) {
        if (running_ && !dropped_ && !next_ && same_(*running_, ask)) {
            return;
        }
        if (running_) {
            next_ = ask;
            stop_.request_stop();
            return;
        }
        Start(ask);
    }
    // Nothing running is wanted any more.
    void Drop() {
        next_.reset();
        if (running_) {
            dropped_ = true;
            stop_.request_stop();
        }
    }
    bool Pending() const { return running_.has_value() && !dropped_; }
    // The ask whose result is to come, if any.
    std::optional<TAsk> Wanted() const {
        if (next_) {
            return next_;
        }
        return dropped_ ? std::nullopt : running_;
    }

private:
    static std::optional<TResult> Run(TCalculate calculate, TAsk ask, std::stop_token stop) {
        try {
            return calculate(ask, stop);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    void Start(const TAsk& ask) {
        running_ = ask;
        dropped_ = false;
        stop_ = std::stop_source();
        watcher_.setFuture(QtConcurrent::run(Run, calculate_, ask, stop_.get_token()));
    }

    void Finished() {
        const std::optional<TResult> result = watcher_.result();
        const TAsk ask = *running_;
        const bool dropped = dropped_;
        running_.reset();
        dropped_ = false;
        if (next_) {
            const TAsk next = *next_;
            next_.reset();
            Start(next);
            return;
        }
        if (!dropped) {
            done_(ask, result);
        }
    }

    TCalculate calculate_;
    TSame same_;
    TDone done_;
    QFutureWatcher<std::optional<TResult>> watcher_;
    std::stop_source stop_;
    std::optional<TAsk> running_;
    std::optional<TAsk> next_;
    bool dropped_ = false;
};

} // namespace corvanel
