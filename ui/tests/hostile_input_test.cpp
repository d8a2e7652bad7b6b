// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include "text/number_text.h"
#include "ui/number_field.h"

#include <QAccessible>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace corvanel::testing {

namespace {

// Field texts set before each run, chosen so that every field's fallback
// differs from its value before the edit under test.
constexpr TTrialSettings BeforeEdit{50, 30, 1, 1, 1};

void SetBeforeEditFields(TForm1& form) {
    form.Total->setText(QStringLiteral("50"));
    form.Nums->setText(QStringLiteral("30"));
    form.CountA->setText(QStringLiteral("1"));
    form.CountB->setText(QStringLiteral("1"));
    form.CountC->setText(QStringLiteral("1"));
}

QLineEdit* Field(TForm1& form, const QString& name) {
    return form.findChild<QLineEdit*>(name);
}

// Replaces the field's text with `text` through the clipboard, as a user's
// select-all and paste would.
void PasteOver(QWidget* widget, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keySequence(widget, QKeySequence::SelectAll);
    QTest::keySequence(widget, QKeySequence::Paste);
}

// Types `keys` as a user would: '\n' is the Return key, '\b' Backspace.
void TypeKeys(QWidget* widget, const QString& keys) {
    for (const QChar key : keys) {
        if (key == QLatin1Char('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
        } else if (key == QLatin1Char('\b')) {
            QTest::keyClick(widget, Qt::Key_Backspace);
        } else {
            TypeText(widget, QString(key));
        }
    }
}

constexpr qsizetype Megabyte = qsizetype{1} << 20;

QString Repeated(char character, qsizetype count) {
    return QString(count, QLatin1Char(character));
}

// Ticks on each side of the edit under test.
constexpr int TicksAroundEdit = 5;

// A run a few ticks in, with the fields apart from their initial values;
// returns the field whose edit is under test.
QLineEdit* RunUpToEdit(TFormFixture& fixture, const QString& field) {
    SetBeforeEditFields(fixture.Form);
    fixture.Press();
    fixture.Ticks(TicksAroundEdit);
    return Field(fixture.Form, field);
}

// The run must show exactly the lines of the same run made by the libraries,
// with the settings changing where the field was edited.
void CheckRunAcrossEdit(const TFormFixture& fixture, const TTrialSettings& settingsAfter) {
    const TExpectedRun expected =
        ExpectedRun(fixture.Seconds, {{TicksAroundEdit, BeforeEdit}, {TicksAroundEdit, settingsAfter}});
    QCOMPARE(fixture.LogLines(), expected.Lines);
    QCOMPARE(fixture.Summary(), expected.Summary);
    QCOMPARE(fixture.Generator.State(), expected.GeneratorState);
}

// The cue a field shows: tinted, and a note of the value used instead.
bool ShowsFallbackCue(const TForm1& form, const QLineEdit& field) {
    return field.palette().color(QPalette::Base) != form.palette().color(QPalette::Base);
}

} // namespace
} // namespace corvanel::testing

Q_DECLARE_METATYPE(corvanel::TTrialSettings)
Q_DECLARE_METATYPE(QKeySequence::StandardKey)

namespace corvanel::testing {

class THostileInputTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void MegabytePasteDuringARun_data();
    void MegabytePasteDuringARun();
    void MegabyteEditKeepsNoUndoHistory_data();
    void MegabyteEditKeepsNoUndoHistory();
    void LookalikeTextFallsBack_data();
    void LookalikeTextFallsBack();
    void PastedLineBreaksStayInTheField_data();
    void PastedLineBreaksStayInTheField();
    void FieldsEditedBetweenEveryTick();
    void FallbackIsShownOnTheField_data();
    void FallbackIsShownOnTheField();
    void TooltipShowsTextWiderThanTheField_data();
    void TooltipShowsTextWiderThanTheField();
    void UserWritesInTheLogDuringARun_data();
    void UserWritesInTheLogDuringARun();
};

void THostileInputTest::init() {
    QLocale::setDefault(QLocale::c());
}

void THostileInputTest::MegabytePasteDuringARun_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("typedAtTheEnd");
    QTest::addColumn<TTrialSettings>("settings");
    // Too many digits for a number: the field's fallback.
    QTest::newRow("digits in Nums") << "Nums" << Repeated('1', Megabyte) << "" << TTrialSettings{50, 1, 1, 1, 1};
    // Leading blanks and zeros may run as long as they like: still a number,
    // as long as the field keeps the whole text.
    QTest::newRow("blanks, then 12, in Total")
        << "Total" << Repeated(' ', Megabyte) + QStringLiteral("12") << "" << TTrialSettings{12, 30, 1, 1, 1};
    QTest::newRow("zeros, then 40, in Nums")
        << "Nums" << Repeated('0', Megabyte) + QStringLiteral("40") << "" << TTrialSettings{50, 40, 1, 1, 1};
    QTest::newRow("hex zeros, then 2, in CountB")
        << "CountB" << QStringLiteral("0x") + Repeated('0', Megabyte) + QStringLiteral("2") << ""
        << TTrialSettings{50, 30, 1, 2, 1};
    QTest::newRow("zeros pasted, 3 typed after them, in CountC")
        << "CountC" << Repeated('0', Megabyte) << "3" << TTrialSettings{50, 30, 1, 1, 3};
    QTest::newRow("zeros pasted, a blank typed after them, in Total")
        << "Total" << Repeated('0', Megabyte) << " " << TTrialSettings{99, 30, 1, 1, 1};
}

void THostileInputTest::MegabytePasteDuringARun() {
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    QFETCH(QString, typedAtTheEnd);
    QFETCH(TTrialSettings, settings);
    TFormFixture fixture;
    QLineEdit* edit = RunUpToEdit(fixture, field);
    QVERIFY(edit != nullptr);

    PasteOver(edit, pasted);
    QTest::keyClick(edit, Qt::Key_End);
    TypeText(edit, typedAtTheEnd);
    // The field keeps every character: it has no length limit.
    QCOMPARE(edit->text().size(), pasted.size() + typedAtTheEnd.size());
    QVERIFY(edit->text() == pasted + typedAtTheEnd);
    fixture.Ticks(TicksAroundEdit);

    CheckRunAcrossEdit(fixture, settings);
    QVERIFY(fixture.Form.Timer1->Enabled());
}

void THostileInputTest::MegabyteEditKeepsNoUndoHistory_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength"); // 0: a caret at selectionStart
    // "paste", "cut", "delete", "backspace", a field menu action's name, or text to type
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caret");
    const QString zeros = Repeated('0', Megabyte);
    const int all = static_cast<int>(Megabyte) + 1;
    QTest::newRow("pasted over all") << "5" << 0 << 1 << "paste" << zeros + "4" << all;
    QTest::newRow("pasted at a caret") << "12" << 1 << 0 << "paste"
                                       << "1" + zeros + "42" << all + 1;
    QTest::newRow("all deleted") << zeros + "4" << 0 << all << "delete"
                                 << "" << 0;
    QTest::newRow("the zeros erased") << zeros + "4" << 0 << all - 1 << "backspace"
                                      << "4" << 0;
    QTest::newRow("all cut") << zeros + "4" << 0 << all << "cut"
                             << "" << 0;
    QTest::newRow("typed over all") << zeros + "4" << all << -all << "7"
                                    << "7" << 1;
    // The same through the field's context menu.
    QTest::newRow("menu: pasted over all") << "5" << 0 << 1 << "edit-paste" << zeros + "4" << all;
    QTest::newRow("menu: all cut") << zeros + "4" << 0 << all << "edit-cut"
                                   << "" << 0;
    QTest::newRow("menu: the zeros deleted") << zeros + "4" << 0 << all - 1 << "edit-delete"
                                             << "4" << 0;
}

// Qt's line edit keeps an undo record for every character an edit inserts or
// removes, and never frees it; megabyte edits are made without one, so their
// memory goes with the text. The text, the caret and the clipboard end up as
// Qt's own edit would leave them.
void THostileInputTest::MegabyteEditKeepsNoUndoHistory() {
    QFETCH(QString, before);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    QFETCH(int, caret);
    TFormFixture fixture;
    QLineEdit* edit = fixture.Form.CountB;
    edit->setText(before);
    edit->setSelection(selectionStart, selectionLength);
    const QString selected = edit->selectedText();
    QApplication::clipboard()->setText(Repeated('0', Megabyte) + QStringLiteral("4"));
    if (keys == QStringLiteral("paste")) {
        QTest::keySequence(edit, QKeySequence::Paste);
    } else if (keys == QStringLiteral("cut")) {
        QTest::keySequence(edit, QKeySequence::Cut);
        QVERIFY(QApplication::clipboard()->text() == selected);
    } else if (keys == QStringLiteral("delete")) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else if (keys == QStringLiteral("backspace")) {
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else if (keys.startsWith(QStringLiteral("edit-"))) {
        auto* number = edit->findChild<TNumberField*>();
        QVERIFY(number != nullptr);
        const std::unique_ptr<QMenu> menu(number->CreateMenu());
        QAction* action = menu->findChild<QAction*>(keys);
        QVERIFY(action != nullptr);
        QVERIFY(action->isEnabled());
        action->trigger();
        if (keys == QStringLiteral("edit-cut")) {
            QVERIFY(QApplication::clipboard()->text() == selected);
        }
    } else {
        TypeText(edit, keys);
    }
    QVERIFY(edit->text() == after);
    QVERIFY(!edit->isUndoAvailable());
    QCOMPARE(edit->cursorPosition(), caret);
    QCOMPARE(fixture.Form.CurrentSettings().NeedB, FieldInt(after.toStdString(), 0));

    // Ordinary edits keep their history.
    edit->clear();
    TypeText(edit, QStringLiteral("3"));
    QVERIFY(edit->isUndoAvailable());
    QTest::keySequence(edit, QKeySequence::Undo);
    QVERIFY(edit->text().isEmpty());
}

void THostileInputTest::LookalikeTextFallsBack_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typed"); // else pasted
    QTest::addColumn<TTrialSettings>("settings");
    QTest::newRow("full-width digits typed in Nums")
        << "Nums" << QStringLiteral("１２") << true << TTrialSettings{50, 1, 1, 1, 1};
    QTest::newRow("ASCII and full-width digit typed in CountA")
        << "CountA" << QStringLiteral("1２") << true << TTrialSettings{50, 30, 0, 1, 1};
    QTest::newRow("full-width minus typed in CountB")
        << "CountB" << QStringLiteral("－3") << true << TTrialSettings{50, 30, 1, 0, 1};
    QTest::newRow("ideographic space before digits in Total")
        << "Total" << QStringLiteral("　12") << true << TTrialSettings{99, 30, 1, 1, 1};
    QTest::newRow("no-break space before digits in Total")
        << "Total" << QStringLiteral("\u00A012") << false << TTrialSettings{99, 30, 1, 1, 1};
    QTest::newRow("Arabic-Indic digits in Nums")
        << "Nums" << QStringLiteral("٤٠") << false << TTrialSettings{50, 1, 1, 1, 1};
    QTest::newRow("digit beyond the basic plane in CountC")
        << "CountC" << QStringLiteral("\U0001D7D0") << false << TTrialSettings{50, 30, 1, 1, 0};
    // The text does not end at a NUL: what follows it still counts.
    QTest::newRow("digit, NUL, digit in Nums") << "Nums" << QStringLiteral("4") + QChar(u'\0') + QStringLiteral("0")
                                               << false << TTrialSettings{50, 1, 1, 1, 1};
}

void THostileInputTest::LookalikeTextFallsBack() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, typed);
    QFETCH(TTrialSettings, settings);
    TFormFixture fixture;
    QLineEdit* edit = RunUpToEdit(fixture, field);
    QVERIFY(edit != nullptr);
    if (typed) {
        QTest::keySequence(edit, QKeySequence::SelectAll);
        TypeText(edit, text);
    } else {
        PasteOver(edit, text);
    }
    QCOMPARE(edit->text(), text);
    fixture.Ticks(TicksAroundEdit);
    CheckRunAcrossEdit(fixture, settings);
}

void THostileInputTest::PastedLineBreaksStayInTheField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<TTrialSettings>("settings");
    QTest::newRow("two lines in Total") << "Total" << QStringLiteral("12\n34") << QStringLiteral("12 34")
                                        << TTrialSettings{99, 30, 1, 1, 1};
    QTest::newRow("a copied line in Nums")
        << "Nums" << QStringLiteral("12\n") << QStringLiteral("12 ") << TTrialSettings{50, 1, 1, 1, 1};
    QTest::newRow("a CRLF line in CountA")
        << "CountA" << QStringLiteral("3\r\n") << QStringLiteral("3  ") << TTrialSettings{50, 30, 0, 1, 1};
    QTest::newRow("a line break first in CountC")
        << "CountC" << QStringLiteral("\n2") << QStringLiteral(" 2") << TTrialSettings{50, 30, 1, 1, 0};
}

// A single-line field takes pasted line breaks into its text and shows each as
// a blank; a tick reads the text the field holds, so the value falls back just
// as it would for the blank the user sees.
void THostileInputTest::PastedLineBreaksStayInTheField() {
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(TTrialSettings, settings);
    TFormFixture fixture;
    QLineEdit* edit = RunUpToEdit(fixture, field);
    QVERIFY(edit != nullptr);
    PasteOver(edit, pasted);
    QCOMPARE(edit->text(), pasted);
    QCOMPARE(edit->displayText(), shown);
    fixture.Ticks(TicksAroundEdit);
    CheckRunAcrossEdit(fixture, settings);
}

void THostileInputTest::FieldsEditedBetweenEveryTick() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    SetBeforeEditFields(form);
    struct TEdit {
        QLineEdit* Field;
        std::function<void(QLineEdit*)> Keys;
        QString Holds;
        TTrialSettings Settings;
    };
    const auto keys = [](const QString& text) { return [text](QLineEdit* edit) { TypeKeys(edit, text); }; };
    const auto standard = [](QKeySequence::StandardKey key, const QString& text = {}) {
        return [key, text](QLineEdit* edit) {
            QTest::keySequence(edit, key);
            TypeKeys(edit, text);
        };
    };
    const auto paste = [](const QString& text) { return [text](QLineEdit* edit) { PasteOver(edit, text); }; };
    const TEdit edits[] = {
        {form.Nums, keys(QStringLiteral("\b")), QStringLiteral("3"), {50, 3, 1, 1, 1}},
        {form.Nums, keys(QStringLiteral("7")), QStringLiteral("37"), {50, 37, 1, 1, 1}},
        {form.Total, standard(QKeySequence::SelectAll, QStringLiteral("7")), QStringLiteral("7"), {7, 37, 1, 1, 1}},
        {form.CountA, keys(QStringLiteral("\b")), QString(), {7, 37, 0, 1, 1}},
        {form.CountA, standard(QKeySequence::Undo), QStringLiteral("1"), {7, 37, 1, 1, 1}},
        {form.CountB,
         standard(QKeySequence::MoveToStartOfLine, QStringLiteral("-")),
         QStringLiteral("-1"),
         {7, 37, 1, -1, 1}},
        {form.CountC, paste(QStringLiteral("$2")), QStringLiteral("$2"), {7, 37, 1, -1, 2}},
        {form.Total, standard(QKeySequence::SelectAll, QStringLiteral("\b")), QString(), {99, 37, 1, -1, 2}},
        {form.Nums, standard(QKeySequence::SelectAll, QStringLiteral("x")), QStringLiteral("x"), {99, 1, 1, -1, 2}},
        {form.Nums, standard(QKeySequence::Undo), QStringLiteral("37"), {99, 37, 1, -1, 2}},
        {form.Total, keys(QStringLiteral(" 5")), QStringLiteral(" 5"), {5, 37, 1, -1, 2}},
        {form.Total, keys(QStringLiteral(" ")), QStringLiteral(" 5 "), {99, 37, 1, -1, 2}},
        {form.Total, keys(QStringLiteral("\b")), QStringLiteral(" 5"), {5, 37, 1, -1, 2}},
        {form.CountB, standard(QKeySequence::Redo), QStringLiteral("-1"), {5, 37, 1, -1, 2}},
        {form.Nums, paste(QStringLiteral("0")), QStringLiteral("0"), {5, 0, 1, -1, 2}},
    };
    fixture.Press();
    fixture.Ticks(1);
    std::vector<TRunStep> steps{{1, BeforeEdit}};
    QSignalSpy edited(&form, &TForm1::SettingsEdited);
    for (const TEdit& edit : edits) {
        edited.clear();
        const QString before = edit.Field->text();
        edit.Keys(edit.Field);
        QCOMPARE(edit.Field->text(), edit.Holds);
        // What another window reads is what the next tick reads, and it hears of each change.
        QVERIFY(form.CurrentSettings() == edit.Settings);
        if (before != edit.Holds) {
            QVERIFY(!edited.isEmpty());
        }
        fixture.Ticks(1);
        steps.push_back({1, edit.Settings});
    }
    const TExpectedRun expected = ExpectedRun(fixture.Seconds, steps);
    QCOMPARE(fixture.LogLines(), expected.Lines);
    QCOMPARE(fixture.Summary(), expected.Summary);
    QCOMPARE(fixture.Generator.State(), expected.GeneratorState);
}

void THostileInputTest::FallbackIsShownOnTheField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notice"); // empty: the text is read as typed
    QTest::addColumn<TTrialSettings>("settings");
    const QString asOne = QStringLiteral("数として読めないため 1 として扱います");
    const QString asZero = QStringLiteral("数として読めないため 0 として扱います");
    const QString as99 = QStringLiteral("数として読めないため 99 として扱います");
    // What a Japanese input method types.
    QTest::newRow("full-width digits in Nums")
        << "Nums"
        << "２５０" << QStringLiteral("全角数字は数として読めないため 1 として扱います。半角数字で入力してください")
        << TTrialSettings{50, 1, 1, 1, 1};
    QTest::newRow("a full-width digit among others in CountA")
        << "CountA"
        << "1０" << QStringLiteral("全角数字は数として読めないため 0 として扱います。半角数字で入力してください")
        << TTrialSettings{50, 30, 0, 1, 1};
    QTest::newRow("digit grouping in Nums") << "Nums"
                                            << "1,000" << asOne << TTrialSettings{50, 1, 1, 1, 1};
    QTest::newRow("a trailing blank in Total") << "Total"
                                               << "12 " << as99 << TTrialSettings{99, 30, 1, 1, 1};
    QTest::newRow("emptied CountB") << "CountB"
                                    << "" << asZero << TTrialSettings{50, 30, 1, 0, 1};
    QTest::newRow("letters in CountC") << "CountC"
                                       << "two" << asZero << TTrialSettings{50, 30, 1, 1, 0};
    QTest::newRow("leading blanks in Total") << "Total"
                                             << "  12"
                                             << "" << TTrialSettings{12, 30, 1, 1, 1};
    QTest::newRow("hex in Total") << "Total"
                                  << "$A"
                                  << "" << TTrialSettings{10, 30, 1, 1, 1};
}

// A field whose text falls back says so, and which value is used, until its
// text is a number again; what is read does not change.
void THostileInputTest::FallbackIsShownOnTheField() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, notice);
    QFETCH(TTrialSettings, settings);
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    QLineEdit* edit = RunUpToEdit(fixture, field);
    QVERIFY(edit != nullptr);
    QVERIFY(!ShowsFallbackCue(form, *edit));
    QTest::keySequence(edit, QKeySequence::SelectAll);
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        TypeText(edit, text);
    }
    QCOMPARE(edit->text(), text);
    QCOMPARE(ShowsFallbackCue(form, *edit), !notice.isEmpty());
    QCOMPARE(edit->accessibleDescription(), notice);
    QVERIFY2(edit->toolTip().contains(notice), qPrintable(edit->toolTip()));
    QCOMPARE(edit->toolTip().isEmpty(), notice.isEmpty());
    fixture.Ticks(TicksAroundEdit);
    CheckRunAcrossEdit(fixture, settings);

    // A number again: the cue goes.
    QTest::keySequence(edit, QKeySequence::SelectAll);
    TypeText(edit, QStringLiteral("7"));
    QVERIFY(!ShowsFallbackCue(form, *edit));
    QVERIFY(edit->accessibleDescription().isEmpty());
    QVERIFY(edit->toolTip().isEmpty());
}

void THostileInputTest::TooltipShowsTextWiderThanTheField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the largest pool") << "Total"
                                      << "2147483647" << true;
    QTest::newRow("a pool that fits") << "Total"
                                      << "99" << false;
    QTest::newRow("a long threshold") << "CountA"
                                      << "12345" << true;
    QTest::newRow("markup is shown as typed") << "Nums"
                                              << "<b>1</b>&amp;" << true;
}

void THostileInputTest::TooltipShowsTextWiderThanTheField() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    TFormFixture fixture;
    QLineEdit* edit = Field(fixture.Form, field);
    QVERIFY(edit != nullptr);
    PasteOver(edit, text);
    const QString tooltip = edit->toolTip();
    QCOMPARE(tooltip.contains(text.toHtmlEscaped()), shown);
    // Screen readers read the tooltip where the description is empty: what
    // they get is plain text, never the tooltip's markup.
    const QString read = QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Description);
    QVERIFY2(!read.contains(QStringLiteral("<p")) && !read.contains(QStringLiteral("<br")), qPrintable(read));
    QCOMPARE(read.isEmpty(), !shown);
    if (shown && edit->findChild<TNumberField*>()->ReadsAsTyped()) {
        QCOMPARE(read, text);
    }
    if (shown) {
        // The tooltip shows the text itself, not what it would mean as markup.
        QTextDocument shownText;
        shownText.setHtml(tooltip);
        QVERIFY2(shownText.toPlainText().contains(text), qPrintable(shownText.toPlainText()));
    }
}

void THostileInputTest::UserWritesInTheLogDuringARun_data() {
    QTest::addColumn<QKeySequence::StandardKey>("caret");
    QTest::addColumn<QString>("keys");
    // %1 to %4 are the run's four trial lines, %2 less its last `cut` characters.
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("cut");
    QTest::newRow("a finished line at the end") << QKeySequence::MoveToEndOfDocument << QStringLiteral("メモ\n")
                                                << QStringLiteral("%1\n%2\nメモ\n%3\n%4\n") << 0;
    QTest::newRow("blank lines at the end")
        << QKeySequence::MoveToEndOfDocument << QStringLiteral("\n\n") << QStringLiteral("%1\n%2\n\n\n%3\n%4\n") << 0;
    QTest::newRow("text at the start") << QKeySequence::MoveToStartOfDocument << QStringLiteral("上")
                                       << QStringLiteral("上%1\n%2\n%3\n%4\n") << 0;
    QTest::newRow("a line at the start") << QKeySequence::MoveToStartOfDocument << QStringLiteral("見出し\n")
                                         << QStringLiteral("見出し\n%1\n%2\n%3\n%4\n") << 0;
    QTest::newRow("the last line break deleted")
        << QKeySequence::MoveToEndOfDocument << QStringLiteral("\b") << QStringLiteral("%1\n%2\n%3\n%4\n") << 0;
    QTest::newRow("the last trial line cut short")
        << QKeySequence::MoveToEndOfDocument << QStringLiteral("\b\b") << QStringLiteral("%1\n%2\n%3\n%4\n") << 1;
    QTest::newRow("the log cleared") << QKeySequence::SelectAll << QStringLiteral("\b") << QStringLiteral("%3\n%4\n")
                                     << 0;
    QTest::newRow("the log replaced by an unfinished line")
        << QKeySequence::SelectAll << QStringLiteral("x") << QStringLiteral("x\n%3\n%4\n") << 0;
}

// Whatever the user writes stays where it was written, and every trial line
// still begins on a line of its own at the end of the log.
void THostileInputTest::UserWritesInTheLogDuringARun() {
    QFETCH(QKeySequence::StandardKey, caret);
    QFETCH(QString, keys);
    QFETCH(QString, log);
    QFETCH(int, cut);
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    fixture.RunWithLogFocused(2);
    QTest::keySequence(form.Memo1, caret);
    TypeKeys(form.Memo1, keys);
    fixture.Ticks(2);

    QStringList lines = ExpectedRun(fixture.Seconds, {{4, InitialSettings}}).Lines;
    lines[1].chop(cut);
    QString expected = log;
    for (int i = 0; i < 4; ++i) {
        expected.replace(QStringLiteral("%%1").arg(i + 1), lines[i]);
    }
    QCOMPARE(form.Memo1->toPlainText(), expected);
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::THostileInputTest)
#include "hostile_input_test.moc"
