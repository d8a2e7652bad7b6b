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
    const std::int64_t right = std::int64_t{available.x()} + available.width() - (std::int64_t{owner.x()} + owner.width());
    const std::int64_t left = std::int64_t{owner.x()} - available.x();
    const std::int64_t below = std::int64_t{available.y()} + available.height() - (std::int64_t{owner.y()} + owner.height());
    const std::int64_t above = std::int64_t{owner.y()} - available.y();
    const auto fit = [](std::int64_t room, int length) {
        return static_cast<int>(std::clamp<std::int64_t>(room, 0, length));
    };
    struct TSide {
        QRect Frame;
        bool Holds;
    };
    const int rightWidth = fit(right, size.width());
    const int leftWidth = fit(left, size.width());
    const int belowHeight = fit(below, size.height());
    const int aboveHeight = fit(above, size.height());
    const TSide sides[] = {
        {QRect(owner.x() + owner.width(), owner.y(), rightWidth, size.height()), rightWidth >= least.width()},
        {QRect(owner.x(), owner.y() + owner.height(), size.width(), belowHeight), belowHeight >= least.height()},
        {QRect(owner.x() - leftWidth, owner.y(), leftWidth, size.height()), leftWidth >= least.width()},
        {QRect(owner.x(), owner.y() - aboveHeight, size.width(), aboveHeight), aboveHeight >= least.height()},
    };
    const TSide* best = nullptr;
    for (const TSide& side : sides) {
        const std::int64_t area = std::int64_t{side.Frame.width()} * side.Frame.height();
        if (side.Holds && (best == nullptr || area > std::int64_t{best->Frame.width()} * best->Frame.height())) {
            best = &side;
        }
    }
    if (best != nullptr) {
        return PlaceInside(best->Frame, available);
    }
    // No room beside it: the corner that hides least of the owner.
    const QRect corners[] = {
        QRect(QPoint(available.right() - size.width() + 1, available.bottom() - size.height() + 1), size),
        QRect(QPoint(available.left(), available.bottom() - size.height() + 1), size),
        QRect(QPoint(available.right() - size.width() + 1, available.top()), size),
        QRect(available.topLeft(), size),
    };
    const QRect* leastHidden = &corners[0];
    const auto hidden = [&owner](const QRect& frame) {
        const QRect overlap = frame.intersected(owner);
        return std::int64_t{overlap.width()} * overlap.height();
    };
    for (const QRect& corner : corners) {
        if (hidden(corner) < hidden(*leastHidden)) {
            leastHidden = &corner;
        }
    }
    return *leastHidden;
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
