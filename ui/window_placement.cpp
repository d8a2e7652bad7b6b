// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_placement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace corvanel {

namespace {

// The start of a span of `length` within [low, low + room): moved in from
// whichever side it crosses, the low side winning when it cannot fit.
// Wide arithmetic: a rectangle near the ends of int must not overflow.
int PlaceSpan(int start, int length, int low, int room) {
    const std::int64_t high = std::int64_t{low} + room;
    std::int64_t placed = start;
    if (placed + length > high) {
        placed = high - length;
    }
    return static_cast<int>(std::max<std::int64_t>(placed, low));
}

} // namespace

QRect PlaceInside(const QRect& frame, const QRect& available) {
    if (!available.isValid()) {
        return frame;
    }
    QRect placed = frame;
    placed.moveTo(PlaceSpan(frame.x(), frame.width(), available.x(), available.width()),
                  PlaceSpan(frame.y(), frame.height(), available.y(), available.height()));
    return placed;
}

void KeepOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect frame = window.frameGeometry();
    const QRect placed = PlaceInside(frame, screen->availableGeometry());
    if (placed != frame) {
        window.move(placed.topLeft()); // move() places the frame
    }
}

} // namespace corvanel
