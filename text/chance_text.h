// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/draw_model.h"

#include <optional>
#include <string_view>

namespace corvanel {

// The grammar of a chance a person types: a percentage with its sign ("0.75%",
// "3%") or a plain fraction ("0.0075", "1"). A chance is held in exact
// billionths, so a percentage takes at most 7 decimal places and a fraction at
// most 9; more places are an error rather than a rounding, except trailing
// zeros, which change nothing. Accepted, in this order and with no blanks: an
// optional '+', decimal digits with an optional '.' and more digits (a digit
// on at least one side of the point, and one after it when it is there), then
// '%' for a percentage. The value lies in [0, 1] (0 % to 100 %). No exponent,
// no comma, no nan or inf.

// Why a text is not a chance, so a message can name the problem.
enum class TChanceTextProblem {
    None,
    Empty,         // no text at all
    Malformed,     // not a decimal number in the grammar above
    Negative,      // a number with a leading '-', even "-0"
    TooManyPlaces, // more places than whole billionths allow (7 with '%', 9 without)
    OverOne,       // above 1 (above 100 %)
};

// The chance the text spells, or nothing when it spells none.
std::optional<TChance> ParseChance(std::string_view text);

// What is wrong with the text as a chance; None when ParseChance reads it.
TChanceTextProblem ChanceTextProblem(std::string_view text);

} // namespace corvanel
