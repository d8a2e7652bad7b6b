// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The plan's own inputs: how cards are drawn (the main window's pool, typed
// chances or a deck), an exchange, a cost per draw, a budget and the draws a
// person needed. The needs and the pool (the deck's size) stay the main
// window's. A value that cannot be used is tinted and says why, in its
// tooltip and accessible description, and the inputs then give nothing.

#include "core/draw_model.h"
#include "core/trial_engine.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace corvanel {

// Everything the inputs hold, once every value is usable.
struct TPlanInputValues {
    TDrawModel Model;
    std::optional<double> Cost;          // per draw, above 0
    std::optional<double> Budget;        // 0 or more
    std::optional<std::int32_t> MyDraws; // 0 or more
    bool operator==(const TPlanInputValues&) const = default;
};

// A percentage box's text as a chance: "0.75" and "0.75%" are both 0.75 %,
// in the chance grammar (text/chance_text.h). Nothing for anything else.
std::optional<TChance> ParsePercentChance(const QString& typed);

class TPlanInputs : public QWidget {
    Q_OBJECT

public:
    explicit TPlanInputs(QWidget* parent = nullptr);

    // The main window's fields: the deck's size and what the copies must fit.
    void SetSettings(const TTrialSettings& settings);
    // Nothing while a value cannot be used.
    const std::optional<TPlanInputValues>& Values() const { return values_; }

    // Kept between sessions.
    void Remember() const;
    void Restore();

signals:
    void Edited();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct TInput {
        QLabel* Label = nullptr;
        QLineEdit* Field = nullptr;
    };

    QLineEdit* AddInput(QGridLayout& grid, int row, int column, const QString& name, TInput& input);
    void Read();
    void RetranslateUi();
    // Tint, tooltip and description for one field: why it cannot be used, or
    // nothing.
    void ShowProblem(QLineEdit& field, const QString& problem, const QString& explanation);

    std::optional<TTrialSettings> settings_;
    std::optional<TPlanInputValues> values_;
    QComboBox* kind_;
    QLabel* kindLabel_;
    QLabel* note_;
    std::array<TInput, 3> chances_;
    std::array<TInput, 3> copies_;
    TInput every_;
    TInput progress_;
    TInput cost_;
    TInput budget_;
    TInput myDraws_;
};

} // namespace corvanel
