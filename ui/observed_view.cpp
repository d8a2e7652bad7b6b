// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/observed_view.h"

#include "text/chance_text.h"
#include "text/number_text.h"
#include "ui/chart_parts.h"
#include "ui/figure_field.h"
#include "ui/language.h"
#include "ui/tab_layout.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QPen>
#include <QSettings>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>

namespace corvanel {

namespace {

// Stands in a figure's field when there is no value for it: Show writes it wherever rate_ or
// published_ is empty, so a figure from earlier input never stays on screen.
const QString Nothing = QStringLiteral("—");
// Counts the steps, not the points: the loop in ShowChart runs from 0 to 400 inclusive and samples
// 401 chances, both ends of the range among them.
constexpr int DensityPoints = 400;

// The boxes' keys in the user's settings, and their first values: 2 hits in 300.
struct TRememberedBox {
    // NewBox reads the setting under this key and Edited writes it under the same one. A changed
    // key would lose the text a user has stored.
    const char* Key;
    // Kept as text, because the box restores what was typed and not a number.
    const char* Initial;
};
constexpr TRememberedBox DrawsBox{"observed/draws", "300"};
constexpr TRememberedBox HitsBox{"observed/hits", "2"};
constexpr TRememberedBox ChanceBox{"observed/published", "3"};
constexpr TRememberedBox LevelBox{"observed/level", "95"};

// The text goes in while the box is created, before the constructor connects textChanged, so
// restoring a setting does not run Edited and write it back. The stored text is taken as it is,
// readable or not.
QLineEdit* NewBox(const TRememberedBox& box, const QString& name) {
    auto* edit =
        new QLineEdit(UserSettings().value(QLatin1String(box.Key), QString::fromLatin1(box.Initial)).toString());
    edit->setObjectName(name);
    edit->setMaximumWidth(140);
    return edit;
}

// The box's text in the chance grammar, as a percentage: "3", "0.75", "3 %".
std::optional<TChance> PercentInBox(const QLineEdit& box) {
    // NFKC folds full-width forms and special spaces into plain ones before parsing: "３ ％" becomes
    // "3 %", and with the space removed "3%".
    QString text = box.text().normalized(QString::NormalizationForm_KC).trimmed();
    text.remove(QLatin1Char(' '));
    // A bare number has to read as a percentage, so "0.75" goes to the parser as "0.75%", meaning
    // 0.0075. A sign already typed is not doubled.
    if (!text.endsWith(QLatin1Char('%'))) {
        text += QLatin1Char('%');
    }
    return ParseChance(text.toStdString());
}

// A no-break space, so a wrapped label never leaves "%" alone on a line.
const QString PercentSign = QStringLiteral("\u00A0%");

// People read a chance as a percentage: two places, or three significant
// digits when two places would show nothing, with the figures' one exponent.
QString PercentText(double value) {
    const double percent = value * 100;
    // Zero is excluded and stays "0.00 %". A value of 0.00005 is 0.005 percent, which two places
    // would round away, so it takes the branch with three significant digits; 0.0067 goes on to
    // show as "0.67 %".
    if (percent != 0 && std::abs(percent) < 0.01) {
        const QString digits = QString::number(percent, 'g', 3);
        return QString::fromStdString(FigureExponent(digits.toStdString())) + PercentSign;
    }
    return QString::number(percent, 'f', 2) + PercentSign;
}

// A percentage as typed: every digit it has, "3 %", "0.75 %", "95 %".
QString TypedPercentText(double value) {
    // Nine significant digits hide the binary noise of the multiplication: 0.07 * 100 is slightly
    // more than 7 as a double, yet prints as "7". The 'g' format also drops trailing zeros.
    return QString::number(value * 100, 'g', 9) + PercentSign;
}

QString IntervalText(const TInterval& interval) {
    return TObservedView::tr("%1 〜 %2").arg(PercentText(interval.Low), PercentText(interval.High));
}

} // namespace

// Creates the widgets without captions, then lets RetranslateUi fill in the words and the first
// results. From then on an edit runs Edited, which stores the boxes and calls Show, and Show
// refreshes the figures, the sentence and the chart.
TObservedView::TObservedView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ObservedView"));
    draws_ = NewBox(DrawsBox, QStringLiteral("ObservedDraws"));
    hits_ = NewBox(HitsBox, QStringLiteral("ObservedHits"));
    chance_ = NewBox(ChanceBox, QStringLiteral("PublishedChance"));
    level_ = NewBox(LevelBox, QStringLiteral("ObservedLevel"));
    auto* boxes = new TFigureGrid;
    // Each pair holds the address of a label member and its box, so the loop can create the label
    // and store it in the member.
    for (const auto& [label, box] : std::array<std::pair<QLabel**, QLineEdit*>, 4>{
             {{&drawsLabel_, draws_}, {&hitsLabel_, hits_}, {&chanceLabel_, chance_}, {&levelLabel_, level_}}}) {
        *label = new QLabel;
        (*label)->setBuddy(box);
        boxes->AddPair(*label, box);
        connect(box, &QLineEdit::textChanged, this, &TObservedView::Edited);
    }

    auto* figures = new TFigureGrid;
    estimate_ = figures->AddFigure(QStringLiteral("ObservedEstimate"));
    posteriorMean_ = figures->AddFigure(QStringLiteral("PosteriorMean"));
    clopperPearson_ = figures->AddFigure(QStringLiteral("ClopperPearson"));
    jeffreys_ = figures->AddFigure(QStringLiteral("Jeffreys"));
    wilson_ = figures->AddFigure(QStringLiteral("Wilson"));
    posterior_ = figures->AddFigure(QStringLiteral("Posterior"));
    atMost_ = figures->AddFigure(QStringLiteral("AtMost"));
    atLeast_ = figures->AddFigure(QStringLiteral("AtLeast"));

    reading_ = new QLabel;
    reading_->setObjectName(QStringLiteral("ObservedReading"));
    reading_->setWordWrap(true);
    reading_->setTextFormat(Qt::PlainText);
    reading_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    chart_ = new QChartView;
    chart_->setObjectName(QStringLiteral("PosteriorChart"));
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumHeight(200);
    // The chart's resizes arrive as its own events, not this widget's; eventFilter catches them to
    // refit the legend.
    chart_->installEventFilter(this);

    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(NewTabScroll(content, QStringLiteral("ObservedScroll")));
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(boxes);
    layout->addWidget(figures);
    layout->addWidget(reading_);
    // The only stretch in the layout: spare height goes to the chart.
    layout->addWidget(chart_, 1);
    // Has to come last. It writes to the labels, boxes, figures and chart, whose pointers are not
    // set until the lines above have run.
    RetranslateUi();
}

// The view stays the same for this widget's lifetime, but the QChart inside it is replaced on each
// Show, so callers must not keep a pointer to that.
QWidget& TObservedView::Chart() const {
    return *chart_;
}

void TObservedView::RetranslateUi() {
    drawsLabel_->setText(tr("引いた回数"));
    draws_->setAccessibleName(tr("引いた回数"));
    hitsLabel_->setText(tr("当たりの数"));
    hits_->setAccessibleName(tr("当たりの数"));
    chanceLabel_->setText(tr("公表された確率 (%)"));
    chance_->setAccessibleName(tr("公表された確率 (%)"));
    chance_->setToolTip(tr("空のままでもかまいません。3 や 0.75 のような百分率"));
    levelLabel_->setText(tr("信頼水準 (%)"));
    level_->setAccessibleName(tr("信頼水準 (%)"));
    SetFigureCaption(*estimate_, tr("推定値"));
    SetFigureCaption(*posteriorMean_, tr("事後平均"));
    // The cast is unchecked: posteriorMean_ must remain a field made by TFigureGrid::AddFigure, as
    // SetExplanation is not part of QLineEdit.
    static_cast<TFigureField*>(posteriorMean_)
        ->SetExplanation(tr("引く前はどの確率も同じくらいありうると考えたときの、引いた後の確率の平均"));
    SetFigureCaption(*clopperPearson_, tr("Clopper–Pearson 区間"));
    SetFigureCaption(*jeffreys_, tr("Jeffreys 区間"));
    SetFigureCaption(*wilson_, tr("Wilson 区間"));
    SetFigureCaption(*posterior_, tr("事後分布の区間"));
    SetFigureCaption(*atMost_, tr("公表どおりでこの数以下"));
    SetFigureCaption(*atLeast_, tr("公表どおりでこの数以上"));
    chart_->setAccessibleName(tr("引いた後の確率の分布のグラフ"));
    // The interval texts, the sentence and the chart's names are translated too, and are built
    // only when shown, so a language change has to produce them again.
    Show();
}

bool TObservedView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chart_ && event->type() == QEvent::Resize) {
        FitLegend(*chart_->chart(), chart_->width());
    }
    // The event is passed on, so the chart view still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void TObservedView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
    }
    QWidget::changeEvent(event);
}

// Reads the boxes afresh on each call. The published chance has no part in it: leaving that box
// empty or unreadable does not take the intervals away.
std::optional<TObservedDraws> TObservedView::Observed() const {
    const std::optional<std::int32_t> draws = ParseFieldInt(draws_->text().trimmed().toStdString());
    const std::optional<std::int32_t> hits = ParseFieldInt(hits_->text().trimmed().toStdString());
    const std::optional<TChance> level = PercentInBox(*level_);
    if (!draws || !hits || !level) {
        return std::nullopt;
    }
    const TObservedDraws observed{*draws, *hits, level->Value()};
    // Numbers that parse can still be unusable together, so the combination is checked before
    // anything is computed from it.
    if (CheckObserved(observed) != TObservedProblem::None) {
        return std::nullopt;
    }
    return observed;
}

// Stores the four texts as typed, even half-finished ones, so the next session opens with the same
// boxes. Nothing is validated here; Show decides what can be used.
void TObservedView::Edited() {
    QSettings settings = UserSettings();
    settings.setValue(QLatin1String(DrawsBox.Key), draws_->text());
    settings.setValue(QLatin1String(HitsBox.Key), hits_->text());
    settings.setValue(QLatin1String(ChanceBox.Key), chance_->text());
    settings.setValue(QLatin1String(LevelBox.Key), level_->text());
    Show();
}

void TObservedView::Show() {
    const std::optional<TObservedDraws> observed = Observed();
    // rate_ and published_ are set before anything is displayed, because Reading and ShowChart
    // take their values from these members.
    rate_ = observed ? ComputeObservedRate(*observed) : std::nullopt;
    const std::optional<TChance> chance = chance_->text().trimmed().isEmpty() ? std::nullopt : PercentInBox(*chance_);
    // Needs rate_ as well as a chance, so published_ is never set while rate_ is empty. Reading
    // and ShowChart rely on this when they test published_ only inside the part that has a rate.
    published_ = rate_ && chance ? CheckPublished(*observed, *rate_, chance->Value()) : std::nullopt;
    SetText(*estimate_, rate_ ? PercentText(rate_->Estimate) : Nothing);
    SetText(*posteriorMean_, rate_ ? PercentText(rate_->PosteriorMean) : Nothing);
    SetText(*clopperPearson_, rate_ ? IntervalText(rate_->ClopperPearson) : Nothing);
    SetText(*jeffreys_, rate_ ? IntervalText(rate_->Jeffreys) : Nothing);
    SetText(*wilson_, rate_ ? IntervalText(rate_->Wilson) : Nothing);
    SetText(*posterior_, rate_ ? IntervalText(rate_->Posterior) : Nothing);
    SetText(*atMost_, published_ ? PercentText(published_->AtMost) : Nothing);
    SetText(*atLeast_, published_ ? PercentText(published_->AtLeast) : Nothing);
    SetText(*reading_, Reading());
    ShowChart();
}

QString TObservedView::Reading() const {
    const std::optional<TObservedDraws> observed = Observed();
    // Without usable draws the sentence becomes a prompt saying what the boxes need.
    if (!rate_ || !observed) {
        return tr("引いた回数 (1 以上)、その中の当たりの数、0 より大きく 100 より小さい信頼水準を入れてください。");
    }
    //: The draws and the hits of a person's own: "300 回引いて", "2 回当たり".
    const QString draws = tr("%Ln 回引いて", "draws made", observed->Draws);
    // %Ln inserts the count and picks its plural form. One translated string can carry only one
    // such count, hence separate phrases for draws and hits.
    const QString hits = tr("%Ln 回当たり", "hits seen", observed->Hits);
    //: %1 is the draws ("300 回引いて"), %2 the hits among them ("2 回当たり").
    QString text = tr("%1 %2: 確率は %3 から %4 の間 (Clopper–Pearson、%5)")
                       .arg(draws, hits, PercentText(rate_->ClopperPearson.Low),
                            PercentText(rate_->ClopperPearson.High), TypedPercentText(observed->Level));
    if (published_) {
        // Opens with the full stop that ends the first sentence and leaves its own off; the return
        // adds the last one, so both paths end with exactly one.
        text += tr("。公表どおり %1 なら、当たりがこの数以下になるのは %2 の場合です")
                    .arg(TypedPercentText(published_->Chance), PercentText(published_->AtMost));
    }
    return text + tr("。");
}

// Builds a new chart each time instead of updating the old one. Without a rate it has a title but
// no series or axes.
void TObservedView::ShowChart() {
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setTitle(tr("引いた後の確率の分布 (一様事前分布)"));
    const std::optional<TObservedDraws> observed = Observed();
    if (rate_ && observed) {
        // Around the intervals and the published chance, with a margin.
        double low =
            std::min({rate_->ClopperPearson.Low, rate_->Jeffreys.Low, rate_->Wilson.Low, rate_->Posterior.Low});
        double high =
            std::max({rate_->ClopperPearson.High, rate_->Jeffreys.High, rate_->Wilson.High, rate_->Posterior.High});
        if (published_) {
            // The published chance can lie outside all four intervals; the range is widened so
            // that its line is still in the plot.
            low = std::min(low, published_->Chance);
            high = std::max(high, published_->Chance);
        }
        // With low 0.01 and high 0.03 the margin is 0.003, giving a range of 0.7 % to 3.3 %. The
        // clamps below keep it within 0 to 1, where a chance can lie.
        const double margin = (high - low) * 0.15;
        low = std::max(0.0, low - margin);
        high = std::min(1.0, high + margin);
        auto* density = new QLineSeries;
        density->setName(tr("事後密度"));
        double most = 0;
        for (int i = 0; i <= DensityPoints; ++i) {
            const double chance = low + (high - low) * i / DensityPoints;
            const double value = PosteriorDensity(*observed, chance);
            most = std::max(most, value);
            // Chances are multiplied by 100 for the percent axis, here and for the bars and the
            // published line. The density itself is not rescaled.
            density->append(chance * 100, value);
        }
        chart->addSeries(density);
        // The density axis's top: a round value above the peak.
        const TTickStep yTick = RoundTickStep(most > 0 ? most * 1.05 : 1.0, 4);
        // Rounds up to a whole number of steps: a peak of 90 gives 94.5, and with a step of 25 the
        // top is 100. At least one step is kept, so a peak of 0 still leaves the axis some height.
        const double top = std::max(1.0, std::ceil(most * 1.05 / yTick.Step)) * yTick.Step;
        // The intervals as bars below the density, one a row.
        const std::array<std::pair<QString, TInterval>, 4> intervals{{{tr("Clopper–Pearson"), rate_->ClopperPearson},
                                                                      {tr("Jeffreys"), rate_->Jeffreys},
                                                                      {tr("Wilson"), rate_->Wilson},
                                                                      {tr("事後分布"), rate_->Posterior}}};
        for (std::size_t i = 0; i < intervals.size(); ++i) {
            auto* bar = new QLineSeries;
            bar->setName(intervals[i].first);
            // The rows sit at 6, 12, 18 and 24 hundredths of the top below zero. The axis ends at
            // 30 hundredths, so a fifth row would land on its edge.
            const double y = -top * 0.06 * static_cast<double>(i + 1);
            bar->append(intervals[i].second.Low * 100, y);
            bar->append(intervals[i].second.High * 100, y);
            // Colours apart from the density's blue and from each other.
            static const std::array<QColor, 4> colours{QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                                                       QColor(0x94, 0x67, 0xbd), QColor(0xff, 0x7f, 0x0e)};
            // Indexed by the interval's row: another interval needs another colour, or this reads
            // past the array.
            bar->setPen(QPen(colours[i], 4));
            chart->addSeries(bar);
        }
        if (published_) {
            auto* line = new QLineSeries;
            line->setName(tr("公表された確率"));
            // Starts at the bottom of the axis, so the line crosses the interval rows and shows
            // which of them contain the published chance.
            line->append(published_->Chance * 100, -top * 0.3);
            line->append(published_->Chance * 100, top);
            QPen pen = line->pen();
            pen.setStyle(Qt::DashLine);
            pen.setWidth(2);
            line->setPen(pen);
            chart->addSeries(line);
        }
        auto* x = new QValueAxis;
        x->setTitleText(tr("確率 (%)"));
        x->setRange(low * 100, high * 100);
        const TTickStep xTick = RoundTickStep((high - low) * 100, 5);
        x->setTickType(QValueAxis::TicksDynamic);
        // Ticks are counted from 0 and not from the range's uneven low end: with a step of 0.5, a
        // range of 0.7 to 3.3 is labelled 1.0, 1.5 and on to 3.0.
        x->setTickAnchor(0);
        x->setTickInterval(xTick.Step);
        x->setLabelFormat(QStringLiteral("%.%1f").arg(xTick.Decimals));
        // The density from 0 up, labelled at round values only: the rows of
        // the intervals below 0 have no density to read.
        auto* y = new QCategoryAxis;
        y->setTitleText(tr("密度"));
        y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        y->setStartValue(-top * 0.3);
        // The half step lets the tick at the top through despite rounding and stops before the
        // next: with a top of 100 and a step of 25, 100 passes and 125 does not.
        for (int tick = 0; tick * yTick.Step <= top + yTick.Step / 2; ++tick) {
            const double value = tick * yTick.Step;
            // The axis needs unique labels in rising order, so the step's decimals must be enough
            // to tell neighbouring values apart.
            y->append(QLocale().toString(value, 'f', yTick.Decimals), value);
        }
        y->setRange(-top * 0.3, top);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        // Runs after the series and both axes are in the chart, as attachAxis requires. Sharing
        // one pair of axes is what lines the bars up with the density.
        for (QAbstractSeries* series : chart->series()) {
            series->attachAxis(x);
            series->attachAxis(y);
        }
    }
    QChart* old = chart_->chart();
    chart_->setChart(chart);
    // setChart hands the previous chart back to the caller, so it is deleted here, after the view
    // has let go of it. Its series and axes go with it.
    delete old;
    // A new chart brings no resize event, so eventFilter would not fit its legend.
    FitLegend(*chart, chart_->width());
}

} // namespace corvanel
