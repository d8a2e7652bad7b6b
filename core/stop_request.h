// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <atomic>
#include <stop_token>
#include <utility>

namespace corvanel {

// Whether long work should give up: a std::stop_token (a thread's or a
// calculation's), a flag a signal handler sets, both, or neither.
class TStopRequest {
public:
    TStopRequest() = default;
    TStopRequest(std::stop_token token) : token_(std::move(token)) {}
    TStopRequest(const std::atomic<bool>* flag) : flag_(flag) {}
    TStopRequest(std::stop_token token, const std::atomic<bool>* flag) : token_(std::move(token)), flag_(flag) {}

    bool Requested() const {
        return token_.stop_requested() || (flag_ != nullptr && flag_->load(std::memory_order_relaxed));
    }

private:
    std::stop_token token_;
    const std::atomic<bool>* flag_ = nullptr;
};

} // namespace corvanel
