// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The analysis window's files: the bytes of a PNG or an SVG of what a painter
// draws, the SVG's text made readable elsewhere, and a whole-or-nothing write.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace corvanel {

using TPaint = std::function<void(QPainter&)>;

// A PNG of `size` logical pixels at `ratio` device pixels each; empty when
// the image cannot be made.
QByteArray PngOf(QSize size, double ratio, const TPaint& paint);

// An SVG of `size`, its fonts sized for `dpi`, its text whole words in fonts
// that fall back to Japanese faces; empty when the painter fails.
QByteArray SvgOf(QSize size, int dpi, const QString& title, const QString& description, const TPaint& paint);

// Qt writes a text as one <text> per run of a script: the runs of one text go
// back into one element at the first one's place.
QByteArray WithWholeWords(const QByteArray& svg);
// Every font named in an SVG falls back to the reader's Japanese sans-serif faces.
QByteArray WithFallbackFonts(QByteArray svg);

// Written next to `path` and renamed over it only once whole, so a failed
// write leaves any old file as it was; `error` says why it failed.
bool WriteWhole(const QString& path, const QByteArray& content, QString* error);

} // namespace corvanel
