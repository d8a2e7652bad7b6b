// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/language.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSettings>
#include <QTranslator>

#include <array>

namespace corvanel {

namespace {

// Holds the process-wide interface language and the translators that belong to it. SetLanguage
// swaps the translators and records the language; ChooseLanguage also writes its code to the
// settings, where StoredLanguage reads it back. `current` and `installed` change without a lock,
// so switches must all come from one thread.
const QString LanguageKey = QStringLiteral("language");

TLanguage current = TLanguage::Japanese;
// Qt's Japanese catalogue, and the program's English one.
std::array<QPointer<QTranslator>, 2> installed;

// Cuts at the first hyphen, then at the first underscore, and lowercases the rest: "en_GB" has no
// hyphen, so the second cut leaves "en".
std::optional<TLanguage> LanguageOfTag(const QString& tag) {
    // "en", "en-US", "en_GB"; "C" and "POSIX" name no language.
    const QString language = tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    if (language == QStringLiteral("en")) {
        return TLanguage::English;
    }
    if (language == QStringLiteral("ja")) {
        return TLanguage::Japanese;
    }
    return std::nullopt;
}

// The application owns the translator as its parent. One that fails to load is deleted before
// being installed, so a null return means no LanguageChange event was sent.
QTranslator* Install(const QString& name, const QString& directory) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(name, directory)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace

QSettings UserSettings() {
    // ~/.config/corvanel/corvanel.conf on Linux.
    return QSettings(QStringLiteral("corvanel"), QStringLiteral("corvanel"));
}

TLanguage LanguageOfUi(const QStringList& uiLanguages) {
    // Tags of other languages are passed over, not taken as an answer: "fr-FR", "en-US", "ja"
    // gives English.
    for (const QString& tag : uiLanguages) {
        if (const std::optional<TLanguage> language = LanguageOfTag(tag)) {
            return *language;
        }
    }
    return TLanguage::Japanese;
}

QString LanguageCode(TLanguage language) {
    return language == TLanguage::English ? QStringLiteral("en") : QStringLiteral("ja");
}

std::optional<TLanguage> LanguageFromCode(const QString& code) {
    if (code == QStringLiteral("en")) {
        return TLanguage::English;
    }
    if (code == QStringLiteral("ja")) {
        return TLanguage::Japanese;
    }
    return std::nullopt;
}

TLanguage StartLanguage(std::optional<TLanguage> asked, std::optional<TLanguage> stored,
                        const QStringList& uiLanguages) {
    if (asked) {
        return *asked;
    }
    if (stored) {
        return *stored;
    }
    return LanguageOfUi(uiLanguages);
}

std::optional<TLanguage> StoredLanguage() {
    // A missing key reads as an empty string, which gives no language, just as an unknown code
    // does.
    return LanguageFromCode(UserSettings().value(LanguageKey).toString());
}

void StoreLanguage(TLanguage language) {
    QSettings settings = UserSettings();
    settings.setValue(LanguageKey, LanguageCode(language));
}

bool SetLanguage(TLanguage language, const QString& qtDirectory) {
    // Stays false when Japanese is set at first start, so a missing catalogue then causes no
    // needless retranslation.
    bool changed = language != current;
    for (QPointer<QTranslator>& translator : installed) {
        if (translator) {
            // Deleting clears the QPointer, so a slot not refilled below is skipped at the next
            // switch.
            QCoreApplication::removeTranslator(translator);
            delete translator;
            changed = true;
        }
    }
    // Set before Install, whose LanguageChange event may lead handlers to ask CurrentLanguage.
    current = language;
    // Qt's own English is its source text: it needs no catalogue.
    QTranslator* loaded = nullptr;
    if (language == TLanguage::Japanese) {
        // "qt_ja" gathers the catalogues of every Qt module.
        loaded = installed[0] = Install(QStringLiteral("qt_ja"), qtDirectory);
    } else {
        loaded = installed[1] = Install(QStringLiteral("corvanel_en"), QStringLiteral(":/i18n"));
    }
    if (loaded == nullptr && changed) {
        // No catalogue came or went to tell the windows: tell them here.
        QEvent event(QEvent::LanguageChange);
        // Delivered before sendEvent returns, so the event can live on the stack.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    }
    return loaded != nullptr;
}

TLanguage CurrentLanguage() {
    return current;
}

void ChooseLanguage(TLanguage language) {
    // The result is ignored: the choice is stored even when its catalogue did not load.
    SetLanguage(language);
    StoreLanguage(language);
}

} // namespace corvanel
