// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

namespace corvanel {

// The language of the texts a run writes. Japanese is the program's own: the
// lines keep their Japanese words unless English is asked for.
enum class TLanguage { Japanese, English };

} // namespace corvanel
