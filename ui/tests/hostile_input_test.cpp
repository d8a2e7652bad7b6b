// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tests/form_fixture.h"

#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>

#include <functional>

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
    const TExpectedRun expected = ExpectedRun(
        fixture.Seconds, {{TicksAroundEdit, BeforeEdit}, {TicksAroundEdit, settingsAfter}});
    QCOMPARE(fixture.LogLines(), expected.Lines);
    QCOMPARE(fixture.Summary(), expected.Summary);
    QCOMPARE(fixture.Generator.State(), expected.GeneratorState);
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
    void LookalikeTextFallsBack_data();
    void LookalikeTextFallsBack();
    void PastedLineBreaksStayInTheField_data();
    void PastedLineBreaksStayInTheField();
    void FieldsEditedBetweenEveryTick();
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
    // Too many digits for a number: each field's fallback.
    const QString digits = Repeated('1', Megabyte);
    QTest::newRow("digits in Total") << "Total" << digits << "" << TTrialSettings{99, 30, 1, 1, 1};
    QTest::newRow("digits in Nums") << "Nums" << digits << "" << TTrialSettings{50, 1, 1, 1, 1};
    QTest::newRow("digits in CountA") << "CountA" << digits << "" << TTrialSettings{50, 30, 0, 1, 1};
    QTest::newRow("digits in CountB") << "CountB" << digits << "" << TTrialSettings{50, 30, 1, 0, 1};
    QTest::newRow("digits in CountC") << "CountC" << digits << "" << TTrialSettings{50, 30, 1, 1, 0};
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
    QTest::newRow("digit, NUL, digit in Nums")
        << "Nums" << QStringLiteral("4") + QChar(u'\0') + QStringLiteral("0") << false
        << TTrialSettings{50, 1, 1, 1, 1};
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
    QTest::newRow("two lines in Total")
        << "Total" << QStringLiteral("12\n34") << QStringLiteral("12 34") << TTrialSettings{99, 30, 1, 1, 1};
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
    const auto keys = [](const QString& text) {
        return [text](QLineEdit* edit) { TypeKeys(edit, text); };
    };
    const auto standard = [](QKeySequence::StandardKey key, const QString& text = {}) {
        return [key, text](QLineEdit* edit) {
            QTest::keySequence(edit, key);
            TypeKeys(edit, text);
        };
    };
    const auto paste = [](const QString& text) {
        return [text](QLineEdit* edit) { PasteOver(edit, text); };
    };
    const TEdit edits[] = {
        {form.Nums, keys(QStringLiteral("\b")), QStringLiteral("3"), {50, 3, 1, 1, 1}},
        {form.Nums, keys(QStringLiteral("7")), QStringLiteral("37"), {50, 37, 1, 1, 1}},
        {form.Total, standard(QKeySequence::SelectAll, QStringLiteral("7")), QStringLiteral("7"), {7, 37, 1, 1, 1}},
        {form.CountA, keys(QStringLiteral("\b")), QString(), {7, 37, 0, 1, 1}},
        {form.CountA, standard(QKeySequence::Undo), QStringLiteral("1"), {7, 37, 1, 1, 1}},
        {form.CountB, standard(QKeySequence::MoveToStartOfLine, QStringLiteral("-")), QStringLiteral("-1"), {7, 37, 1, -1, 1}},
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
    for (const TEdit& edit : edits) {
        edit.Keys(edit.Field);
        QCOMPARE(edit.Field->text(), edit.Holds);
        fixture.Ticks(1);
        steps.push_back({1, edit.Settings});
    }
    const TExpectedRun expected = ExpectedRun(fixture.Seconds, steps);
    QCOMPARE(fixture.LogLines(), expected.Lines);
    QCOMPARE(fixture.Summary(), expected.Summary);
    QCOMPARE(fixture.Generator.State(), expected.GeneratorState);
}

void THostileInputTest::UserWritesInTheLogDuringARun_data() {
    QTest::addColumn<QKeySequence::StandardKey>("caret");
    QTest::addColumn<QString>("keys");
    // %1 to %4 are the run's four trial lines, %2 less its last `cut` characters.
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("cut");
    QTest::newRow("a finished line at the end")
        << QKeySequence::MoveToEndOfDocument << QStringLiteral("メモ\n") << QStringLiteral("%1\n%2\nメモ\n%3\n%4\n") << 0;
    QTest::newRow("blank lines at the end")
        << QKeySequence::MoveToEndOfDocument << QStringLiteral("\n\n") << QStringLiteral("%1\n%2\n\n\n%3\n%4\n") << 0;
    QTest::newRow("text at the start")
        << QKeySequence::MoveToStartOfDocument << QStringLiteral("上") << QStringLiteral("上%1\n%2\n%3\n%4\n") << 0;
    QTest::newRow("a line at the start")
        << QKeySequence::MoveToStartOfDocument << QStringLiteral("見出し\n") << QStringLiteral("見出し\n%1\n%2\n%3\n%4\n") << 0;
    QTest::newRow("the last line break deleted")
        << QKeySequence::MoveToEndOfDocument << QStringLiteral("\b") << QStringLiteral("%1\n%2\n%3\n%4\n") << 0;
    QTest::newRow("the last trial line cut short")
        << QKeySequence::MoveToEndOfDocument << QStringLiteral("\b\b") << QStringLiteral("%1\n%2\n%3\n%4\n") << 1;
    QTest::newRow("the log cleared")
        << QKeySequence::SelectAll << QStringLiteral("\b") << QStringLiteral("%3\n%4\n") << 0;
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
    form.show();
    fixture.Press();
    fixture.Ticks(2);
    form.Memo1->setFocus();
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
