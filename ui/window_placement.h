// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <QRect>

class QWidget;

namespace corvanel {

// Where a window's frame goes so that all of it lies on the available screen
// area: moved, never resized, by as little as it takes. A frame larger than
// the area keeps its top left corner (the title bar) on screen.
QRect PlaceInside(const QRect& frame, const QRect& available);

// Where a window's frame of `wanted` size goes beside `owner`'s frame: on a
// side (right, below, left, above), shrunk to the room there but not below
// `minimum`, moved onto `available` and never larger than it. Of the four, the
// one that hides least of the owner, then the largest. An invalid owner puts
// it at the available area's top left.
QRect PlaceBeside(const QRect& owner, const QSize& wanted, const QSize& minimum, const QRect& available);

// Moves a top-level window inside its screen's available area.
void KeepOnScreen(QWidget& window);

} // namespace corvanel
