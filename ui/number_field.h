#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class QKeyEvent;
class QLineEdit;

namespace corvanel {

// One entry field read as a number. The text is parsed when it changes, not
// on every tick, so a tick costs the same whatever the field holds, while the
// value is always that of the text the field holds now. A text that does not
// spell a number still reads as the fallback, and the field says so: a tinted
// background, and a tooltip and accessible description naming the value used.
// The tooltip also shows the whole text when it is wider than the field.
// Pasting, cutting or deleting a very long text by keyboard keeps no undo
// record, so its memory goes with the text.
class TNumberField : public QObject {
    Q_OBJECT

public:
    TNumberField(QLineEdit& field, std::int32_t fallback);

    std::int32_t Value() const { return value_; }
    // False while the text falls back.
    bool ReadsAsTyped() const { return readsAsTyped_; }

signals:
    void ValueMayHaveChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Read();
    void ShowWhatIsRead();
    void AfterLongEdit(qsizetype length);
    bool EditLongTextFor(const QKeyEvent& key);
    void ReplaceSelection(const QString& with);

    QLineEdit& field_;
    std::int32_t fallback_;
    std::int32_t value_;
    bool readsAsTyped_ = true;
    bool cueShown_ = false;
    qsizetype length_ = 0;
};

// What a field that falls back says about it.
QString FallbackNotice(std::int32_t fallback);

} // namespace corvanel
