// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/application.h"

#include "core/version.h"

#include <QMessageBox>

namespace corvanel {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    SetIdentity();
}

void TApplication::SetIdentity() {
    // The name is also the window's X11 class, which the desktop entry's
    // StartupWMClass names.
    setApplicationName(QStringLiteral("corvanel"));
    setApplicationVersion(QString::fromUtf8(Version.data(), static_cast<qsizetype>(Version.size())));
    // A window caption that ends in the display name gets nothing appended.
    setApplicationDisplayName(QStringLiteral("Corvanel"));
    // Wayland's app id: the desktop entry's and the software-centre data's id.
    setDesktopFileName(QStringLiteral("io.github.corvanel.Corvanel"));
}

QString TApplication::Title() {
    return applicationDisplayName();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
        return false;
    }
}

void TApplication::ShowException(const std::exception& error) {
    QMessageBox box(QMessageBox::Critical, Title(), QString::fromUtf8(error.what()), QMessageBox::Ok, activeWindow());
    box.exec();
}

} // namespace corvanel
