// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tests/form_fixture.h"

#include "ui/log_view.h"

#include <QScrollBar>
#include <QTextBlock>

namespace corvanel::testing {

class TLogViewTest : public QObject {
    Q_OBJECT

private slots:
    void LineStartsOnItsOwnLine_data();
    void LineStartsOnItsOwnLine();
    void UserLineLeftUnfinishedDuringARun();
    void NewLineIsScrolledIntoView();
    void CapacityDropsTheOldestLines();
};

void TLogViewTest::LineStartsOnItsOwnLine_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty log") << "" << "L\n";
    QTest::newRow("finished line") << "one\n" << "one\nL\n";
    QTest::newRow("unfinished line") << "one" << "one\nL\n";
    QTest::newRow("blank line kept") << "one\n\n" << "one\n\nL\n";
    QTest::newRow("unfinished after lines") << "one\ntwo\nthr" << "one\ntwo\nthr\nL\n";
}

void TLogViewTest::LineStartsOnItsOwnLine() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QPlainTextEdit log;
    log.setPlainText(before);
    AppendLogLine(log, QStringLiteral("L"));
    QCOMPARE(log.toPlainText(), after);
}

void TLogViewTest::UserLineLeftUnfinishedDuringARun() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    fixture.Press();
    fixture.Ticks(2);
    form.Memo1->moveCursor(QTextCursor::End);
    TypeText(form.Memo1, QStringLiteral("メモ"));
    fixture.Ticks(1);
    const QStringList expected = ExpectedRun(fixture.Seconds, {{3, InitialSettings}}).Lines;
    QCOMPARE(fixture.LogLines(),
             (QStringList{expected[0], expected[1], QStringLiteral("メモ"), expected[2]}));
}

void TLogViewTest::NewLineIsScrolledIntoView() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    fixture.Press();
    QPlainTextEdit& memo = *form.Memo1;
    // Even when the user scrolled to the top between ticks.
    for (int i = 0; i < 3; ++i) {
        fixture.Ticks(40);
        const QTextCursor newest(memo.document()->lastBlock().previous());
        QCOMPARE(newest.block().text(), fixture.LogLines().back());
        QVERIFY(memo.viewport()->rect().contains(memo.cursorRect(newest)));
        QVERIFY(memo.verticalScrollBar()->value() > 0);
        memo.verticalScrollBar()->setValue(0);
        QVERIFY(!memo.viewport()->rect().contains(memo.cursorRect(newest)));
    }
}

void TLogViewTest::CapacityDropsTheOldestLines() {
    QPlainTextEdit log;
    SetLogCapacity(log, 3);
    log.setPlainText(QStringLiteral("typed"));
    for (int i = 1; i <= 6; ++i) {
        AppendLogLine(log, QString::number(i));
    }
    QCOMPARE(log.toPlainText(), QStringLiteral("4\n5\n6\n"));
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TLogViewTest)
#include "log_view_test.moc"
