// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/plan_inputs.h"

#include "text/chance_text.h"

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace corvanel {

namespace {

// Turns the text typed into a form about a drawing plan into one set of checked values, or into
// none when something can't be used. An edit of the text or of the kind of draw reads the whole
// form again, then emits Edited. Reading parses each field, tints and explains the bad ones, and
// last checks the fields against each other with the settings handed in by SetSettings. Until
// those settings arrive there are no values, however good the text is. The texts are saved and
// restored as typed, so a reread after restoring rebuilds the values.
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
// Far past any real price or purse, and still exact in a double's cents.
constexpr double MaxMoney = 1e12;

// Compatibility normalization folds full-width characters, as a Japanese input method produces
// them, to their plain forms: "１２" becomes "12" and "％" becomes "%". The parsers below can then
// look for ASCII alone. Text of nothing but spaces comes out empty.
QString Normalized(const QString& typed) {
    return typed.normalized(QString::NormalizationForm_KC).trimmed();
}

// A whole number in [low, high]; empty text reads as `empty` when one is given.
std::optional<std::int32_t> ParseCount(const QString& typed, std::int32_t low, std::int32_t high,
                                       std::optional<std::int32_t> empty = std::nullopt) {
    // The value for empty text is returned as given, without a check against low and high.
    const QString text = Normalized(typed);
    if (text.isEmpty()) {
        return empty;
    }
    // Looking at each character first rules out signs, inner spaces and group separators, so "+5"
    // and "1 000" are refused.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    // Twelve digits fit easily in 64 bits, so the conversion can't overflow and the range check
    // sees the true value. Longer text is refused whatever its value, leading zeros included.
    const qlonglong value = text.left(12).toLongLong(&ok);
    if (!ok || text.size() > 12 || value < low || value > high) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// An amount of money: a decimal in the C or the window's locale.
std::optional<double> ParseMoney(const QString& typed, const QLocale& locale) {
    const QString text = Normalized(typed);
    bool ok = false;
    // The C locale goes first, so "1.5" means one and a half whatever the window's language; the
    // window's locale is asked only when that fails.
    double value = QLocale::c().toDouble(text, &ok);
    if (!ok) {
        value = locale.toDouble(text, &ok);
    }
    // The finite check is needed because Qt's conversion also accepts words such as "nan" and
    // "inf", and a NaN would pass both comparisons after it.
    if (!ok || !std::isfinite(value) || value < 0 || value > MaxMoney) {
        return std::nullopt;
    }
    return value;
}

// Starts from a fresh palette on each call, so repeated tinting doesn't build up and a corrected
// field goes back to its normal look.
void Tint(QLineEdit& field, bool bad) {
    QPalette palette = QPalette(); // the window's
    if (bad) {
        const QColor base = palette.color(QPalette::Base);
        const QColor cue(255, 140, 0);
        constexpr double Share = 0.25;
        // Mixes a quarter of the orange into the theme's own base colour, which keeps a dark field
        // dark. On white the result is about (1.0, 0.89, 0.75): green is 0.75 + 0.25 * 140/255.
        palette.setColor(QPalette::Base,
                         QColor::fromRgbF(static_cast<float>(base.redF() * (1 - Share) + cue.redF() * Share),
                                          static_cast<float>(base.greenF() * (1 - Share) + cue.greenF() * Share),
                                          static_cast<float>(base.blueF() * (1 - Share) + cue.blueF() * Share)));
    }
    field.setPalette(palette);
}

// The saved names of the kinds, by combo box index. The order must match the items set in
// RetranslateUi() and the values of TDrawModelKind, since Read() casts the index to it. Changing a
// name makes Restore() pass over a choice saved under the old one.
const char* const KindKeys[] = {"pool", "chances", "deck"};

} // namespace

namespace {

// The box is a percentage: "0.75" there is 0.75 %, so a text without its
// own sign is read with one.
std::string PercentText(const QString& typed) {
    // Exactly one sign is taken off and one put back, so "2", "2%" and "2 %" all give "2%", while
    // "2%%" keeps its extra sign. Empty text becomes a bare "%", so Read() handles empty fields
    // before coming here.
    QString text = Normalized(typed);
    if (text.endsWith(QLatin1Char('%'))) {
        text.chop(1);
        text = text.trimmed(); // "2 %" as people write it
    }
    return (text + QLatin1Char('%')).toStdString();
}

} // namespace

// Shares PercentText() with the error lookup in Read(), so the text that is parsed and the text
// that is diagnosed are the same.
std::optional<TChance> ParsePercentChance(const QString& typed) {
    return ParseChance(PercentText(typed));
}

// Builds the widgets without parents or visible texts. Installing the layout on this widget gives
// them their parent, and RetranslateUi() at the end fills in the texts and does the first Read().
TPlanInputs::TPlanInputs(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlanInputs"));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    kindLabel_ = new QLabel;
    kind_ = new QComboBox;
    kind_->setObjectName(QStringLiteral("DrawModel"));
    // Three empty items fix the indexes now; RetranslateUi() names them later, and again after a
    // language change, without moving the selection.
    kind_->addItems({QString(), QString(), QString()});
    kindLabel_->setBuddy(kind_);
    grid->addWidget(kindLabel_, 0, 0);
    grid->addWidget(kind_, 0, 1, 1, 3, Qt::AlignLeft);

    const QString cards[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const QString chanceTexts[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")};
    // Each card takes a label column and a field column: card 1 has its label in column 2 and its
    // field in column 3.
    for (int card = 0; card < 3; ++card) {
        // One of the two shows at a time, in the same places.
        AddInput(*grid, 1, 2 * card, QStringLiteral("Chance") + cards[card], chances_[static_cast<std::size_t>(card)])
            ->setText(chanceTexts[card]);
        AddInput(*grid, 1, 2 * card, QStringLiteral("Copies") + cards[card], copies_[static_cast<std::size_t>(card)])
            ->setText(QStringLiteral("4"));
    }
    AddInput(*grid, 2, 0, QStringLiteral("ExchangeEvery"), every_);
    AddInput(*grid, 2, 2, QStringLiteral("ExchangeProgress"), progress_);
    AddInput(*grid, 3, 0, QStringLiteral("CostPerDraw"), cost_);
    AddInput(*grid, 3, 2, QStringLiteral("Budget"), budget_);
    AddInput(*grid, 3, 4, QStringLiteral("MyDraws"), myDraws_);
    // The odd columns hold the fields, so spare width goes to them and not to the labels.
    for (int column : {1, 3, 5}) {
        grid->setColumnStretch(column, 1);
    }
    note_ = new QLabel;
    note_->setObjectName(QStringLiteral("PlanModelNote"));
    note_->setWordWrap(true);
    note_->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    layout->addWidget(note_);
    // Read() comes first, so whoever handles Edited finds values that match the new text.
    const auto edited = [this] {
        Read();
        emit Edited();
    };
    // Connected after the default texts are set, so building the form emits no Edited and doesn't
    // read half-made fields.
    connect(kind_, &QComboBox::currentIndexChanged, this, edited);
    for (TInput* input : {&chances_[0], &chances_[1], &chances_[2], &copies_[0], &copies_[1], &copies_[2], &every_,
                          &progress_, &cost_, &budget_, &myDraws_}) {
        connect(input->Field, &QLineEdit::textChanged, this, edited);
    }
    // Must come after the layout is installed: Read() calls setVisible() on labels and fields, and
    // a widget still without a parent would open as a window of its own.
    RetranslateUi();
}

// The name becomes the object name, which Remember() and Restore() use as the settings key. It has
// to be unique among the inputs and stay the same between runs.
QLineEdit* TPlanInputs::AddInput(QGridLayout& grid, int row, int column, const QString& name, TInput& input) {
    input.Label = new QLabel;
    input.Field = new QLineEdit;
    input.Field->setObjectName(name);
    input.Field->setMinimumWidth(60);
    input.Label->setBuddy(input.Field);
    grid.addWidget(input.Label, row, column);
    grid.addWidget(input.Field, row, column + 1);
    return input.Field;
}

void TPlanInputs::RetranslateUi() {
    kindLabel_->setText(tr("引き方"));
    kind_->setAccessibleName(tr("引き方"));
    kind_->setToolTip(tr("カードの引き方: 総数 N から 1/N ずつ (メイン画面の問い)、各カードの確率を指定、"
                         "または引いたカードを戻さないデッキ"));
    kind_->setItemText(0, tr("総数から (1/N)"));
    kind_->setItemText(1, tr("確率を指定"));
    kind_->setItemText(2, tr("デッキ (引いたら戻さない)"));
    const QString cards[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (std::size_t card = 0; card < 3; ++card) {
        const QString chance = tr("%1 の確率 (%)").arg(cards[card]);
        chances_[card].Label->setText(chance);
        chances_[card].Field->setAccessibleName(chance);
        const QString copies = tr("%1 の枚数").arg(cards[card]);
        copies_[card].Label->setText(copies);
        copies_[card].Field->setAccessibleName(copies);
    }
    every_.Label->setText(tr("交換までの回数"));
    every_.Field->setAccessibleName(tr("交換までの回数"));
    progress_.Label->setText(tr("次の交換までに引いた回数"));
    progress_.Field->setAccessibleName(tr("次の交換までに引いた回数"));
    cost_.Label->setText(tr("1 回の費用"));
    cost_.Field->setAccessibleName(tr("1 回の費用"));
    budget_.Label->setText(tr("予算"));
    budget_.Field->setAccessibleName(tr("予算"));
    myDraws_.Label->setText(tr("自分が引いた回数"));
    myDraws_.Field->setAccessibleName(tr("自分が引いた回数"));
    // Tooltips, problems and the note are translated inside Read(), so a language change has to
    // run it again. No Edited follows, as the input itself is unchanged.
    Read();
}

void TPlanInputs::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
    }
    QWidget::changeEvent(event);
}

// Stores the settings, and rereads the form only when the pool size differs, since that sets the
// limit for the person's own draws in a deck and appears in a message. With an equal size the
// current values stay as they are. Neither path emits Edited, so the caller has to fetch the
// values itself.
void TPlanInputs::SetSettings(const TTrialSettings& settings) {
    if (settings_ && settings_->PoolSize == settings.PoolSize) {
        settings_ = settings;
        return;
    }
    settings_ = settings;
    Read();
}

// An empty problem means the field is fine and clears its tint. The tooltip shows the problem
// above the general help, while the accessible description carries just one of them, the problem
// first.
void TPlanInputs::ShowProblem(QLineEdit& field, const QString& problem, const QString& explanation) {
    Tint(field, !problem.isEmpty());
    const QString tip = problem.isEmpty() ? explanation : problem + QStringLiteral("\n\n") + explanation;
    if (field.toolTip() != tip) {
        field.setToolTip(tip);
    }
    if (field.accessibleDescription() != (problem.isEmpty() ? explanation : problem)) {
        field.setAccessibleDescription(problem.isEmpty() ? explanation : problem);
    }
}

// Reads every field, says what is wrong with each, and keeps the values only
// when all of them can be used.
void TPlanInputs::Read() {
    // currentIndex() is -1 when nothing is selected; that counts as the first kind.
    const auto kind = static_cast<TDrawModelKind>(std::max(0, kind_->currentIndex()));
    const bool chances = kind == TDrawModelKind::Chances;
    const bool deck = kind == TDrawModelKind::Deck;
    bool usable = true;
    TPlanInputValues values;
    values.Model.Kind = kind;

    const QString chanceHelp = tr("0 から 100 までの百分率、小数は 7 桁まで。0.75 は 0.75% です。空欄は 0%");
    for (std::size_t card = 0; card < 3; ++card) {
        chances_[card].Label->setVisible(chances);
        chances_[card].Field->setVisible(chances);
        // An empty field is caught here and stands for a default chance, because PercentText()
        // would make an unreadable "%" of it.
        const std::optional<TChance> chance = Normalized(chances_[card].Field->text()).isEmpty()
            ? std::optional<TChance>(TChance{})
            : ParsePercentChance(chances_[card].Field->text());
        QString problem;
        // Only the chosen kind's fields can raise a problem or block the values. Text left in
        // hidden fields is still parsed, and is just not used if it can't be read.
        if (chances && !chance) {
            switch (ChanceTextProblem(PercentText(chances_[card].Field->text()))) {
            case TChanceTextProblem::TooManyPlaces: problem = tr("小数は 7 桁までにしてください"); break;
            case TChanceTextProblem::OverOne: problem = tr("100% を超えています"); break;
            case TChanceTextProblem::Negative: problem = tr("負の確率は使えません"); break;
            default: problem = tr("百分率として読めません: 0 から 100 までの数を入れてください"); break;
            }
        }
        ShowProblem(*chances_[card].Field, problem, chanceHelp);
        if (chance) {
            values.Model.Chances[card] = *chance;
        } else if (chances) {
            usable = false;
        }
    }
    const QString copiesHelp = tr("デッキの中のこのカードの枚数 (0 以上)。デッキの枚数はメイン画面の総数です");
    for (std::size_t card = 0; card < 3; ++card) {
        copies_[card].Label->setVisible(deck);
        copies_[card].Field->setVisible(deck);
        // No value is given for empty text, so unlike a chance, an empty copies field is a problem
        // when the deck is chosen.
        const std::optional<std::int32_t> copies = ParseCount(copies_[card].Field->text(), 0, MaxDeckSize);
        ShowProblem(*copies_[card].Field, deck && !copies ? tr("0 以上の整数を入れてください") : QString(), copiesHelp);
        if (copies) {
            values.Model.Copies[card] = *copies;
        } else if (deck) {
            usable = false;
        }
    }

    every_.Field->setEnabled(!deck);
    progress_.Field->setEnabled(!deck);
    const QString noExchange = tr("デッキには交換がありません");
    const std::optional<std::int32_t> every = ParseCount(every_.Field->text(), 0, Int32Max, 0);
    ShowProblem(
        *every_.Field, !deck && !every ? tr("空欄、0 (交換なし) または 1 以上の整数を入れてください") : QString(),
        deck ? noExchange : tr("この回数を引くごとに好きなカードを 1 枚もらえます (天井)。空欄か 0 なら交換なし"));
    // An unreadable interval counts as 0 here, only to give the next field a range.
    const std::int32_t everyValue = every.value_or(0);
    // Progress has to stay below the interval, as reaching it would complete an exchange: with 10
    // the range is 0 to 9. Without an exchange only 0 or empty is accepted.
    const std::optional<std::int32_t> progress =
        ParseCount(progress_.Field->text(), 0, everyValue > 0 ? everyValue - 1 : 0, 0);
    ShowProblem(*progress_.Field,
                !deck && every && !progress
                    ? (everyValue > 0 ? tr("0 から %1 までの整数を入れてください").arg(everyValue - 1)
                                      : tr("交換がないので空欄か 0 にしてください"))
                    : QString(),
                deck ? noExchange : tr("次の交換に向けてすでに引いた回数。空欄は 0"));
    if (!deck) {
        if (every && progress) {
            values.Model.Exchange = {everyValue, *progress};
        } else {
            usable = false;
        }
    }

    // Both amounts are optional: empty text gives no value and no problem. The cost has to be
    // above 0, while a budget of 0 is accepted.
    const auto money = [this, &usable](TInput& input, bool positive, const QString& help) {
        const QString text = Normalized(input.Field->text());
        std::optional<double> value;
        QString problem;
        if (!text.isEmpty()) {
            value = ParseMoney(text, locale());
            if (!value || (positive && *value <= 0)) {
                problem = positive ? tr("0 より大きい数を入れてください") : tr("0 以上の数を入れてください");
                // A cost of 0 parses well, so the value has to be dropped here as well as
                // reported.
                value.reset();
                usable = false;
            }
        }
        ShowProblem(*input.Field, problem, help);
        return value;
    };
    values.Cost = money(cost_, true, tr("1 回引くのにかかる費用 (任意、通貨の単位は問いません)"));
    values.Budget =
        money(budget_, false, tr("使える費用の合計 (任意)。1 回の費用と両方あるとき、予算で引ける回数を示します"));

    const QString myText = Normalized(myDraws_.Field->text());
    // Cards aren't put back, so nobody can draw more than the deck holds: with 60 cards the range
    // is 0 to 60. A negative pool size is raised to 0 to keep the range valid.
    const std::int32_t myMax = deck && settings_ ? std::max(0, settings_->PoolSize) : Int32Max;
    values.MyDraws = ParseCount(myText, 0, myMax);
    ShowProblem(*myDraws_.Field,
                !myText.isEmpty() && !values.MyDraws ? tr("0 から %1 までの整数を入れてください").arg(myMax)
                                                     : QString(),
                tr("条件を満たすまでに自分が引いた回数 (任意)。同じ問いの人の中での位置を示します"));
    // ParseCount() gives nothing for both empty and bad text; only the bad text blocks the values.
    if (!myText.isEmpty() && !values.MyDraws) {
        usable = false;
    }

    // What concerns several fields at once.
    QString note;
    if (kind == TDrawModelKind::Chances) {
        note = tr("確率を指定するとき、メイン画面の総数は使いません (必要な枚数は使います)。");
    }
    // The joint check runs only when each field is good by itself, so it never judges a model with
    // default values in place of unreadable ones.
    if (usable && settings_) {
        TTrialSettings settings = *settings_;
        settings.DrawsPerTrial = 0; // the plan asks every draw count itself
        switch (CheckModel(values.Model, settings)) {
        case TModelProblem::ChanceSumOverOne:
            // The sum has no single culprit, so all three fields are marked, for example at 50, 40
            // and 20, which make 110 %. This replaces the empty problems shown for them above.
            for (TInput& input : chances_) {
                ShowProblem(*input.Field, tr("3 つの確率の合計が 100% を超えています"), chanceHelp);
            }
            usable = false;
            break;
        case TModelProblem::CopiesOverDeck:
            for (TInput& input : copies_) {
                ShowProblem(*input.Field,
                            tr("3 枚の合計がデッキの枚数 (総数 %1) を超えています").arg(settings.PoolSize), copiesHelp);
            }
            usable = false;
            break;
        case TModelProblem::DeckSizeOutOfRange:
            note = tr("デッキの枚数 (メイン画面の総数) は 1 から %1 までにしてください。").arg(MaxDeckSize);
            usable = false;
            break;
        case TModelProblem::None: break;
        default: usable = false; break;
        }
    }
    if (note_->text() != note) {
        note_->setText(note);
    }
    note_->setVisible(!note.isEmpty());
    // The values are replaced as a whole or dropped as a whole, so no result of an earlier text
    // remains beside a new one.
    if (!usable || !settings_) {
        values_.reset();
    } else {
        values_ = values;
    }
}

// Saves the text as typed, including hidden fields and entries that can't be used, so that nothing
// a person wrote is lost by choosing another kind.
void TPlanInputs::Remember() const {
    QSettings settings(QStringLiteral("corvanel"), QStringLiteral("corvanel"));
    settings.beginGroup(QStringLiteral("plan"));
    settings.setValue(QStringLiteral("model"), QLatin1String(KindKeys[std::max(0, kind_->currentIndex())]));
    for (const TInput* input : {&chances_[0], &chances_[1], &chances_[2], &copies_[0], &copies_[1], &copies_[2],
                                &every_, &progress_, &cost_, &budget_, &myDraws_}) {
        settings.setValue(input->Field->objectName(), input->Field->text());
    }
}

void TPlanInputs::Restore() {
    // Blocks the signals of this widget, not those of its fields: each changed field still runs
    // Read(), but Edited isn't sent. The caller has to take up the restored values itself.
    const QSignalBlocker quiet(this);
    QSettings settings(QStringLiteral("corvanel"), QStringLiteral("corvanel"));
    settings.beginGroup(QStringLiteral("plan"));
    for (TInput* input : {&chances_[0], &chances_[1], &chances_[2], &copies_[0], &copies_[1], &copies_[2], &every_,
                          &progress_, &cost_, &budget_, &myDraws_}) {
        const QVariant value = settings.value(input->Field->objectName());
        // A key that was never saved leaves the constructor's default in place, whereas a saved
        // empty text empties the field.
        if (value.isValid()) {
            // The settings file can be edited by hand, so the length of what is taken from it is
            // limited.
            input->Field->setText(value.toString().left(100));
        }
    }
    const QString model = settings.value(QStringLiteral("model")).toString();
    for (int kind = 0; kind < 3; ++kind) {
        // A name that matches none of the keys leaves the current choice alone.
        if (model == QLatin1String(KindKeys[kind])) {
            kind_->setCurrentIndex(kind);
        }
    }
    // Setting a text or index equal to the current one sends no signal, so this last call makes
    // sure the values belong to the final state of the form.
    Read();
}

} // namespace corvanel
