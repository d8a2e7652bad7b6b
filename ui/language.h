// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The language the windows speak. Japanese is the program's own: its texts
// are the source texts, so with no translator installed every window is
// Japanese. English comes from the compiled catalogue (translations/, built
// into the program); Qt's own texts (standard menus, dialogs and buttons) are
// English unless Qt's Japanese catalogue is installed, which it is only in
// Japanese. Switching installs and removes catalogues, and Qt then sends
// every widget a LanguageChange event, on which each window sets its texts
// again (RetranslateUi). The choice is made at start from, in this order,
// --lang, the choice last made in the window (stored), and the system's UI
// languages.

#include "text/language.h"

#include <QLibraryInfo>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

class QCoreApplication;

namespace corvanel {

// English when English comes before Japanese among the UI languages
// (QLocale::uiLanguages(), most wanted first), else Japanese: "C", an empty
// list and every other language give the program's own.
TLanguage LanguageOfUi(const QStringList& uiLanguages);

// "en" and "ja", as --lang and the settings write them.
QString LanguageCode(TLanguage language);
std::optional<TLanguage> LanguageFromCode(const QString& code);

// What the window starts in: the command line's choice, else the stored one,
// else the system's.
TLanguage StartLanguage(std::optional<TLanguage> asked, std::optional<TLanguage> stored,
                        const QStringList& uiLanguages);

// The choice last made in the window, kept in the user's settings.
// The user's settings: the language and the boxes the window remembers.
QSettings UserSettings();

std::optional<TLanguage> StoredLanguage();
void StoreLanguage(TLanguage language);

// Installs the catalogues of `language` in place of those of the last one;
// Qt's Japanese catalogue is looked for in `qtDirectory`. Returns false when
// one was missing (the program then shows its source or Qt's English text
// there), true when every one it needs was loaded.
bool SetLanguage(TLanguage language, const QString& qtDirectory = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

// The language last set; Japanese before any.
TLanguage CurrentLanguage();

// A choice made in the window: set now and remembered for the next start.
void ChooseLanguage(TLanguage language);

// The count that picks a text's plural form, tr(text, nullptr, NumerusOf(n)),
// where the text writes the count itself in the window's number style: from
// 0 (a negative field value reads as plural too) up to what an int holds.
inline int NumerusOf(std::int64_t count) {
    return static_cast<int>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<int>::max()));
}

} // namespace corvanel
