// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include "core/version.h"
#include "ui/command_line.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace corvanel::testing {

// What the program settles before its window opens: whether there is a
// display to open it on, and the name, version and desktop id it goes by.
class TStartupTest : public QObject {
    Q_OBJECT

private slots:
    void NoDisplayReason_data();
    void NoDisplayReason();
    void Identity();
};

void TStartupTest::NoDisplayReason_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("canShow");
    QTest::newRow("nothing") << ""
                             << ""
                             << "" << false;
    QTest::newRow("X11") << ":0"
                         << ""
                         << "" << true;
    QTest::newRow("Wayland") << ""
                             << "wayland-0"
                             << "" << true;
    QTest::newRow("offscreen") << ""
                               << ""
                               << "offscreen" << true;
    QTest::newRow("offscreen with options") << ""
                                            << ""
                                            << "offscreen:fontconfig" << true;
    QTest::newRow("framebuffer") << ""
                                 << ""
                                 << "linuxfb" << true;
    QTest::newRow("xcb asked, no X11") << ""
                                       << ""
                                       << "xcb" << false;
    QTest::newRow("xcb asked, X11 there") << ":1"
                                          << ""
                                          << "xcb" << true;
    QTest::newRow("list of display servers") << ""
                                             << ""
                                             << "wayland;xcb" << false;
    QTest::newRow("list ending offscreen") << ""
                                           << ""
                                           << "xcb;offscreen" << true;
    QTest::newRow("name inside another") << ""
                                         << ""
                                         << "offscreenish" << false;
}

void TStartupTest::NoDisplayReason() {
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, platform);
    QFETCH(bool, canShow);
    const QString reason = corvanel::NoDisplayReason(display, waylandDisplay, platform);
    QCOMPARE(reason.isEmpty(), canShow);
    // One line, so it reads as one message on standard error.
    QVERIFY(!reason.contains(QLatin1Char('\n')));
}

// The names the desktop finds the program by, as its desktop entry gives them.
void TStartupTest::Identity() {
    QCOMPARE(QCoreApplication::applicationVersion(),
             QString::fromUtf8(Version.data(), static_cast<qsizetype>(Version.size())));
    QFile desktopEntry(QStringLiteral(CORVANEL_DESKTOP_ENTRY));
    QVERIFY2(desktopEntry.open(QIODevice::ReadOnly | QIODevice::Text), CORVANEL_DESKTOP_ENTRY);
    QMap<QString, QString> keys;
    while (!desktopEntry.atEnd()) {
        const QString line = QString::fromUtf8(desktopEntry.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && !line.startsWith(QLatin1Char('#'))) {
            keys.insert(line.left(equals), line.mid(equals + 1));
        }
    }
    // Wayland's app id is the entry's own id, the X11 class is what it calls
    // StartupWMClass, and the program's name is the command it runs.
    QCOMPARE(QGuiApplication::desktopFileName(), QFileInfo(desktopEntry).completeBaseName());
    QCOMPARE(QCoreApplication::applicationName(), keys.value(QStringLiteral("StartupWMClass")));
    QCOMPARE(QCoreApplication::applicationName(), keys.value(QStringLiteral("Exec")));
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TStartupTest)
#include "startup_test.moc"
