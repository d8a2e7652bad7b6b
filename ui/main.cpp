// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/draw_generator.h"
#include "core/trial_engine.h"
#include "ui/Unit1.h"
#include "ui/application.h"
#include "ui/command_line.h"

#include <QIcon>
#include <QImageReader>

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
    // Without them Qt's own menus stay in English; the program works either way.
    corvanel::InstallQtTranslations(application);

    // The model lives as long as the program, outside the window.
    corvanel::TRunTotals totals;
    corvanel::TDrawGenerator generator;
    try {
        corvanel::TForm1 form(totals, generator, corvanel::SystemSeconds);
        corvanel::Form1 = &form;
        form.show();
        QApplication::exec();
        corvanel::Form1 = nullptr;
    } catch (const std::exception& error) {
        corvanel::Form1 = nullptr;
        corvanel::TApplication::ShowException(error);
    }
    // Closing the window ends the program, whatever state the run was in.
    return 0;
}
