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

// Where a window's frame of `wanted` size goes beside `owner`'s frame: on the
// side (right, below, left, above) with the most room of those that hold
// `minimum`, shrunk to that room, and never larger than `available`. Where no
// side holds it, it covers as little of the owner as a corner of the screen
// allows. An invalid owner puts it at the available area's top left.
QRect PlaceBeside(const QRect& owner, const QSize& wanted, const QSize& minimum, const QRect& available);

// Moves a top-level window inside its screen's available area.
void KeepOnScreen(QWidget& window);

} // namespace corvanel
