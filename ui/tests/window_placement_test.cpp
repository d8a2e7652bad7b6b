// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tests/form_fixture.h"

#include "ui/window_placement.h"

#include <QScreen>

#include <limits>

namespace corvanel::testing {

class TWindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void PlaceInside_data();
    void PlaceInside();
    void ShownWindowLiesOnScreen();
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
    QTest::newRow("near the end of int")
        << QRect(big, big, 100, 100) << screen << QRect(1180, 700, 100, 100);
}

void TWindowPlacementTest::PlaceInside() {
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    QCOMPARE(corvanel::PlaceInside(frame, available), placed);
}

// Run at a scale factor that leaves too little room for the layout's place
// (see CMakeLists.txt): shown, the whole window lies on the screen.
void TWindowPlacementTest::ShownWindowLiesOnScreen() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    const QRect available = form.screen()->availableGeometry();
    QVERIFY2(!available.contains(QRect(QPoint(192, 133), form.size())),
             "the screen must be too small for the layout's place");
    QVERIFY2(available.width() >= form.width() && available.height() >= form.height(),
             "the screen must be big enough for the window");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(available.contains(form.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(form.frameGeometry().x())
                            .arg(form.frameGeometry().y()).arg(form.frameGeometry().width())
                            .arg(form.frameGeometry().height())));
    // Nothing but the place changes.
    QCOMPARE(form.size(), QSize(529, 190));
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TWindowPlacementTest)
#include "window_placement_test.moc"
