// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/draw_generator.h"
#include "core/trial_engine.h"
#include "ui/Unit1.h"
#include "ui/application.h"
#include "ui/command_line.h"
#include "ui/language.h"

#include <QIcon>
#include <QImageReader>
#include <QLocale>

#include <exception>
#include <optional>

namespace {

QIcon ApplicationIcon() {
    QIcon icon(QStringLiteral(":/icons/corvanel.png"));
    // The drawing scales to any size where Qt has its SVG image plugin.
    if (QImageReader::supportedImageFormats().contains("svg")) {
        icon.addFile(QStringLiteral(":/icons/corvanel.svg"));
    }
    return icon;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> exitCode = corvanel::HandleCommandLineBeforeWindow(argc, argv)) {
        return *exitCode;
    }
    corvanel::TApplication application(argc, argv);
    if (const std::optional<int> exitCode = corvanel::RejectLeftoverArguments(QApplication::arguments())) {
        return *exitCode;
    }
    QApplication::setWindowIcon(ApplicationIcon());
    // --lang for this run, else the last choice made in the window, else the
    // system's. Without Qt's Japanese catalogue its own menus stay English;
    // the program works either way.
    corvanel::SetLanguage(corvanel::StartLanguage(corvanel::AskedLanguage(QApplication::arguments()),
                                                  corvanel::StoredLanguage(), QLocale::system().uiLanguages()));

    // The model lives as long as the program, outside the window.
    corvanel::TRunTotals totals;
    corvanel::TDrawGenerator generator;
    try {
        corvanel::TForm1 form(totals, generator, corvanel::SystemSeconds);
        form.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        corvanel::TApplication::ShowException(error);
    }
    // Closing the window ends the program, whatever state the run was in.
    return 0;
}
