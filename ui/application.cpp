#include "ui/application.h"

#include <QMessageBox>

namespace corvanel {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("corvanel"));
    // A window caption that ends in the display name gets nothing appended.
    setApplicationDisplayName(QStringLiteral("Corvanel"));
    setDesktopFileName(QStringLiteral("corvanel"));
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
    QMessageBox box(QMessageBox::Critical, Title(), QString::fromUtf8(error.what()),
                    QMessageBox::Ok, activeWindow());
    box.exec();
}

} // namespace corvanel
