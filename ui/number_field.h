// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <QClipboard>
#include <QObject>
#include <QString>

#include <cstdint>

class QKeyEvent;
class QLineEdit;
class QMenu;

namespace corvanel {

// One entry field read as a number. The text is parsed when it changes, not
// on every tick, so a tick costs the same whatever the field holds, while the
// value is always that of the text the field holds now. A text that does not
// spell a number still reads as the fallback, and the field says so: a tinted
// background, and a tooltip and accessible description naming the value used.
// The tooltip also shows the whole text when it is wider than the field.
// Pasting, cutting or deleting a very long text (by keyboard or the context
// menu) keeps no undo record, so its memory goes with the text.
class TNumberField : public QObject {
    Q_OBJECT

public:
    TNumberField(QLineEdit& field, std::int32_t fallback);

    std::int32_t Value() const { return value_; }
    // False while the text falls back.
    bool ReadsAsTyped() const { return readsAsTyped_; }

    // The field's context menu: Qt's own, its paste, cut and delete taking
    // the same care of very long texts as the keys do, then the window's
    // actions.
    QMenu* CreateMenu();

signals:
    void ValueMayHaveChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Read();
    void ShowWhatIsRead();
    void AfterLongEdit(qsizetype length);
    bool EditLongTextFor(const QKeyEvent& key);
    bool PasteLongText(QClipboard::Mode mode);
    void Paste();
    void Cut();
    void Delete();
    void ReplaceSelection(const QString& with);

    QLineEdit& field_;
    std::int32_t fallback_;
    std::int32_t value_;
    bool readsAsTyped_ = true;
    bool cueShown_ = false;
    qsizetype length_ = 0;
};

// What a field holding `text` that falls back says about it; full-width
// digits are named as the cause.
QString FallbackNotice(std::int32_t fallback, const QString& text = {});

} // namespace corvanel
