// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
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

QRect PlaceBeside(const QRect& owner, const QSize& wanted, const QSize& minimum, const QRect& available) {
    if (!available.isValid()) {
        return QRect(owner.topLeft(), wanted);
    }
    const QSize size = wanted.boundedTo(available.size());
    const QSize least = minimum.boundedTo(size);
    if (!owner.isValid()) {
        return QRect(available.topLeft(), size);
    }
    // Room on each side, in wide arithmetic: the owner may lie partly off screen.
    const std::int64_t right =
        std::int64_t{available.x()} + available.width() - (std::int64_t{owner.x()} + owner.width());
    const std::int64_t left = std::int64_t{owner.x()} - available.x();
    const std::int64_t below =
        std::int64_t{available.y()} + available.height() - (std::int64_t{owner.y()} + owner.height());
    const std::int64_t above = std::int64_t{owner.y()} - available.y();
    // As long as the room allows, but no shorter than the minimum.
    const auto fit = [](std::int64_t room, int shortest, int longest) {
        return static_cast<int>(std::clamp<std::int64_t>(room, shortest, longest));
    };
    const int rightWidth = fit(right, least.width(), size.width());
    const int leftWidth = fit(left, least.width(), size.width());
    const int belowHeight = fit(below, least.height(), size.height());
    const int aboveHeight = fit(above, least.height(), size.height());
    const QRect sides[] = {
        QRect(owner.x() + owner.width(), owner.y(), rightWidth, size.height()),
        QRect(owner.x(), owner.y() + owner.height(), size.width(), belowHeight),
        QRect(owner.x() - leftWidth, owner.y(), leftWidth, size.height()),
        QRect(owner.x(), owner.y() - aboveHeight, size.width(), aboveHeight),
    };
    const auto area = [](const QRect& rect) { return std::int64_t{rect.width()} * rect.height(); };
    QRect best;
    std::int64_t bestHidden = 0;
    for (const QRect& side : sides) {
        const QRect placed = PlaceInside(side, available);
        const std::int64_t hidden = area(placed.intersected(owner));
        if (best.isNull() || hidden < bestHidden || (hidden == bestHidden && area(placed) > area(best))) {
            best = placed;
            bestHidden = hidden;
        }
    }
    return best;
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
