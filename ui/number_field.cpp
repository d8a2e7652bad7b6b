#include "ui/number_field.h"

#include "text/number_text.h"

#include <QColor>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPalette>
#include <QStringList>
#include <QStyle>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvanel {

namespace {

// Beyond this many characters Qt's line edit keeps tens of bytes of undo
// record per character, so an edit of such a text keeps no undo history.
constexpr qsizetype LongText = qsizetype{1} << 16;

// A tooltip stays readable: longer texts are cut with an ellipsis.
constexpr qsizetype TooltipTextLimit = 1000;

// Qt's line edit draws its text this far inside its frame on either side.
constexpr int LineEditTextMargin = 2;

QColor Blend(const QColor& base, const QColor& tint, double share) {
    const auto mix = [share](int a, int b) {
        return static_cast<int>(a * (1.0 - share) + b * share + 0.5);
    };
    return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()),
                  mix(base.blue(), tint.blue()));
}

bool WiderThanField(const QLineEdit& field, const QString& text) {
    const int frame = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &field);
    const int room = field.width() - 2 * (frame + LineEditTextMargin);
    // Every character takes a pixel at least: a long text need not be laid out.
    if (text.size() > room) {
        return true;
    }
    return QFontMetrics(field.font()).horizontalAdvance(text) > room;
}

QString TooltipText(const QString& text) {
    if (text.size() <= TooltipTextLimit) {
        return text;
    }
    return text.left(TooltipTextLimit) + QChar(u'…');
}

// glibc keeps freed heap for reuse; after a very long text is gone, hand it
// back so the process shrinks to its old size.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

QString FallbackNotice(std::int32_t fallback) {
    return QStringLiteral("数として読めないため %1 として扱います")
        .arg(QString::fromStdString(IntText(fallback)));
}

TNumberField::TNumberField(QLineEdit& field, std::int32_t fallback)
    : QObject(&field), field_(field), fallback_(fallback), value_(fallback) {
    connect(&field_, &QLineEdit::textChanged, this, &TNumberField::Read);
    Read();
}

void TNumberField::Read() {
    const QString text = field_.text();
    const std::optional<std::int32_t> parsed = ParseFieldInt(text.toStdString());
    value_ = parsed.value_or(fallback_);
    readsAsTyped_ = parsed.has_value();
    ShowWhatIsRead();
    AfterLongEdit(text.size());
    emit ValueMayHaveChanged();
}

void TNumberField::ShowWhatIsRead() {
    const QString text = field_.text();
    QStringList tooltip;
    if (readsAsTyped_ && cueShown_) {
        field_.setPalette(QPalette()); // back to the window's
        field_.setAccessibleDescription(QString());
    } else if (!readsAsTyped_ && !cueShown_) {
        QPalette palette = field_.palette();
        palette.setColor(QPalette::Base,
                         Blend(palette.color(QPalette::Base), QColor(255, 140, 0), 0.25));
        field_.setPalette(palette);
        field_.setAccessibleDescription(FallbackNotice(fallback_));
    }
    cueShown_ = !readsAsTyped_;
    if (!readsAsTyped_) {
        tooltip.append(FallbackNotice(fallback_));
    }
    if (WiderThanField(field_, text)) {
        tooltip.append(TooltipText(text));
    }
    // Rich text built from escaped lines: a field's text is shown as typed,
    // never taken for markup.
    QStringList lines;
    for (const QString& line : tooltip) {
        lines.append(line.toHtmlEscaped());
    }
    field_.setToolTip(lines.isEmpty() ? QString()
                                      : QStringLiteral("<p style='white-space:pre'>%1</p>")
                                            .arg(lines.join(QStringLiteral("<br>"))));
}

void TNumberField::AfterLongEdit(qsizetype length) {
    const bool longEdit = std::max(length, length_) > LongText;
    const bool shrank = length_ > LongText && length <= LongText;
    length_ = length;
    if (longEdit && !forgetQueued_) {
        // Qt is still finishing the edit; the history goes once it has.
        forgetQueued_ = true;
        QMetaObject::invokeMethod(this, &TNumberField::ForgetEditHistory, Qt::QueuedConnection);
    }
    if (shrank) {
        ReturnFreedMemory();
    }
}

void TNumberField::ForgetEditHistory() {
    forgetQueued_ = false;
    if (!field_.isUndoAvailable() && !field_.isRedoAvailable()) {
        return;
    }
    const int position = field_.cursorPosition();
    const int selectionStart = field_.selectionStart();
    const int selectionEnd = field_.selectionEnd();
    // Setting the same text drops the history and changes nothing else the
    // tick reads.
    field_.setText(field_.text());
    if (selectionStart >= 0 && selectionEnd > selectionStart) {
        const int anchor = position == selectionStart ? selectionEnd : selectionStart;
        field_.setSelection(anchor, position - anchor);
    } else {
        field_.setCursorPosition(position);
    }
    ReturnFreedMemory();
}

} // namespace corvanel
