// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include "ui/analysis_window.h"
#include "ui/command_line.h"
#include "ui/language.h"
#include "ui/plan_chart.h"
#include "ui/plan_view.h"

#include <QAbstractAxis>
#include <QAbstractSeries>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>

#include <memory>
#include <tuple>

namespace corvanel::testing {

namespace {

// Kana, kanji and full-width forms: what no English text has.
const QRegularExpression JapaneseText(QStringLiteral("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));

// The language switched as the window switches it, with the events it sends
// delivered.
void Switch(TLanguage language) {
    // Widgets take on new texts while handling events, so a check made before the queue is flushed
    // could still read the old language.
    SetLanguage(language);
    QCoreApplication::sendPostedEvents();
}

// Every text a person can read on a widget.
QStringList TextsOf(const QWidget& widget) {
    // Empty strings and duplicates stay in the list, and the order is fixed, so that Snapshot can
    // join the texts and compare them as one string. AllTexts drops the empty ones itself.
    QStringList texts = {widget.toolTip(),     widget.accessibleName(), widget.accessibleDescription(),
                         widget.windowTitle(), widget.statusTip(),      widget.whatsThis()};
    // Reading by property name covers labels, buttons, line edits, plain text edits and group
    // boxes without a cast for each. A widget without the property gives an invalid QVariant,
    // which turns into an empty string.
    for (const char* property : {"text", "plainText", "placeholderText", "title"}) {
        texts.append(widget.property(property).toString());
    }
    for (const QAction* action : widget.actions()) {
        texts << action->text() << action->toolTip();
    }
    // Tab captions belong to the tab widget and are no child widgets' texts, so they have to be
    // asked for by index.
    if (const auto* tabs = qobject_cast<const QTabWidget*>(&widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            texts << tabs->tabText(i) << tabs->tabToolTip(i);
        }
    }
    // Titles, axes, series and legend entries live in the chart's graphics scene. A search for
    // QWidget children never meets them, so they are read through the view that shows them.
    if (const auto* view = qobject_cast<const QChartView*>(&widget)) {
        QChart& chart = *view->chart();
        texts << chart.title();
        for (const QAbstractAxis* axis : chart.axes()) {
            texts << axis->titleText();
        }
        for (const QAbstractSeries* series : chart.series()) {
            texts << series->name();
        }
        for (const QLegendMarker* marker : chart.legend()->markers()) {
            texts << marker->label();
        }
    }
    return texts;
}

// Layouts done: those set off by new texts set off more in the layouts around them.
void Settle() {
    // A label that grows can make its parent lay out again, and then the parent's parent, one pass
    // for each step outwards. The count is fixed, so a layout that keeps asking for more cannot
    // hang the test.
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// The analysis window of a fixture's form, open, after a short run, with all
// its figures worked out and both tabs laid out.
TAnalysisWindow& OpenAnalysis(TFormFixture& fixture) {
    // The first Press starts the run and the second stops it, so the window opens on a finished
    // run of 20 ticks. The form owns the window, so the reference returned is good only while the
    // fixture lives.
    TForm1& form = fixture.Form;
    form.show();
    fixture.Press();
    fixture.Ticks(20);
    fixture.Press();
    form.ShowAnalysis();
    auto& window = *form.findChild<TAnalysisWindow*>();
    auto& plan = *window.findChild<TPlanView*>();
    // QVERIFY leaves the function with a plain return, which does not compile where a reference is
    // returned. A test that depends on settled figures waits again itself, as
    // BackToJapaneseRestoresEverything does.
    [[maybe_unused]] const bool done =
        QTest::qWaitFor([&] { return !window.ExactPending() && !plan.Pending(); }, 10000);
    window.RefreshNow();
    auto& tabs = *window.findChild<QTabWidget*>();
    // A page is laid out properly only once it has been shown. Going to tab 1 and then 0 does that
    // for both and leaves the first tab current for the caller.
    for (const int tab : {1, 0}) {
        tabs.setCurrentIndex(tab);
        Settle();
    }
    return window;
}

// No label of `window` cut off, and no two controls side by side on top of
// each other; only what shows counts.
QStringList LayoutFaults(QWidget& window) {
    QStringList faults;
    // findChildren leaves out the window itself, whose direct children need checking too, hence
    // the prepend.
    QList<QWidget*> parents = window.findChildren<QWidget*>();
    parents.prepend(&window);
    for (QWidget* parent : parents) {
        // Pages of tabs that are not current are invisible and are passed over here, so a caller
        // must bring up each tab in turn and call again.
        if (parent->window() != &window || !parent->isVisible()) {
            continue;
        }
        QList<QWidget*> shown;
        // Geometry is relative to the parent, so rectangles can only be compared between children
        // of the same one.
        for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow() && child->isVisible()) {
                shown.append(child);
            }
        }
        for (QWidget* child : shown) {
            const QString name = child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className())
                                                               : child->objectName();
            if (const auto* label = qobject_cast<QLabel*>(child)) {
                const QSize hint = label->sizeHint();
                // The size hint of a wrapping label is just one possible shape. What counts is the
                // height its text needs at the width it really has. A label that does not wrap
                // must have room for the hint both ways.
                const bool fits = label->wordWrap()
                    ? label->heightForWidth(label->width()) <= label->height()
                    : hint.width() <= label->width() && hint.height() <= label->height();
                if (!fits) {
                    faults.append(QStringLiteral("%1 \"%2\" is cut: %3x%4 in %5x%6")
                                      .arg(name, label->text())
                                      .arg(hint.width())
                                      .arg(hint.height())
                                      .arg(label->width())
                                      .arg(label->height()));
                }
            }
            for (QWidget* other : shown) {
                // Comparing the pointers reports each pair once and keeps a control from being
                // compared with itself. If A lies at the lower address, the pair comes up only as
                // "B overlaps A". Controls that merely touch do not intersect: one over columns 0
                // to 9 and one from column 10 pass.
                if (other < child && other->geometry().intersects(child->geometry())) {
                    faults.append(name + QStringLiteral(" overlaps ") + other->objectName());
                }
            }
        }
    }
    return faults;
}

// "Name: text" for every Japanese text left in `window` and its controls. The
// language menu names each language in its own tongue, so that a reader of
// either can find it.
QStringList JapaneseLeft(QWidget& window) {
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    QStringList found;
    for (const QWidget* widget : widgets) {
        if (widget->window() != &window) {
            continue; // a window of its own, looked at by itself
        }
        for (const QString& text : TextsOf(*widget)) {
            // The language menu names each language in its own words.
            const bool bilingual = text == QStringLiteral("日本語") || text == QStringLiteral("表示言語 / Language");
            // The two exceptions must match the whole text, so a longer text that merely contains
            // one of them is still reported. An action without a tooltip of its own gives its text
            // as the tooltip, and that passes the same way.
            if (text.contains(JapaneseText) && !bilingual) {
                found.append(QStringLiteral("%1: %2").arg(widget->objectName(), text));
            }
        }
    }
    return found;
}

// Where each widget of the window is and what it says, to compare before and
// after a round trip through the other language; where it shows only.
QStringList Snapshot(QWidget& window) {
    Settle();
    // The loop below lists only the children, so the window's size gets an entry of its own. The
    // window's own title is not part of the snapshot.
    QStringList snapshot = {QStringLiteral("window %1x%2").arg(window.width()).arg(window.height())};
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() != &window) {
            continue;
        }
        // A hidden widget may keep an old geometry until it is next laid out, so it is entered as
        // 0,0 0x0. Its texts are still compared.
        const QRect g = widget->isVisible() ? widget->geometry() : QRect();
        // The texts go in last because they may hold percent signs, and a later arg() could take
        // such a sign with a digit after it for a place to fill.
        snapshot.append(QStringLiteral("%1 %2,%3 %4x%5 %6")
                            .arg(widget->objectName())
                            .arg(g.x())
                            .arg(g.y())
                            .arg(g.width())
                            .arg(g.height())
                            .arg(TextsOf(*widget).join(QLatin1Char('|'))));
    }
    return snapshot;
}

// The glossary of the usage guide: one row for each idea, its English and
// Japanese names and the names it retired ("a; b").
struct TGlossaryRow {
    QString English;
    QString Japanese;
    QStringList Retired;
};

// The rows come in the order of the guide. A guide that cannot be opened gives an empty list,
// which TextsUseTheGlossary reports as a failure together with the path.
QList<TGlossaryRow> Glossary() {
    QFile file(QStringLiteral(CORVANEL_USAGE_GUIDE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    const QString guide = QString::fromUtf8(file.readAll());
    const qsizetype start = guide.indexOf(QStringLiteral("### Glossary"));
    QList<TGlossaryRow> rows;
    // mid(1) drops the heading itself, which starts with '#' and would end the loop at once. The
    // next heading of whatever level ends the section.
    for (const QString& line : guide.mid(start).split(QLatin1Char('\n')).mid(1)) {
        if (line.startsWith(QLatin1Char('#'))) {
            break;
        }
        // The outer bars yield an empty cell at each end, so "| a | b | c | d |" splits into six,
        // with the English name at index 2. Prose and blank lines give another count and are
        // skipped. The rule under the header is recognised only if its dashes follow the bar
        // directly, without a space.
        const QStringList cells = line.split(QLatin1Char('|'));
        // "| idea | English | Japanese | retired |", the header and its rule left out.
        if (cells.size() != 6 || cells[2].trimmed() == QStringLiteral("English") ||
            cells[2].startsWith(QLatin1Char('-'))) {
            continue;
        }
        TGlossaryRow row{cells[2].trimmed(), cells[3].trimmed(), {}};
        // "a; b" becomes the two names "a" and "b", each without the spaces around it.
        for (const QString& name : cells[4].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            row.Retired.append(name.trimmed());
        }
        rows.append(row);
    }
    return rows;
}

// Every text of the main window and of the analysis window's three tabs.
QStringList AllTexts(TForm1& form, TAnalysisWindow& analysis) {
    QStringList texts;
    auto& tabs = *analysis.findChild<QTabWidget*>();
    for (int tab = 0; tab < tabs.count(); ++tab) {
        tabs.setCurrentIndex(tab);
        Settle();
        // The analysis window is a descendant of the form, so its texts are collected twice, which
        // does no harm to a search. Unlike JapaneseLeft, this does not stop at other windows, so
        // menus that are children of either one are read as well.
        for (QWidget* window : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&analysis)}) {
            QList<QWidget*> widgets = window->findChildren<QWidget*>();
            widgets.prepend(window);
            for (const QWidget* widget : widgets) {
                texts.append(TextsOf(*widget));
            }
        }
    }
    // An empty string equals a null one in Qt, so this removes both kinds.
    texts.removeAll(QString());
    return texts;
}

} // namespace

// Qt Test calls the private slots in the order declared, runs LanguageOfUi once for each row of
// LanguageOfUi_data, and calls cleanup after each of these runs. The current language is shared by
// the whole process, so the tests depend on that reset.
class TLanguageTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void LanguageOfUi_data();
    void LanguageOfUi();
    void ChoiceOrderAndStorage();
    void LangOption();
    void MainWindowInEnglish();
    void AnalysisWindowInEnglish();
    void BackToJapaneseRestoresEverything();
    void MenuChoiceAppliesAtOnceAndIsStored();
    void RunKeepsItsLanguage();
    void FallbackCueFollowsTheLanguage();
    void TextsUseTheGlossary();
    void OneOfACountReadsSingular();
};

// Runs after a failed test too, so a test that stops halfway in English does not pass that
// language on to the next. The stored choice is left as it is.
void TLanguageTest::cleanup() {
    Switch(TLanguage::Japanese);
}

void TLanguageTest::LanguageOfUi_data() {
    // The column names and types must be the same as those in the QFETCH lines of LanguageOfUi,
    // which looks them up by name at run time.
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<bool>("english");
    // As QLocale::system().uiLanguages() gives them for each environment.
    QTest::newRow("LANG=en_US.UTF-8") << QStringList{"en-US", "en-Latn-US", "en"} << true;
    QTest::newRow("LANGUAGE=en") << QStringList{"en", "en-Latn-US", "en-US"} << true;
    // With neither language in the list the answer is Japanese, as it is for an empty list and for
    // French below.
    QTest::newRow("LANG=C") << QStringList{"C"} << false;
    QTest::newRow("nothing") << QStringList{} << false;
    QTest::newRow("LANG=ja_JP.UTF-8") << QStringList{"ja-JP", "ja-Jpan-JP", "ja"} << false;
    QTest::newRow("LANG=fr_FR.UTF-8") << QStringList{"fr-FR", "fr-Latn-FR", "fr"} << false;
    // The list is in order of preference: German is passed over and English, next in line, is
    // taken. In the row below Japanese comes first, so the English after it no longer counts.
    QTest::newRow("LANGUAGE=de:en") << QStringList{"de", "de-DE", "en", "en-US"} << true;
    QTest::newRow("LANGUAGE=ja:en") << QStringList{"ja", "ja-JP", "en", "en-US"} << false;
    QTest::newRow("en_GB, underscore") << QStringList{"en_GB"} << true;
    // The code has to end after "en" or go on with a separator. A test for the first two letters
    // alone would take both of these for English.
    QTest::newRow("a name that starts with en") << QStringList{"eno", "enx-US"} << false;
}

void TLanguageTest::LanguageOfUi() {
    QFETCH(QStringList, uiLanguages);
    QFETCH(bool, english);
    // The namespace is needed because the slot of the same name hides the free function inside
    // this class.
    QCOMPARE(corvanel::LanguageOfUi(uiLanguages) == TLanguage::English, english);
}

void TLanguageTest::ChoiceOrderAndStorage() {
    const QStringList english = {QStringLiteral("en-US")};
    const QStringList c = {QStringLiteral("C")};
    // The first argument beats the second, and the second beats the list of UI languages. In the
    // third case the stored choice and the list "C" both lead to Japanese, so English can only
    // come from the first argument.
    QCOMPARE(StartLanguage(std::nullopt, std::nullopt, english), TLanguage::English);
    QCOMPARE(StartLanguage(std::nullopt, TLanguage::Japanese, english), TLanguage::Japanese);
    QCOMPARE(StartLanguage(TLanguage::English, TLanguage::Japanese, c), TLanguage::English);
    QCOMPARE(StartLanguage(TLanguage::Japanese, TLanguage::English, english), TLanguage::Japanese);

    StoreLanguage(TLanguage::English);
    QCOMPARE(StoredLanguage(), TLanguage::English);
    StoreLanguage(TLanguage::Japanese);
    QCOMPARE(StoredLanguage(), TLanguage::Japanese);
    // A settings file edited by hand: an unknown value is no choice.
    QSettings(QStringLiteral("corvanel"), QStringLiteral("corvanel"))
        .setValue(QStringLiteral("language"), QStringLiteral("fr"));
    QCOMPARE(StoredLanguage(), std::nullopt);
}

void TLanguageTest::LangOption() {
    // Both functions take the full argument list with the program's name in front, as
    // QCoreApplication::arguments() gives it.
    const auto arguments = [](QStringList rest) { return QStringList{QStringLiteral("corvanel")} + rest; };
    QCOMPARE(AskedLanguage(arguments({})), std::nullopt);
    QCOMPARE(AskedLanguage(arguments({"--lang", "en"})), TLanguage::English);
    QCOMPARE(AskedLanguage(arguments({"--lang=ja"})), TLanguage::Japanese);
    // Given twice, the last one wins.
    QCOMPARE(AskedLanguage(arguments({"--lang", "en", "--lang", "ja"})), TLanguage::Japanese);
    QCOMPARE(RejectLeftoverArguments(arguments({"--lang", "en"})), std::nullopt);
    // No value means the arguments are accepted. An unknown language gives the value 2 instead,
    // although the option itself is known.
    QCOMPARE(RejectLeftoverArguments(arguments({"--lang", "fr"})), 2);
}

void TLanguageTest::MainWindowInEnglish() {
    // Switched before the form exists, so this covers a window built in English.
    // BackToJapaneseRestoresEverything covers one that changes while open.
    Switch(TLanguage::English);
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    fixture.Press();
    fixture.Ticks(3);
    form.Total->setText(QStringLiteral("x")); // the fallback cue's texts too

    const QStringList left = JapaneseLeft(form);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    QCOMPARE(form.Label1->text(), QStringLiteral("From a pool of"));
    QVERIFY(fixture.Summary().startsWith(QStringLiteral("Trials=3, Hits=")));

    // No text cut off, no control on top of another, all inside the window.
    const QList<QWidget*> controls = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        // Menus and windows owned by the form are among its children, but their geometry is in
        // screen coordinates and cannot be compared with that of the controls.
        if (control->isWindow()) {
            continue;
        }
        QVERIFY2(form.rect().contains(control->geometry()), qPrintable(control->objectName()));
        // Stricter than LayoutFaults: hidden labels count here too, and wrapping is not allowed
        // for.
        if (const auto* label = qobject_cast<QLabel*>(control)) {
            const QSize hint = label->sizeHint();
            QVERIFY2(hint.width() <= label->width() && hint.height() <= label->height(),
                     qPrintable(QStringLiteral("%1: %2x%3 in %4x%5")
                                    .arg(label->objectName())
                                    .arg(hint.width())
                                    .arg(hint.height())
                                    .arg(label->width())
                                    .arg(label->height())));
        }
        for (QWidget* other : controls) {
            if (other != control && !other->isWindow()) {
                QVERIFY2(!control->geometry().intersects(other->geometry()),
                         qPrintable(control->objectName() + QStringLiteral(" overlaps ") + other->objectName()));
            }
        }
    }
    // The sentence reads left to right in its order.
    const QList<QWidget*> sentence = {form.Label1, form.Total,  form.Label6, form.Nums,   form.Label2, form.CountA,
                                      form.Label3, form.CountB, form.Label4, form.CountC, form.Label5};
    for (qsizetype i = 1; i < sentence.size(); ++i) {
        // right() is the last column inside the rectangle, so a control over columns 0 to 9 may be
        // followed by one at 10, but not by one at 9.
        QVERIFY(sentence[i - 1]->geometry().right() < sentence[i]->x());
    }
    // 529 is the width of the window in Japanese, and the English sentence needs more.
    QVERIFY(form.width() > 529);
}

void TLanguageTest::AnalysisWindowInEnglish() {
    Switch(TLanguage::English);
    TFormFixture fixture;
    TAnalysisWindow& window = OpenAnalysis(fixture);
    QCOMPARE(window.windowTitle(), QStringLiteral("Analysis - Corvanel"));
    const QStringList left = JapaneseLeft(window);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    // LayoutFaults sees just the current page, so each tab is brought up and settled before it is
    // checked.
    for (const int tab : {0, 1}) {
        window.findChild<QTabWidget*>()->setCurrentIndex(tab);
        Settle();
        const QStringList faults = LayoutFaults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
}

void TLanguageTest::BackToJapaneseRestoresEverything() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    TAnalysisWindow& analysis = OpenAnalysis(fixture);
    form.CountB->setText(QStringLiteral("２")); // full-width: falls back, with its cue
    // Every figure settled first, the run's limit and the plan too: one that
    // lands between the snapshots would read as a language fault.
    QVERIFY(QTest::qWaitFor(
        [&] { return !analysis.ExactPending() && !analysis.LimitPending() && !analysis.PlanView()->Pending(); },
        60000));
    // Puts the figures just worked out on show, so that both Japanese snapshots are taken from the
    // same state.
    analysis.RefreshNow();
    const QStringList japanese = Snapshot(form);
    const QStringList japaneseAnalysis = Snapshot(analysis);
    Switch(TLanguage::English);
    // Without these two checks the comparison after the way back would also pass if the switch had
    // changed nothing at all.
    QVERIFY(Snapshot(form) != japanese);
    QVERIFY(Snapshot(analysis) != japaneseAnalysis);
    // Qt's own scroll buttons too, which Qt names once, in Japanese here.
    for (const QString& name : {QStringLiteral("ScrollLeftButton"), QStringLiteral("ScrollRightButton")}) {
        const auto* button = analysis.findChild<QToolButton*>(name);
        QVERIFY(button != nullptr);
        QVERIFY2(!button->accessibleName().isEmpty() && !button->accessibleName().contains(JapaneseText),
                 qPrintable(button->accessibleName()));
    }
    Switch(TLanguage::Japanese);
    QCOMPARE(Snapshot(form), japanese);
    QCOMPARE(Snapshot(analysis), japaneseAnalysis);
    QCOMPARE(form.size(), QSize(529, 190));

    // Resized by the user meanwhile, it keeps the user's size.
    Switch(TLanguage::English);
    // A size that is neither language's own. Going back must then leave the window alone rather
    // than shrink it to 529x190, while the controls inside still return to their Japanese places.
    form.resize(900, 300);
    Switch(TLanguage::Japanese);
    QCOMPARE(form.size(), QSize(900, 300));
    QCOMPARE(form.Memo1->geometry(), QRect(8, 32, 505, 113));
}

void TLanguageTest::MenuChoiceAppliesAtOnceAndIsStored() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    // In the window's own menu and, through it, in the controls' menus.
    QAction* entry = nullptr;
    // The entry is found by its object name, which stays the same whatever language its text is
    // in.
    for (QAction* action : form.actions()) {
        if (action->objectName() == QStringLiteral("LanguageAction")) {
            entry = action;
        }
    }
    QVERIFY(entry != nullptr && entry->menu() != nullptr);
    QCOMPARE(entry->text(), QStringLiteral("表示言語 / Language"));
    auto* english = entry->menu()->findChild<QAction*>(QStringLiteral("LanguageEnglish"));
    auto* japanese = entry->menu()->findChild<QAction*>(QStringLiteral("LanguageJapanese"));
    QVERIFY(english != nullptr && japanese != nullptr);
    QVERIFY(japanese->isChecked() && !english->isChecked());

    english->trigger();
    // trigger() runs the connected slots at once, but events they post still have to be delivered,
    // as in Switch.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(CurrentLanguage(), TLanguage::English);
    QCOMPARE(StoredLanguage(), TLanguage::English);
    // This text holds both languages already, so unlike the labels it must not change with the
    // switch.
    QCOMPARE(entry->text(), QStringLiteral("表示言語 / Language"));
    QCOMPARE(form.Label5->text(), QStringLiteral("C?"));
    QVERIFY(english->isChecked() && !japanese->isChecked());

    japanese->trigger();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(StoredLanguage(), TLanguage::Japanese);
    QCOMPARE(form.Label5->text(), QStringLiteral("枚以上引く割合は？"));
}

void TLanguageTest::RunKeepsItsLanguage() {
    TFormFixture fixture;
    fixture.Form.show();
    fixture.Press();
    fixture.Ticks(2);
    Switch(TLanguage::English);
    fixture.Ticks(2);
    // Two ticks before the switch and two after make four trials, all expected in Japanese: a run
    // keeps the language it was started in, for its log lines and for its summary.
    const TExpectedRun japanese = ExpectedRun(fixture.Seconds, {{4, InitialSettings}});
    QCOMPARE(fixture.LogLines(), japanese.Lines);
    QCOMPARE(fixture.Summary(), japanese.Summary);

    fixture.Press(); // stop
    fixture.Press(); // a new run, in English
    fixture.Ticks(1);
    // Whether the trial hits depends on the draw, so either English word will do.
    QVERIFY(fixture.LogLines().back().startsWith(QStringLiteral("Hit:")) ||
            fixture.LogLines().back().startsWith(QStringLiteral("Miss:")));
    QVERIFY(fixture.Summary().startsWith(QStringLiteral("Trials=1, Hits=")));
}

void TLanguageTest::FallbackCueFollowsTheLanguage() {
    TFormFixture fixture;
    QLineEdit& total = *fixture.Form.Total;
    total.setText(QStringLiteral("x"));
    // The cue names the number used in place of the text, which is the same in both languages.
    QVERIFY(total.accessibleDescription().contains(QStringLiteral("99")));
    QVERIFY(total.accessibleDescription().contains(JapaneseText));
    Switch(TLanguage::English);
    // The field was not edited again, so the cue must have been written anew by the switch itself.
    QCOMPARE(total.accessibleDescription(), QStringLiteral("Not a number: read as 99"));
    QVERIFY(total.toolTip().contains(QStringLiteral("Not a number: read as 99")));
    Switch(TLanguage::Japanese);
    QVERIFY(total.toolTip().contains(JapaneseText));
}

// In either language the window names each idea of the glossary by its name
// there, and by none of the names it retired.
void TLanguageTest::TextsUseTheGlossary() {
    const QList<TGlossaryRow> glossary = Glossary();
    QVERIFY2(!glossary.isEmpty(), CORVANEL_USAGE_GUIDE);
    TFormFixture fixture;
    TAnalysisWindow& analysis = OpenAnalysis(fixture);
    for (const TLanguage language : {TLanguage::Japanese, TLanguage::English}) {
        Switch(language);
        // Figures are put into words when the window refreshes, so it is refreshed after the
        // switch and before its texts are collected.
        analysis.RefreshNow();
        const QStringList texts = AllTexts(fixture.Form, analysis);
        const QString all = texts.join(QLatin1Char('\n'));
        for (const TGlossaryRow& row : glossary) {
            const QString& term = language == TLanguage::English ? row.English : row.Japanese;
            QVERIFY2(all.contains(term, Qt::CaseInsensitive), qPrintable(term));
            for (const QString& retired : row.Retired) {
                // A match inside a longer word counts too: a retired "set" would be found in
                // "Settings". A retired name must therefore not be part of a word still in use.
                const QStringList found = texts.filter(retired, Qt::CaseInsensitive);
                QVERIFY2(found.isEmpty(),
                         qPrintable(retired + QStringLiteral(" in: ") + found.join(QLatin1Char('\n'))));
            }
        }
    }
}

// English counts of one in the singular: one draw a trial, one change of the
// settings during a run, one draw to a level.
void TLanguageTest::OneOfACountReadsSingular() {
    Switch(TLanguage::English);
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    form.Total->setText(QStringLiteral("1"));
    form.CountA->setText(QStringLiteral("1"));
    form.CountB->setText(QStringLiteral("0"));
    fixture.Press();
    fixture.Ticks(2);
    // Changed between ticks of a running run, so there are trials on both sides of it and the run
    // counts exactly one change.
    form.Nums->setText(QStringLiteral("1"));
    fixture.Ticks(2);
    fixture.Press();
    form.ShowAnalysis();
    auto& window = *form.findChild<TAnalysisWindow*>();
    QVERIFY(QTest::qWaitFor([&] { return !window.ExactPending() && !window.PlanView()->Pending(); }, 10000));
    window.RefreshNow();
    const QString note = window.findChild<QLabel*>(QStringLiteral("RunNote"))->text();
    const QString convergence =
        window.findChild<QChartView*>(QStringLiteral("ConvergenceChart"))->accessibleDescription();
    const QString plan = window.PlanView()->Chart().accessibleDescription();
    // The singular alone is not proof enough: "settings changed 1 time" is also the start of
    // "settings changed 1 times", so the plural must be absent as well. The plural would also be
    // found in "11 draws", so these settings have to keep such counts out of the texts.
    for (const auto& [text, singular, plural] :
         {std::tuple{note, "(1 change, ", "1 changes"}, std::tuple{convergence, "settings changed 1 time", "1 times"},
          std::tuple{plan, "50 % at 1 draw,", "1 draws"}}) {
        QVERIFY2(text.contains(QLatin1String(singular)) && !text.contains(QLatin1String(plural)), qPrintable(text));
    }
}

} // namespace corvanel::testing

// Stands outside the namespace, hence the full name. The include below brings in the meta-object
// code for the class, which is needed here because the class is declared in a source file and not
// in a header.
CORVANEL_TEST_MAIN(corvanel::testing::TLanguageTest)
#include "language_test.moc"
