// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include "ui/analysis_charts.h"
#include "ui/analysis_window.h"
#include "ui/language.h"
#include "ui/window_placement.h"

#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <initializer_list>
#include <limits>

namespace corvanel::testing {

class TWindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void PlaceInside_data();
    void PlaceInside();
    void PlaceBeside_data();
    void PlaceBeside();
    void ShownWindowLiesOnScreen();
    void AnalysisWindowOpensBesideOnScreen();
    void LanguageSwitchPlacesTheWindowsAgain();
};

void TWindowPlacementTest::PlaceInside_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");
    const QRect screen(0, 0, 1280, 800);
    const int big = std::numeric_limits<int>::max() - 200; // QRect itself holds its right edge
    QTest::newRow("inside: stays") << QRect(192, 133, 537, 217) << screen << QRect(192, 133, 537, 217);
    QTest::newRow("touching the edges: stays") << QRect(743, 583, 537, 217) << screen << QRect(743, 583, 537, 217);
    // The layout's place at a 2x scale factor on 1280x800: a 640x400 screen.
    QTest::newRow("off the right and bottom")
        << QRect(192, 133, 537, 300) << QRect(0, 0, 640, 400) << QRect(103, 100, 537, 300);
    QTest::newRow("off the left and top") << QRect(-50, -20, 100, 100) << screen << QRect(0, 0, 100, 100);
    QTest::newRow("panel at the top left")
        << QRect(10, 10, 100, 100) << QRect(40, 30, 600, 400) << QRect(40, 30, 100, 100);
    QTest::newRow("second screen to the right")
        << QRect(1200, 10, 200, 100) << QRect(1280, 0, 1024, 768) << QRect(1280, 10, 200, 100);
    QTest::newRow("wider than the screen: left edge on it")
        << QRect(300, 10, 800, 100) << QRect(0, 0, 640, 400) << QRect(0, 10, 800, 100);
    QTest::newRow("taller than the screen: title bar on it")
        << QRect(10, 300, 100, 500) << QRect(0, 0, 640, 400) << QRect(10, 0, 100, 500);
    QTest::newRow("no screen area: stays") << QRect(5, 5, 10, 10) << QRect() << QRect(5, 5, 10, 10);
    QTest::newRow("near the end of int") << QRect(big, big, 100, 100) << screen << QRect(1180, 700, 100, 100);
}

void TWindowPlacementTest::PlaceInside() {
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    QCOMPARE(corvanel::PlaceInside(frame, available), placed);
}

void TWindowPlacementTest::PlaceBeside_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");
    const QRect layoutPlace(192, 133, 529, 190);
    const QSize wanted(860, 620);
    const QSize minimum(500, 300);
    QTest::newRow("1280x1024: below, whole")
        << layoutPlace << wanted << minimum << QRect(0, 0, 1280, 1024) << QRect(192, 323, 860, 620);
    // Below, as tall as the room there: START! stays clear.
    QTest::newRow("1280x800: below, shorter")
        << layoutPlace << wanted << minimum << QRect(0, 0, 1280, 800) << QRect(192, 323, 860, 477);
    QTest::newRow("more room to the right")
        << QRect(0, 0, 400, 700) << wanted << minimum << QRect(0, 0, 1280, 800) << QRect(400, 0, 860, 620);
    QTest::newRow("to the left, moved on screen")
        << QRect(800, 300, 400, 500) << wanted << minimum << QRect(0, 0, 1280, 800) << QRect(0, 180, 800, 620);
    QTest::newRow("a screen to the right of the first")
        << QRect(1280 + 192, 133, 529, 190) << wanted << minimum << QRect(1280, 0, 1280, 800)
        << QRect(1280 + 192, 323, 860, 477);
    // No side holds its minimum: at its minimum there, moved onto the screen,
    // on the side where it hides least of the owner.
    QTest::newRow("no room beside, above hides least")
        << QRect(0, 133, 529, 200) << wanted << minimum << QRect(0, 0, 533, 400) << QRect(0, 0, 533, 300);
    QTest::newRow("no room beside, below hides least") << QRect(0, 0, 300, 200) << QSize(600, 300) << QSize(500, 250)
                                                       << QRect(0, 0, 640, 400) << QRect(0, 150, 600, 250);
    QTest::newRow("no owner: the screen's top left")
        << QRect() << wanted << minimum << QRect(10, 20, 640, 400) << QRect(10, 20, 640, 400);
}

void TWindowPlacementTest::PlaceBeside() {
    QFETCH(QRect, owner);
    QFETCH(QSize, wanted);
    QFETCH(QSize, minimum);
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    QCOMPARE(corvanel::PlaceBeside(owner, wanted, minimum, available), placed);
}

// Run at a scale factor that leaves too little room for the layout's place
// (see CMakeLists.txt): shown, the whole window lies on the screen.
void TWindowPlacementTest::ShownWindowLiesOnScreen() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    const QRect available = form.screen()->availableGeometry();
    if (available.contains(QRect(QPoint(192, 133), form.size()))) {
        QSKIP("this screen has room for the layout's place");
    }
    QVERIFY2(available.width() >= form.width() && available.height() >= form.height(),
             "the screen must be big enough for the window");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(available.contains(form.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(form.frameGeometry().x())
                            .arg(form.frameGeometry().y())
                            .arg(form.frameGeometry().width())
                            .arg(form.frameGeometry().height())));
    // Nothing but the place changes.
    QCOMPARE(form.size(), QSize(529, 190));
}

// Run on a 1280x800 screen and at a 1.5 scale (see CMakeLists.txt): the
// analysis window opens wholly on the screen, its save button and the run's
// tab included, and beside the main window where there is room for it.
void TWindowPlacementTest::AnalysisWindowOpensBesideOnScreen() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ShowAnalysis();
    auto* analysis = form.findChild<TAnalysisWindow*>();
    QVERIFY(analysis != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(analysis));
    const QRect available = analysis->screen()->availableGeometry();
    const auto onScreen = [](const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); };
    const auto text = [](const QRect& rect) {
        return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    };
    QVERIFY2(available.contains(analysis->frameGeometry()),
             qPrintable(text(analysis->frameGeometry()) + QStringLiteral(" on ") + text(available)));
    auto* save = analysis->findChild<QPushButton*>(QStringLiteral("SaveButton"));
    QVERIFY2(available.contains(onScreen(*save)), qPrintable(text(onScreen(*save))));
    // The run's tab scrolls to its charts where the screen is too small for all of it.
    auto* scroll = analysis->findChild<QScrollArea*>(QStringLiteral("RunScroll"));
    QVERIFY2(available.contains(onScreen(*scroll)), qPrintable(text(onScreen(*scroll))));
    for (QWidget* chart : std::initializer_list<QWidget*>{analysis->findChild<TConvergenceChart*>(),
                                                          analysis->findChild<TCountsChart*>()}) {
        QVERIFY(scroll->widget()->isAncestorOf(chart));
        QVERIFY(chart->height() >= chart->minimumHeight());
    }
    // With room below the main window, nothing of it is covered, START! least.
    const int roomBelow = available.bottom() - form.frameGeometry().bottom();
    if (roomBelow >=
        analysis->minimumSizeHint().height() + 2 * (analysis->frameGeometry().height() - analysis->height())) {
        QVERIFY2(!analysis->frameGeometry().intersects(form.frameGeometry()),
                 qPrintable(text(analysis->frameGeometry()) + QStringLiteral(" over ") + text(form.frameGeometry())));
    }
    QVERIFY(!analysis->frameGeometry().intersects(onScreen(*form.Button1)) || roomBelow < 300);
}

// English widens the main window; where the screen has room for both, the
// analysis window moves so that neither covers the other.
void TWindowPlacementTest::LanguageSwitchPlacesTheWindowsAgain() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ShowAnalysis();
    auto* analysis = form.findChild<TAnalysisWindow*>();
    QVERIFY(QTest::qWaitForWindowExposed(analysis));
    const bool apartBefore = !analysis->frameGeometry().intersects(form.frameGeometry());
    SetLanguage(TLanguage::English);
    QCoreApplication::sendPostedEvents();
    QVERIFY(form.width() > 529);
    if (apartBefore) {
        QVERIFY(!analysis->frameGeometry().intersects(form.frameGeometry()));
    }
    QVERIFY(analysis->screen()->availableGeometry().contains(analysis->frameGeometry()));
    SetLanguage(TLanguage::Japanese);
    QCoreApplication::sendPostedEvents();
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TWindowPlacementTest)
#include "window_placement_test.moc"
