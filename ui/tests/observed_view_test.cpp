// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include "ui/language.h"
#include "ui/observed_view.h"

#include <QLineEdit>
#include <QtTest>

#include <tuple>

namespace corvanel::testing {

// Types texts into the view's named boxes, then reads back the figures worked out from them and
// the sentence that states them. Rate and Published are optionals, so a test first checks that
// they hold a value and only then looks inside. Two kinds of state reach beyond one view: the
// texts, which a second view takes up, and the language, which is set for more than the view and
// is put back by the test that changes it.
class TObservedViewTest : public QObject {
    Q_OBJECT

private slots:
    void ReadsTheDrawsOutAndRemembersThem();
    void BoxesThatSayNothingShowNoFigures();
    void EnglishNamesTheBoxes();
};

namespace {

// The name must be the object name of a line edit inside the view: findChild gives null for any
// other, and the result is dereferenced at once.
QLineEdit& Box(const TObservedView& view, const char* name) {
    return *view.findChild<QLineEdit*>(QLatin1String(name));
}

// Replaces all four texts one after another, so the view passes through mixtures of old and new;
// read its figures only after the last one.
void Type(const TObservedView& view, const QString& draws, const QString& hits, const QString& chance,
          const QString& level) {
    Box(view, "ObservedDraws").setText(draws);
    Box(view, "ObservedHits").setText(hits);
    Box(view, "PublishedChance").setText(chance);
    Box(view, "ObservedLevel").setText(level);
}

} // namespace

// 2 hits in 300 against a published 3 %: the figures worked out beforehand,
// to the digits the sentence shows.
void TObservedViewTest::ReadsTheDrawsOutAndRemembersThem() {
    TObservedView view;
    Type(view, QStringLiteral("300"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("95"));
    QVERIFY(view.Rate());
    QVERIFY(view.Published());
    // Dividing by the expected value makes the tolerance relative, which matters for figures this
    // small. The limits are fractions: 0.00080839 is the 0.08 % of the sentence, and 0.00571819
    // its 0.57 %.
    QVERIFY(std::abs(view.Rate()->ClopperPearson.Low / 0.00080839 - 1) < 1e-5);
    QVERIFY(std::abs(view.Published()->AtMost / 0.00571819 - 1) < 1e-5);
    const QString reading = view.Reading();
    for (const char* figure : {"300", "0.08 %", "2.39 %", "95 %", "3 %", "0.57 %"}) {
        QVERIFY2(reading.contains(QLatin1String(figure)), qPrintable(reading));
    }
    // All four texts differ from the first set, so the second view cannot pass by showing that
    // one. The first view still exists when the second is made, so the texts must be kept before
    // it is destroyed.
    Type(view, QStringLiteral("240"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("90"));
    const TObservedView again;
    QCOMPARE(Box(again, "ObservedDraws").text(), QStringLiteral("240"));
    QCOMPARE(Box(again, "ObservedHits").text(), QStringLiteral("4"));
    QCOMPARE(Box(again, "PublishedChance").text(), QStringLiteral("6"));
    QCOMPARE(Box(again, "ObservedLevel").text(), QStringLiteral("90"));
    // The second view has its figures from the start, with no edit made to it.
    QCOMPARE(again.Rate()->ClopperPearson.High, view.Rate()->ClopperPearson.High);
}

void TObservedViewTest::BoxesThatSayNothingShowNoFigures() {
    TObservedView view;
    const QString none = QStringLiteral("—");
    Type(view, QStringLiteral("300"), QStringLiteral("2"), QString(), QStringLiteral("95"));
    QVERIFY(view.Rate());
    QVERIFY(!view.Published()); // no published chance is no error
    QCOMPARE(view.findChild<QLineEdit*>(QStringLiteral("AtMost"))->text(), none);
    // More hits than draws, no draws, a text that is no number, and a level of 100 %. Each takes
    // away the published figure too, although its 3 % is usable; the first case follows valid
    // input, so old figures must be cleared.
    for (const auto& [draws, hits, level] : {std::tuple{"300", "301", "95"}, std::tuple{"0", "0", "95"},
                                             std::tuple{"x", "1", "95"}, std::tuple{"10", "1", "100"}}) {
        Type(view, QLatin1String(draws), QLatin1String(hits), QStringLiteral("3"), QLatin1String(level));
        QVERIFY2(!view.Rate(), draws);
        QVERIFY(!view.Published());
        QCOMPARE(view.findChild<QLineEdit*>(QStringLiteral("ClopperPearson"))->text(), none);
    }
}

void TObservedViewTest::EnglishNamesTheBoxes() {
    TObservedView view;
    SetLanguage(TLanguage::English);
    // Delivers the events posted by the language change now, as no event loop runs between the
    // change and the checks.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(Box(view, "ObservedDraws").accessibleName(), QStringLiteral("Draws made"));
    QCOMPARE(Box(view, "ObservedHits").accessibleName(), QStringLiteral("Hits seen"));
    QCOMPARE(Box(view, "PublishedChance").accessibleName(), QStringLiteral("Published chance (%)"));
    QCOMPARE(Box(view, "ObservedLevel").accessibleName(), QStringLiteral("Level (%)"));
    Type(view, QStringLiteral("300"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("95"));
    QCOMPARE(view.Reading(),
             QStringLiteral("2 hits in 300 draws: the chance is between 0.08 % and 2.39 % "
                            "(Clopper–Pearson, 95 %); a published 3 % would give this few "
                            "hits or fewer in 0.57 % of cases."));
    // One of a kind in the singular, none and many in the plural.
    for (const auto& [draws, hits, starts] :
         {std::tuple{"1", "1", "1 hit in 1 draw: "}, std::tuple{"1", "0", "0 hits in 1 draw: "},
          std::tuple{"2", "1", "1 hit in 2 draws: "}}) {
        // With no published chance typed, only the opening words are compared, so the limits after
        // them do not matter here.
        Type(view, QLatin1String(draws), QLatin1String(hits), QString(), QStringLiteral("95"));
        QVERIFY2(view.Reading().startsWith(QLatin1String(starts)), qPrintable(view.Reading()));
    }
    SetLanguage(TLanguage::Japanese);
    QCoreApplication::sendPostedEvents();
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TObservedViewTest)
#include "observed_view_test.moc"
