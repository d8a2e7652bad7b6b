// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/number_field.h"

#include "text/number_text.h"
#include "ui/copyable_text.h"

#include <QAction>
#include <QClipboard>
#include <QColor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QStringList>
#include <QStyle>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvanel {

namespace {

// Qt's line edit keeps an undo record of 20 bytes for every character an edit
// inserts or removes, and never gives that room back. Keyboard edits that
// insert or remove more characters than this are made without undo.
constexpr qsizetype LongText = qsizetype{1} << 16;

// A tooltip stays readable: longer texts are cut with an ellipsis.
constexpr qsizetype TooltipTextLimit = 1000;

// Qt's line edit draws its text this far inside its frame on either side.
constexpr int LineEditTextMargin = 2;

QColor Blend(const QColor& base, const QColor& tint, double share) {
    const auto mix = [share](int a, int b) { return static_cast<int>(a * (1.0 - share) + b * share + 0.5); };
    return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()), mix(base.blue(), tint.blue()));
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

QString FallbackNotice(std::int32_t fallback, const QString& text) {
    const QString value = QString::fromStdString(IntText(fallback));
    // What a Japanese input method types by default: name it, as it looks
    // like any other number.
    const bool fullWidthDigits = std::any_of(text.begin(), text.end(), [](QChar character) {
        return character >= QChar(u'０') && character <= QChar(u'９');
    });
    if (fullWidthDigits) {
        return TNumberField::tr("全角数字は数として読めないため %1 として扱います。半角数字で入力してください")
            .arg(value);
    }
    //: A field's tooltip and accessible description when its text is no number.
    return TNumberField::tr("数として読めないため %1 として扱います").arg(value);
}

TNumberField::TNumberField(QLineEdit& field, std::int32_t fallback)
    : QObject(&field), field_(field), fallback_(fallback), value_(fallback) {
    connect(&field_, &QLineEdit::textChanged, this, &TNumberField::Read);
    field_.installEventFilter(this);
    field_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&field_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QMenu* menu = CreateMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(field_.mapToGlobal(position));
    });
    Read();
}

QMenu* TNumberField::CreateMenu() {
    QMenu* menu = field_.createStandardContextMenu();
    // Qt's own entries for these; newer Qt names them, older Qt only labels them.
    struct TReroutedAction {
        QString Name;
        const char* QtLabel;
        void (TNumberField::*Edit)();
    };
    const TReroutedAction rerouted[] = {
        {QStringLiteral("edit-paste"), "&Paste", &TNumberField::Paste},
        {QStringLiteral("edit-cut"), "Cu&t", &TNumberField::Cut},
        {QStringLiteral("edit-delete"), "Delete", &TNumberField::Delete},
    };
    // Each of Qt's actions gives way to one that looks the same.
    for (QAction* original : menu->actions()) {
        const QString label = original->text().section(QLatin1Char('\t'), 0, 0);
        for (const TReroutedAction& action : rerouted) {
            if (original->objectName() != action.Name &&
                label != QCoreApplication::translate("QLineEdit", action.QtLabel)) {
                continue;
            }
            auto* replacement = new QAction(original->icon(), original->text(), menu);
            replacement->setObjectName(action.Name);
            replacement->setEnabled(original->isEnabled());
            connect(replacement, &QAction::triggered, this, action.Edit);
            menu->insertAction(original, replacement);
            menu->removeAction(original);
            break;
        }
    }
    AddWindowActions(*menu, field_);
    return menu;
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
    } else if (!readsAsTyped_ && !cueShown_) {
        QPalette palette = field_.palette();
        palette.setColor(QPalette::Base, Blend(palette.color(QPalette::Base), QColor(255, 140, 0), 0.25));
        field_.setPalette(palette);
    }
    cueShown_ = !readsAsTyped_;
    const QString notice = readsAsTyped_ ? QString() : FallbackNotice(fallback_, text);
    if (!notice.isEmpty()) {
        tooltip.append(notice);
    }
    const bool wide = WiderThanField(field_, text);
    if (wide) {
        tooltip.append(TooltipText(text));
    }
    // Rich text built from escaped lines: a field's text is shown as typed,
    // never taken for markup.
    QStringList lines;
    for (const QString& line : tooltip) {
        lines.append(line.toHtmlEscaped());
    }
    field_.setToolTip(
        lines.isEmpty() ? QString()
                        : QStringLiteral("<p style='white-space:pre'>%1</p>").arg(lines.join(QStringLiteral("<br>"))));
    // Plain text for screen readers, which read the tooltip, markup and all,
    // where the description is empty; the field's text they read anyway.
    const QString description = !notice.isEmpty() ? notice : wide ? TooltipText(text) : QString();
    if (field_.accessibleDescription() != description) {
        field_.setAccessibleDescription(description);
    }
}

void TNumberField::AfterLongEdit(qsizetype length) {
    const bool shrank = length_ > LongText && length <= LongText;
    length_ = length;
    if (shrank) {
        ReturnFreedMemory();
    }
}

bool TNumberField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &field_ && event->type() == QEvent::LanguageChange) {
        ShowWhatIsRead(); // its words again, in the new language
    }
    if (watched == &field_ && event->type() == QEvent::KeyPress && !field_.isReadOnly() &&
        EditLongTextFor(static_cast<QKeyEvent&>(*event))) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool TNumberField::EditLongTextFor(const QKeyEvent& key) {
    if (key.matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert pastes the X11 selection, as in Qt's own handling.
        const bool selection =
            key.key() == Qt::Key_Insert && key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        return PasteLongText(selection ? QClipboard::Selection : QClipboard::Clipboard);
    }
    if (field_.selectedText().size() <= LongText) {
        return false;
    }
    if (key.matches(QKeySequence::Cut)) {
        Cut();
        return true;
    }
    if (key.key() == Qt::Key_Delete || key.key() == Qt::Key_Backspace) {
        Delete();
        return true;
    }
    const QString typed = key.text();
    const bool command = (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
    if (!command && !typed.isEmpty() && typed.front().isPrint()) {
        ReplaceSelection(typed);
        return true;
    }
    return false;
}

bool TNumberField::PasteLongText(QClipboard::Mode mode) {
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    if (pasted.size() <= LongText && field_.selectedText().size() <= LongText) {
        return false;
    }
    ReplaceSelection(pasted);
    return true;
}

void TNumberField::Paste() {
    if (!PasteLongText(QClipboard::Clipboard)) {
        field_.paste();
    }
}

void TNumberField::Cut() {
    if (field_.selectedText().size() > LongText) {
        QGuiApplication::clipboard()->setText(field_.selectedText());
        ReplaceSelection(QString());
    } else {
        field_.cut();
    }
}

void TNumberField::Delete() {
    if (field_.selectedText().size() > LongText) {
        ReplaceSelection(QString());
    } else if (field_.hasSelectedText()) {
        field_.del();
    }
}

void TNumberField::ReplaceSelection(const QString& with) {
    const int start = field_.hasSelectedText() ? field_.selectionStart() : field_.cursorPosition();
    const qsizetype end = start + field_.selectedText().size();
    const QString text = field_.text();
    // setText keeps no undo record, where Qt's own edit keeps one per character.
    field_.setText(text.left(start) + with + text.mid(end));
    field_.setCursorPosition(static_cast<int>(start + with.size()));
}

} // namespace corvanel
