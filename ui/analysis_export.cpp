// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/analysis_export.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringView>
#include <QSvgGenerator>

#include <optional>

namespace corvanel {

namespace {

// The most a run of SVG text can take on its line: a full em a character.
double SvgTextMostAdvance(const QString& attributes, const QString& escaped) {
    static const QRegularExpression size(QStringLiteral("font-size=\"([0-9.]+)\""));
    static const QRegularExpression entity(QStringLiteral("&[a-z]+;"));
    const qsizetype characters = QString(escaped).replace(entity, QStringLiteral("_")).size();
    return static_cast<double>(characters) * size.match(attributes).captured(1).toDouble() * 1.2 + 2;
}

} // namespace

// Qt writes a text as one <text> per run of a script ("厳密", "な", "確率"),
// each at its own x: a reader with other fonts breaks the words apart or runs
// them into one another. The runs of one text follow each other in one group,
// in one style on one line, each within an em a character of the one before:
// they go back into one element at the first one's place.
QByteArray WithWholeWords(const QByteArray& svg) {
    static const QRegularExpression run(
        QStringLiteral("<text ([^>]*?)x=\"([-0-9.e]+)\" y=\"([-0-9.e]+)\"([^>]*)>([^<]*)</text>"));
    const QString text = QString::fromUtf8(svg);
    QString out;
    out.reserve(text.size());
    struct TRun {
        qsizetype Start = 0, End = 0;
        QString Before, After, Y, Content, X;
        double LastX = 0;
        double MostNextX = 0;
    };
    std::optional<TRun> open;
    qsizetype copied = 0;
    const auto close = [&] {
        out += QStringView(text).mid(copied, open->Start - copied);
        out += QStringLiteral("<text %1x=\"%2\" y=\"%3\"%4>%5</text>")
                   .arg(open->Before, open->X, open->Y, open->After, open->Content);
        copied = open->End;
        open.reset();
    };
    QRegularExpressionMatchIterator matches = run.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const double x = match.captured(2).toDouble();
        const double most = SvgTextMostAdvance(match.captured(1) + match.captured(4), match.captured(5));
        if (open) {
            const bool follows =
                QStringView(text).mid(open->End, match.capturedStart() - open->End).trimmed().isEmpty() &&
                match.captured(1) == open->Before && match.captured(4) == open->After && match.captured(3) == open->Y &&
                x > open->LastX && x <= open->MostNextX;
            if (follows) {
                open->Content += match.captured(5);
                open->End = match.capturedEnd();
                open->LastX = x;
                open->MostNextX = x + most;
                continue;
            }
            close();
        }
        open = TRun{match.capturedStart(),
                    match.capturedEnd(),
                    match.captured(1),
                    match.captured(4),
                    match.captured(3),
                    match.captured(5),
                    match.captured(2),
                    x,
                    x + most};
    }
    if (open) {
        close();
    }
    out += QStringView(text).mid(copied);
    return out.toUtf8();
}

// Every font named in an SVG falls back to the reader's Japanese sans-serif faces.
QByteArray WithFallbackFonts(QByteArray svg) {
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    QString text = QString::fromUtf8(svg);
    text.replace(family,
                 QStringLiteral("font-family=\"'\\1', 'IPAPGothic', 'Noto Sans CJK JP', "
                                "'Hiragino Sans', 'Yu Gothic', 'Meiryo', sans-serif\""));
    return text.toUtf8();
}

// Written to a file of its own next to `path` and renamed over it only once
// whole (QSaveFile), so a full disk leaves no part of a file and the old one
// as it was. Unbuffered, a piece at a time: buffered, Qt 6.4 commits a file
// cut short by a full disk, and names no reason for a failed flush.
bool WriteWhole(const QString& path, const QByteArray& content, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return fail(file.errorString());
    }
    qint64 done = 0;
    while (done < content.size()) {
        const qint64 written = file.write(content.constData() + done, content.size() - done);
        if (written <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            return fail(why);
        }
        done += written;
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return true;
}

QByteArray PngOf(QSize size, double ratio, const TPaint& paint) {
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&image);
        paint(painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

QByteArray SvgOf(QSize size, int dpi, const QString& title, const QString& description, const TPaint& paint) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(), size));
    // The widgets' own resolution: font sizes are written from it.
    generator.setResolution(dpi);
    generator.setTitle(title);
    generator.setDescription(description);
    QPainter painter;
    if (!painter.begin(&generator)) {
        return {};
    }
    paint(painter);
    if (!painter.end()) {
        return {};
    }
    return WithFallbackFonts(WithWholeWords(bytes));
}

} // namespace corvanel
