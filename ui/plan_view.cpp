// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/plan_view.h"

#include "core/card_needs.h"
#include "stats/exact_probability.h"
#include "ui/figure_field.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <limits>

namespace corvanel {

namespace {

// Longer than this and a calculation shows "計算中…": about one frame.
constexpr int BusyAfterMs = 16;

const QString Nothing = QStringLiteral("—");

// The plan does not depend on the draw count.
bool SamePlan(const TTrialSettings& a, const TTrialSettings& b) {
    return a.PoolSize == b.PoolSize && a.NeedA == b.NeedA && a.NeedB == b.NeedB && a.NeedC == b.NeedC;
}

// A percentage as people type it: "90", "99.5", "90 %", full-width digits.
std::optional<double> ParsePercent(const QString& typed, const QLocale& locale) {
    QString text = typed.normalized(QString::NormalizationForm_KC).trimmed();
    if (text.endsWith(QLatin1Char('%'))) {
        text.chop(1);
        text = text.trimmed();
    }
    bool ok = false;
    double percent = QLocale::c().toDouble(text, &ok);
    if (!ok) {
        percent = locale.toDouble(text, &ok); // "99,5" where the comma is the point
    }
    if (!ok || !(percent > 0) || !(percent <= 100)) {
        return std::nullopt;
    }
    return percent / 100;
}

QString CardList(const TTrialSettings& settings) {
    const std::array<bool, 3> never = NeverDrawnCards(CardQuestion(settings));
    const QString names[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QStringList cards;
    for (std::size_t i = 0; i < never.size(); ++i) {
        if (never[i]) {
            cards.append(names[i]);
        }
    }
    //: Between the letters of cards that never come up: "A、B".
    return cards.join(TPlanView::tr("、"));
}

} // namespace

TPlanView::TPlanView(QWidget* parent)
    : QWidget(parent),
      planJob_(
          [](const TTrialSettings& settings, std::stop_token) { return ComputeDrawPlan(settings); }, SamePlan,
          [this](const TTrialSettings& settings, const std::optional<TDrawPlan>& plan) { PlanDone(settings, plan); }),
      targetJob_([](const TTargetAsk& ask, std::stop_token) { return FewestDrawsFor(ask.Settings, ask.Target); },
                 [](const TTargetAsk& a, const TTargetAsk& b) {
                     return SamePlan(a.Settings, b.Settings) && a.Target == b.Target;
                 },
                 [this](const TTargetAsk& ask, const std::optional<std::optional<std::int32_t>>& draws) {
                     TargetDone(ask, draws ? *draws : std::nullopt, !draws.has_value());
                 }) {
    setObjectName(QStringLiteral("PlanView"));
    busyTimer_ = new QTimer(this);
    busyTimer_->setSingleShot(true);
    busyTimer_->setInterval(BusyAfterMs);
    connect(busyTimer_, &QTimer::timeout, this, [this] {
        ShowPlan();
        ShowTarget();
    });

    auto* figures = new QGridLayout;
    draws50_ = AddFigure(*figures, 0, 0, QStringLiteral("Draws50"));
    draws90_ = AddFigure(*figures, 0, 2, QStringLiteral("Draws90"));
    draws99_ = AddFigure(*figures, 1, 0, QStringLiteral("Draws99"));
    expected_ = AddFigure(*figures, 1, 2, QStringLiteral("ExpectedDraws"));

    targetLabel_ = new QLabel;
    targetInput_ = new QLineEdit(QStringLiteral("90"));
    targetInput_->setObjectName(QStringLiteral("TargetPercent"));
    targetInput_->setMaximumWidth(120);
    targetLabel_->setBuddy(targetInput_);
    figures->addWidget(targetLabel_, 2, 0);
    figures->addWidget(targetInput_, 2, 1, Qt::AlignLeft);
    targetDraws_ = AddFigure(*figures, 2, 2, QStringLiteral("TargetDraws"));
    figures->setColumnStretch(1, 1);
    figures->setColumnStretch(3, 1);
    connect(targetInput_, &QLineEdit::textChanged, this, &TPlanView::TargetEdited);

    note_ = new QLabel;
    note_->setObjectName(QStringLiteral("PlanNote"));
    note_->setWordWrap(true);
    note_->setTextFormat(Qt::PlainText);
    chart_ = new TPlanChart;
    chart_->setObjectName(QStringLiteral("PlanChart"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(figures);
    layout->addWidget(note_);
    layout->addWidget(chart_, 1);
    RetranslateUi();
}

void TPlanView::RetranslateUi() {
    SetFigureCaption(*draws50_, tr("50% に必要な回数"));
    SetFigureCaption(*draws90_, tr("90% に必要な回数"));
    SetFigureCaption(*draws99_, tr("99% に必要な回数"));
    SetFigureCaption(*expected_, tr("揃うまでの平均の回数"));
    static_cast<TFigureField*>(expected_)->SetExplanation(
        tr("回数の制限なく引き続けたとき、条件を満たすまでに引く回数の期待値"));
    targetLabel_->setText(tr("目標の確率 (%)"));
    targetInput_->setAccessibleName(tr("目標の確率 (%)"));
    targetInput_->setToolTip(tr("0 より大きく 100 以下の百分率。その確率に届く最少の回数を下に示します"));
    SetFigureCaption(*targetDraws_, tr("目標に必要な回数"));
    ShowPlan();
    ShowTarget();
}

void TPlanView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
    }
    QWidget::changeEvent(event);
}

// Each calculation runs with its own copy of the calculator: it may outlive
// this view.
QString TPlanView::Count(std::int64_t value) const {
    return QString::fromStdString(CountText(value, style_));
}

void TPlanView::SetNumberStyle(const TNumberStyle& style) {
    style_ = style;
    chart_->SetNumberStyle(style);
    ShowPlan();
    ShowTarget();
}

void TPlanView::SetCalculator(TPlanCalculator calculate) {
    planJob_.SetCalculate([calculate = std::move(calculate)](const TTrialSettings& settings, std::stop_token) {
        return calculate(settings);
    });
}

bool TPlanView::Pending() const {
    return planJob_.Pending() || targetJob_.Pending();
}

void TPlanView::SetSettings(const TTrialSettings& settings) {
    if (settings_ && SamePlan(*settings_, settings)) {
        settings_ = settings;
        return;
    }
    settings_ = settings;
    if (!plan_ || !SamePlan(plan_->Settings, settings)) {
        planJob_.Ask(settings);
        busyTimer_->start();
    }
    AskTarget();
    ShowPlan();
    ShowTarget();
}

void TPlanView::ShowRun(const std::optional<TPlanRunMark>& mark) {
    chart_->ShowRun(mark);
}

void TPlanView::TargetEdited() {
    typed_ = ParsePercent(targetInput_->text(), locale());
    AskTarget();
    ShowTarget();
}

void TPlanView::AskTarget() {
    if (!settings_ || !typed_) {
        targetJob_.Drop();
        return;
    }
    if (target_ && targetFor_ && SamePlan(*targetFor_, *settings_) && target_->Target == *typed_ &&
        !targetJob_.Pending()) {
        return;
    }
    targetJob_.Ask({*settings_, *typed_});
    busyTimer_->start();
}

void TPlanView::PlanDone(const TTrialSettings& settings, const std::optional<TDrawPlan>& plan) {
    if (!settings_ || !SamePlan(settings, *settings_)) {
        return; // superseded; the newer ask is on its way
    }
    planFailed_ = !plan.has_value();
    plan_.reset();
    if (plan) {
        plan_ = TPlanFigures{settings, *plan};
    }
    chart_->ShowPlan(plan_ ? &plan_->Plan : nullptr);
    ShowPlan();
    emit PlanShown();
}

void TPlanView::TargetDone(const TTargetAsk& ask, const std::optional<std::int32_t>& draws, bool failed) {
    if (!settings_ || !SamePlan(ask.Settings, *settings_) || !typed_ || *typed_ != ask.Target) {
        return;
    }
    targetFailed_ = failed;
    target_ = TTargetDraws{ask.Target, draws};
    targetFor_ = ask.Settings;
    ShowTarget();
    emit TargetShown();
}

QString TPlanView::NeverText() const {
    const QString cards = settings_ ? CardList(*settings_) : QString();
    if (!cards.isEmpty()) {
        return tr("届きません (カード %1 が出ないため)").arg(cards);
    }
    return tr("届きません (%1 回でも足りません)").arg(Count(std::numeric_limits<std::int32_t>::max()));
}

void TPlanView::ShowPlan() {
    QLineEdit* fields[] = {draws50_, draws90_, draws99_, expected_};
    const bool current = plan_ && settings_ && SamePlan(plan_->Settings, *settings_);
    if (!current && (planJob_.Pending() || !plan_) && !busyTimer_->isActive()) {
        for (QLineEdit* field : fields) {
            SetText(*field,
                    !settings_                               ? Nothing
                        : planFailed_ && !planJob_.Pending() ? tr("計算できません")
                                                             : tr("計算中…"));
        }
        SetText(*note_, QString());
        note_->setVisible(false);
        chart_->ShowPlan(nullptr);
        return;
    }
    if (!plan_) {
        return; // the first frame of a calculation
    }
    const TDrawPlan& plan = plan_->Plan;
    const std::optional<std::int32_t> draws[] = {plan.Draws50, plan.Draws90, plan.Draws99};
    for (std::size_t i = 0; i < 3; ++i) {
        SetText(*fields[i], draws[i] ? tr("%1 回").arg(Count(*draws[i])) : NeverText());
    }
    if (plan.Expected) {
        SetText(*expected_, tr("%1 回").arg(QString::fromStdString(FixedText(*plan.Expected, 1, style_))));
    } else {
        SetText(*expected_, NeverText());
    }
    QString note;
    switch (plan.Shortfall) {
    case TPlanShortfall::CardNeverDrawn:
        note = tr("総数 %1 では、必要なカード %2 に当たる値が生成器にありません。"
                  "何回引いても条件は満たせません。")
                   .arg(Count(plan_->Settings.PoolSize), CardList(plan_->Settings));
        break;
    case TPlanShortfall::PastDrawLimit:
        note = tr("条件は満たせますが、その確率に届くには 1 回の試行で引ける上限の %1 回を超えて"
                  "引く必要があります。")
                   .arg(Count(std::numeric_limits<std::int32_t>::max()));
        break;
    case TPlanShortfall::None:
    case TPlanShortfall::NeverCertain: break; // the plan asks for no target of 1
    }
    if (plan.Spacing == TCurveSpacing::Logarithmic) {
        note += (note.isEmpty() ? QString() : QStringLiteral(" ")) +
            tr("確率の上がり始めから 99.9% までの幅が広いため、グラフの横軸は対数です。");
    }
    SetText(*note_, note);
    note_->setVisible(!note.isEmpty());
}

void TPlanView::ShowTarget() {
    if (!typed_) {
        SetText(*targetDraws_, tr("0 より大きく 100 以下の数を入れてください"));
        return;
    }
    const bool current =
        target_ && targetFor_ && settings_ && SamePlan(*targetFor_, *settings_) && target_->Target == *typed_;
    if (!current) {
        if (!busyTimer_->isActive()) {
            SetText(*targetDraws_, settings_ ? tr("計算中…") : Nothing);
        }
        return;
    }
    if (targetFailed_) {
        SetText(*targetDraws_, tr("計算できません"));
        return;
    }
    SetText(*targetDraws_, target_->Draws ? tr("%1 回").arg(Count(*target_->Draws)) : NeverText());
}

} // namespace corvanel
