// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include "ui/analysis_window.h"
#include "ui/figure_field.h"
#include "ui/language.h"
#include "ui/plan_view.h"

#include <QAbstractAxis>
#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>

namespace corvanel::testing {

namespace {

// Drives a run in the main window in one of two languages, opens the analysis window beside it and
// checks that texts fit and that the windows do not collide. CutTexts walks the visible widgets of
// one window, measures each by its kind and hands chart views to CutChartTexts. Both return
// readable fault lines, empty when everything fits. Because hidden widgets are skipped, each tab
// has to be made current and laid out before it is measured. The faults of both windows are joined
// and checked once at the end, so one failure lists them together.
std::optional<TCycleLimit> HalfLimit(const TTrialSettings& settings, std::uint32_t, std::stop_token) {
    // The result follows from the draw count alone, and the stop token is not looked at. Integer
    // division rounds down: 7 distinct trials would give {3, 7}.
    const std::int64_t trials = DistinctTrials(settings.DrawsPerTrial);
    return TCycleLimit{trials / 2, trials};
}

void Settle() {
    // Laying out a parent can resize its children and post further layout requests, so one pass
    // may not reach nested layouts. The number of passes is fixed; nothing checks that the layout
    // has come to rest.
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

QString NameOf(const QWidget& widget) {
    return widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className()) : widget.objectName();
}

// Qt Charts ends a text it had to shorten with three dots; the window's own
// texts never do.
QStringList CutChartTexts(const QChartView& view) {
    QStringList faults;
    QSet<QString> shown;
    for (const QGraphicsItem* item : view.scene()->items()) {
        if (!item->isVisible()) {
            continue;
        }
        QString text;
        if (const auto* rich = dynamic_cast<const QGraphicsTextItem*>(item)) {
            text = rich->toPlainText();
        } else if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item)) {
            text = simple->text();
        } else {
            continue;
        }
        shown.insert(text);
        if (text.endsWith(QStringLiteral("..."))) {
            faults.append(QStringLiteral("%1: \"%2\"").arg(NameOf(view), text));
        }
    }
    // A label shortened to nothing leaves no dots: each shown name is there whole.
    const QChart& chart = *view.chart();
    QStringList names;
    for (const QLegendMarker* marker : chart.legend()->markers()) {
        // Markers that are hidden, or whose legend is, must not be expected in the scene, or they
        // would be reported as missing.
        if (marker->isVisible() && chart.legend()->isVisible()) {
            names.append(marker->label());
        }
    }
    for (const QAbstractAxis* axis : chart.axes()) {
        if (axis->isVisible() && axis->isTitleVisible()) {
            names.append(axis->titleText());
        }
    }
    names.append(chart.title());
    for (const QString& name : names) {
        // The comparison is exact, so a name drawn as "Tri..." is reported twice: above for its
        // dots and here as not whole. A chart without a title adds an empty name, which is
        // skipped.
        if (!name.isEmpty() && !shown.contains(name)) {
            faults.append(QStringLiteral("%1: \"%2\" is not shown whole").arg(NameOf(view), name));
        }
    }
    return faults;
}

// Every text of `window` that shows, cut short: a figure ending in "…", a
// label or a button narrower than its text, a chart's shortened names.
QStringList CutTexts(QWidget& window) {
    QStringList faults;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // findChildren also returns separate windows owned by this one, as the analysis window is
        // by the form; the window() test keeps their texts out.
        if (!widget->isVisible() || widget->window() != &window) {
            continue;
        }
        if (const auto* figure = dynamic_cast<const TFigureField*>(widget)) {
            if (figure->Cut()) {
                faults.append(QStringLiteral("%1: \"%2\" in %3 pixels")
                                  .arg(NameOf(*widget), figure->text())
                                  .arg(figure->width()));
            }
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            // A wrapping label adapts to its width, so it is judged by the height it needs there:
            // one 200 wide and 30 high that needs 40 is cut.
            const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                                : label->sizeHint().width() <= label->width();
            if (!fits && !label->text().isEmpty()) {
                faults.append(QStringLiteral("%1: \"%2\" in %3x%4")
                                  .arg(NameOf(*widget), label->text())
                                  .arg(label->width())
                                  .arg(label->height()));
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            // The room the style leaves the text inside the button's frame.
            QStyleOptionButton option;
            // Copies the button's present size and state into the option, so the style works out
            // the room for the button as it stands.
            option.initFrom(button);
            option.text = button->text();
            const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
            if (button->fontMetrics().horizontalAdvance(button->text()) > room) {
                // The width reported is the whole button's, which can be larger than the room
                // compared above.
                faults.append(QStringLiteral("%1: \"%2\" in %3 pixels")
                                  .arg(NameOf(*widget), button->text())
                                  .arg(button->width()));
            }
        } else if (const auto* view = qobject_cast<const QChartView*>(widget)) {
            faults.append(CutChartTexts(*view));
        }
    }
    return faults;
}

QRect OnScreen(const QWidget& widget) {
    // Global coordinates make a child widget comparable with another window's frameGeometry.
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

} // namespace

class THighScaleTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row, even one that failed early, so the English row leaves no language
    // behind.
    void cleanup() { SetLanguage(TLanguage::Japanese); }
    void NothingIsCutAndTheQuestionShows_data();
    void NothingIsCutAndTheQuestionShows();
};

void THighScaleTest::NothingIsCutAndTheQuestionShows_data() {
    QTest::addColumn<bool>("english");
    QTest::newRow("ja") << false;
    QTest::newRow("en") << true;
}

// Run at a scale of 2 on a laptop's screen (see CMakeLists.txt): after a
// short run, with every figure worked out, each tab of the analysis window
// shows its texts whole, and neither window hides the main window's question.
void THighScaleTest::NothingIsCutAndTheQuestionShows() {
    QFETCH(bool, english);
    const TLanguage language = english ? TLanguage::English : TLanguage::Japanese;
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    auto& analysis = *form.findChild<TAnalysisWindow*>();
    analysis.SetLimitCalculator(HalfLimit);
    SetLanguage(language);
    QCoreApplication::sendPostedEvents();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    fixture.Press();
    fixture.Ticks(300);
    // The trial count jumps to the millions: the longest labels of the trials' axis.
    fixture.Totals.TrialCount = 1'999'990;
    // At one trial a tick, these carry the count past two million, to 2,000,010.
    fixture.Ticks(20);
    fixture.Press();
    form.ShowAnalysis();
    QVERIFY(QTest::qWaitForWindowExposed(&analysis));
    // Waiting keeps the event loop running until all three calculations are done; measuring
    // earlier would miss the finished figures' texts.
    QVERIFY(QTest::qWaitFor(
        [&] { return !analysis.ExactPending() && !analysis.LimitPending() && !analysis.PlanView()->Pending(); },
        20000));
    analysis.RefreshNow();

    const QRect available = analysis.screen()->availableGeometry();
    QVERIFY(available.contains(analysis.frameGeometry()));
    QVERIFY(available.contains(form.frameGeometry()));
    const QList<QWidget*> question = {form.Label1, form.Total,  form.Label6, form.Nums,   form.Label2, form.CountA,
                                      form.Label3, form.CountB, form.Label4, form.CountC, form.Label5};
    for (const QWidget* part : question) {
        // Rectangles that merely touch do not intersect: a frame whose last column is 99 passes
        // beside a part starting at 100.
        QVERIFY2(!analysis.frameGeometry().intersects(OnScreen(*part)), qPrintable(NameOf(*part)));
    }

    QStringList faults = CutTexts(form);
    auto& tabs = *analysis.findChild<QTabWidget*>(QStringLiteral("AnalysisTabs"));
    for (int tab = 0; tab < tabs.count(); ++tab) {
        tabs.setCurrentIndex(tab);
        Settle();
        // Refreshing with the tab current can change its texts and so its layout, hence the second
        // Settle before measuring.
        analysis.RefreshNow();
        Settle();
        // Widgets outside the tab pages are measured again for each tab, so one fault there can be
        // listed several times.
        faults.append(CutTexts(analysis));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::THighScaleTest)
#include "high_scale_test.moc"
