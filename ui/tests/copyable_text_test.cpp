// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include "ui/copyable_text.h"
#include "ui/language.h"
#include "ui/number_field.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace corvanel::testing {

namespace {

QAction* ActionNamed(const QMenu& menu, const QString& objectName) {
    for (QAction* action : menu.actions()) {
        if (action->objectName() == objectName) {
            return action;
        }
    }
    return nullptr;
}

// The menu's entries after its last separator; empty when it has none.
QList<QAction*> AfterLastSeparator(const QMenu& menu) {
    const QList<QAction*> actions = menu.actions();
    for (qsizetype i = actions.size(); i > 0; --i) {
        if (actions[i - 1]->isSeparator()) {
            return actions.mid(i);
        }
    }
    return {};
}

} // namespace

class TCopyableTextTest : public QObject {
    Q_OBJECT

private slots:
    void SummaryIsSelectableButNotTabbedTo();
    void SummarySelectionOutlivesTicks();
    void SummaryMenuCopies_data();
    void SummaryMenuCopies();
    void AllOfTheSummaryCopiedDuringARun();
    void TooltipsLeadToTheAnalysis();
    void MenusListTheWindowsActions();
    void LogMenuCopiesDuringARun();
    void QtTranslationsOnlyInJapanese();
};

// A drag with the mouse selects part of the summary; it never joins the tab
// order, and it stays a plain label until the mouse reaches for it.
void TCopyableTextTest::SummaryIsSelectableButNotTabbedTo() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    QApplication::setActiveWindow(&form);
    fixture.Press();
    fixture.Ticks(1);
    QLabel& summary = *form.Label7;
    QVERIFY(!summary.textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QCOMPARE(summary.contextMenuPolicy(), Qt::CustomContextMenu);

    const int lineMiddle = summary.height() / 2;
    const int fiveCharacters = QFontMetrics(summary.font()).horizontalAdvance(summary.text().left(5));
    QTest::mousePress(&summary, Qt::LeftButton, {}, QPoint(0, lineMiddle));
    QMouseEvent drag(QEvent::MouseMove, QPointF(fiveCharacters, lineMiddle),
                     summary.mapToGlobal(QPointF(fiveCharacters, lineMiddle)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&summary, &drag);
    QTest::mouseRelease(&summary, Qt::LeftButton, {}, QPoint(fiveCharacters, lineMiddle));
    QCOMPARE(summary.selectedText(), QStringLiteral("総カウント"));
    QCOMPARE(summary.focusPolicy() & Qt::TabFocus, 0);
    QCOMPARE(QApplication::focusWidget(), &summary); // where Ctrl+C goes
    QApplication::clipboard()->clear();
    QTest::keySequence(&summary, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("総カウント"));

    // Focus elsewhere with nothing selected: plain again.
    summary.setSelection(0, 0);
    form.Total->setFocus();
    QVERIFY(!summary.textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

// The summary is replaced on every tick; a selection made in it stays on
// the same places, so Ctrl+C copies them from the newest summary.
void TCopyableTextTest::SummarySelectionOutlivesTicks() {
    TFormFixture fixture;
    QLabel& summary = *fixture.Form.Label7;
    fixture.Form.show();
    fixture.Press();
    fixture.Ticks(1);
    QTest::mouseClick(&summary, Qt::LeftButton);
    summary.setSelection(0, 7);
    QCOMPARE(summary.selectedText(), QStringLiteral("総カウント=1"));
    fixture.Ticks(1);
    QCOMPARE(summary.selectedText(), QStringLiteral("総カウント=2"));
    summary.setFocus();
    QApplication::clipboard()->clear();
    QTest::keySequence(&summary, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("総カウント=2"));
    // Past the end of a shorter text the selection is cut, not lost.
    summary.setSelection(3, 5);
    ShowSummary(summary, QStringLiteral("総カウント"));
    QCOMPARE(summary.selectedText(), QStringLiteral("ント"));
}

void TCopyableTextTest::SummaryMenuCopies_data() {
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("copied");
    QTest::newRow("nothing selected: the whole line") << -1 << 0 << QString();
    QTest::newRow("the selection") << 0 << 5 << QStringLiteral("総カウント");
}

void TCopyableTextTest::SummaryMenuCopies() {
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, copied);
    TFormFixture fixture;
    fixture.Form.show();
    fixture.Press();
    fixture.Ticks(3);
    QLabel& summary = *fixture.Form.Label7;
    if (selectionStart >= 0) {
        EnableSelection(summary);
        summary.setSelection(selectionStart, selectionLength);
    }
    const std::unique_ptr<QMenu> menu(CreateSummaryMenu(summary));
    QApplication::clipboard()->clear();
    QAction* copy = menu->actions().value(0);
    QVERIFY(copy != nullptr && copy->isEnabled());
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), copied.isEmpty() ? fixture.Summary() : copied);
}

// Selected whole, the summary stays selected whole as its numbers grow and
// shrink, so a copy during a run is the whole current summary.
void TCopyableTextTest::AllOfTheSummaryCopiedDuringARun() {
    TFormFixture fixture;
    fixture.Form.show();
    fixture.Press();
    fixture.Ticks(1);
    QLabel& summary = *fixture.Form.Label7;
    const std::unique_ptr<QMenu> menu(CreateSummaryMenu(summary));
    menu->actions().value(1)->trigger(); // すべて選択
    QCOMPARE(summary.selectedText(), fixture.Summary());
    qsizetype shortest = fixture.Summary().size();
    qsizetype longest = shortest;
    for (int i = 0; i < 40; ++i) {
        fixture.Ticks(1);
        shortest = std::min(shortest, fixture.Summary().size());
        longest = std::max(longest, fixture.Summary().size());
        QCOMPARE(summary.selectedText(), fixture.Summary());
    }
    QVERIFY(shortest < longest); // the text did change length on the way
    summary.setFocus();
    QApplication::clipboard()->clear();
    QTest::keySequence(&summary, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), fixture.Summary());
}

// Nothing in the main window's fixed layout points to the analysis window:
// the log's and the summary's tooltips, and what screen readers say of them,
// name the menu entry and its shortcut, in plain text.
void TCopyableTextTest::TooltipsLeadToTheAnalysis() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    for (QWidget* control : std::initializer_list<QWidget*>{form.Memo1, form.Label7}) {
        for (const QString& text : {control->toolTip(), control->accessibleDescription()}) {
            QVERIFY2(text.contains(QStringLiteral("「分析…」(Ctrl+I)")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("右クリック")), qPrintable(text));
            QVERIFY(!text.contains(QLatin1Char('<')));
        }
    }
    QVERIFY(form.Label7->accessibleDescription().startsWith(QStringLiteral("集計")));
}

// Another window's actions (added by addAction) show in every context menu
// of the main window (the summary's, the log's, the fields'), after a
// separator; without any, nothing is added.
void TCopyableTextTest::MenusListTheWindowsActions() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    // Start from a window with no actions of its own (it has the analysis one).
    for (QAction* action : form.actions()) {
        form.removeAction(action);
    }
    const auto menus = [&form] {
        std::vector<std::unique_ptr<QMenu>> created;
        created.emplace_back(CreateSummaryMenu(*form.Label7));
        created.emplace_back(CreateLogMenu(*form.Memo1, {}));
        created.emplace_back(form.Total->findChild<TNumberField*>()->CreateMenu());
        return created;
    };
    std::vector<qsizetype> plainCounts;
    for (const auto& menu : menus()) {
        plainCounts.push_back(menu->actions().size());
    }
    auto* first = new QAction(QStringLiteral("一つ目"), &form);
    auto* second = new QAction(QStringLiteral("二つ目"), &form);
    form.addAction(first);
    form.addAction(second);
    const auto withActions = menus();
    for (std::size_t i = 0; i < withActions.size(); ++i) {
        const QMenu& menu = *withActions[i];
        QCOMPARE(menu.actions().size(), plainCounts[i] + 3);
        QCOMPARE(AfterLastSeparator(menu), (QList<QAction*>{first, second}));
    }
}

void TCopyableTextTest::LogMenuCopiesDuringARun() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    fixture.RunWithLogFocused(3);
    QTest::keySequence(form.Memo1, QKeySequence::SelectAll);
    const QString selected = form.Memo1->toPlainText();
    fixture.Ticks(3);
    const std::unique_ptr<QMenu> menu(CreateLogMenu(*form.Memo1, {}));
    QAction* copy = ActionNamed(*menu, QStringLiteral("edit-copy"));
    QVERIFY(copy != nullptr);
    QVERIFY(copy->isEnabled());
    QApplication::clipboard()->clear();
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), selected);
}

void TCopyableTextTest::QtTranslationsOnlyInJapanese() {
    TFormFixture fixture;
    const auto copyText = [&fixture] {
        const std::unique_ptr<QMenu> menu(CreateLogMenu(*fixture.Form.Memo1, {}));
        QAction* copy = ActionNamed(*menu, QStringLiteral("edit-copy"));
        return copy != nullptr ? copy->text() : QString();
    };
    // Missing translations change nothing.
    const QString untranslated = copyText();
    QVERIFY(!untranslated.isEmpty());
    QTemporaryDir empty;
    QVERIFY(!SetLanguage(TLanguage::Japanese, empty.path()));
    QCOMPARE(copyText(), untranslated);

    QVERIFY(SetLanguage(TLanguage::Japanese));
    const QString translated = copyText();
    QVERIFY2(translated.contains(QStringLiteral("コピー")), qPrintable(translated));
    // In English Qt's own texts are its source texts again.
    QVERIFY(SetLanguage(TLanguage::English));
    QCOMPARE(copyText(), untranslated);
    SetLanguage(TLanguage::Japanese);
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TCopyableTextTest)
#include "copyable_text_test.moc"
