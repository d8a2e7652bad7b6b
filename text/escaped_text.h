// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <string>
#include <string_view>

namespace corvanel {

// Text from outside (an argument, the environment) as a message may show it:
// on one line, with control characters, reordering marks and bytes that are
// not UTF-8 written as \xNN (\n, \r and \t by name) and a backslash
// doubled, so that no escape sequence reaches the terminal.
std::string EscapedText(std::string_view text);

} // namespace corvanel
