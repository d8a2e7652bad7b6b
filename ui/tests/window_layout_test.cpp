// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace corvanel::testing {

// Pins down how the main window looks and behaves on its own, without starting a run: starting
// values, control positions, keyboard order, accessible names, the log view and the font. Each
// test builds its own TFormFixture, so nothing typed, resized or focused in one carries over to
// the next. Most checks read properties straight from the form; the window is shown only where
// focus, visibility or resizing matters. The expected positions and sizes are literal pixels, so a
// deliberate layout change has to be made here too.
class TWindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void InitialState();
    void LabelsFollowTheirText_data();
    void LabelsFollowTheirText();
    void SummaryIsCutAtTheRight();
    void ResizingKeepsControlsInPlace();
    void TabOrder();
    void FieldsHaveDistinctAccessibleNames();
    void LogIsAnEditableWrappingView();
    void WindowFont();
};

void TWindowLayoutTest::InitialState() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Corvanel"));
    QCOMPARE(form.pos(), QPoint(192, 133));
    QCOMPARE(form.size(), QSize(529, 190));
    QCOMPARE(form.Button1->text(), QStringLiteral("START!"));
    QVERIFY(!form.Timer1->Enabled());
    QCOMPARE(form.Timer1->Interval(), std::chrono::milliseconds(10));
    QVERIFY(form.Memo1->toPlainText().isEmpty());
    QVERIFY(form.Label7->text().isEmpty());
    QCOMPARE(form.Total->text(), QStringLiteral("99"));
    QCOMPARE(form.Nums->text(), QStringLiteral("250"));
    QCOMPARE(form.CountA->text(), QStringLiteral("2"));
    QCOMPARE(form.CountB->text(), QStringLiteral("2"));
    QCOMPARE(form.CountC->text(), QStringLiteral("0"));
    // Creating the window touches neither the totals nor the generator.
    QCOMPARE(fixture.Totals.TrialCount, 0);
    QCOMPARE(fixture.Totals.HitCount, 0);
    // Compared with a freshly built generator, so a single draw during construction would show up
    // without the seed being written here.
    QCOMPARE(fixture.Generator.State(), TDrawGenerator{}.State());
}

// Qt Test fills this table first, then runs LabelsFollowTheirText once for each row. Rows go from
// left to right on screen, which is why Label6 comes second.
void TWindowLayoutTest::LabelsFollowTheirText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QString>("text");
    QTest::newRow("Label1") << "Label1" << QPoint(8, 8) << QStringLiteral("総数");
    QTest::newRow("Label6") << "Label6" << QPoint(80, 8) << QStringLiteral("枚の地域で、");
    QTest::newRow("Label2") << "Label2" << QPoint(184, 8) << QStringLiteral("回引いたときAを");
    QTest::newRow("Label3") << "Label3" << QPoint(288, 8) << QStringLiteral("枚、Bを");
    QTest::newRow("Label4") << "Label4" << QPoint(344, 8) << QStringLiteral("枚、Cを");
    QTest::newRow("Label5") << "Label5" << QPoint(400, 8) << QStringLiteral("枚以上引く割合は？");
}

void TWindowLayoutTest::LabelsFollowTheirText() {
    QFETCH(QString, name);
    QFETCH(QPoint, topLeft);
    QFETCH(QString, text);
    TFormFixture fixture;
    // The lookup goes by object name, so renaming a label in the form yields null and stops the
    // row at the next check.
    auto* label = fixture.Form.findChild<QLabel*>(name);
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), topLeft);
    // Wide enough for the whole text in the window's font: nothing is cut.
    const int textWidth = QFontMetrics(label->font()).horizontalAdvance(text);
    QVERIFY2(label->width() >= textWidth, qPrintable(QStringLiteral("%1 < %2").arg(label->width()).arg(textWidth)));
    // The width check above would accept a label that is too wide; matching the size hint rules
    // out slack as well.
    QCOMPARE(label->size(), label->sizeHint());
    qInfo("%s: %d x %d in %s", qPrintable(name), label->width(), label->height(),
          qPrintable(QFontInfo(label->font()).family()));
}

void TWindowLayoutTest::SummaryIsCutAtTheRight() {
    TFormFixture fixture;
    // At roughly 12 pixels a character, 200 of them need about 2400 pixels, far beyond the label's
    // 417.
    const QString longText(200, QChar(u'割'));
    fixture.Form.Label7->setText(longText);
    QCOMPARE(fixture.Form.Label7->geometry(), QRect(8, 152, 417, 12));
    QCOMPARE(fixture.Form.Label7->wordWrap(), false);
}

void TWindowLayoutTest::ResizingKeepsControlsInPlace() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    // Equal minimum and maximum sizes would fix the window's size, and the resizes below could not
    // take effect.
    QVERIFY(form.minimumSize() != form.maximumSize());
    QList<QRect> before;
    // Direct children only: the log's inner viewport and scroll bars are laid out by the log
    // itself.
    const QList<QWidget*> controls = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        before.append(control->geometry());
    }
    // One size is larger than the initial 529x190 and one smaller, in both directions.
    for (const QSize size : {QSize(900, 600), QSize(200, 100)}) {
        form.resize(size);
        // Fails if a minimum size holds the window back, which would leave the small case
        // untested.
        QCOMPARE(form.size(), size);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QCOMPARE(controls[i]->geometry(), before[i]);
        }
    }
}

void TWindowLayoutTest::TabOrder() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    form.activateWindow();
    // Qt reports a focus widget only while the application has an active window, so the focus
    // checks must wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Total->setFocus();
    QCOMPARE(QApplication::focusWidget(), form.Total);
    // Starting from Total, seven presses come back to Total, so the whole cycle is covered,
    // wrap-around included.
    const QList<QWidget*> expected = {form.CountA, form.CountB, form.CountC, form.Button1,
                                      form.Memo1,  form.Nums,   form.Total};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Tab leaves the log rather than typing into it.
    QVERIFY(form.Memo1->toPlainText().isEmpty());
}

void TWindowLayoutTest::FieldsHaveDistinctAccessibleNames() {
    TFormFixture fixture;
    QStringList names;
    for (QLineEdit* field : fixture.Form.findChildren<QLineEdit*>()) {
        QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
        names.append(field->accessibleName());
    }
    // Guards the loop above, which would pass without checking anything if no field were found.
    QCOMPARE(names.size(), 5);
    names.removeDuplicates();
    QCOMPARE(names.size(), 5);
    QVERIFY(!fixture.Form.Memo1->accessibleName().isEmpty());
    // The button and the summary keep their texts as their names.
    QVERIFY(fixture.Form.Button1->accessibleName().isEmpty());
    QVERIFY(fixture.Form.Label7->accessibleName().isEmpty());
}

void TWindowLayoutTest::LogIsAnEditableWrappingView() {
    TFormFixture fixture;
    QPlainTextEdit& memo = *fixture.Form.Memo1;
    fixture.Form.show();
    QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // A scroll bar counts as visible only once its window is shown, hence the show() above.
    QVERIFY(memo.verticalScrollBar()->isVisible());
    QVERIFY(!memo.isReadOnly());
    QTest::keyClicks(&memo, QStringLiteral("memo"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("memo"));
}

void TWindowLayoutTest::WindowFont() {
    TFormFixture fixture;
    const QFont font = fixture.Form.font();
    QCOMPARE(font.pixelSize(), 12);
    // This is the requested family, which holds even where it is not installed; the family really
    // used is logged below.
    QCOMPARE(font.families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
    for (QWidget* control : fixture.Form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QCOMPARE(control->font().pixelSize(), 12);
    }
    qInfo("font in use: %s", qPrintable(QFontInfo(font).family()));
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TWindowLayoutTest)
#include "window_layout_test.moc"
