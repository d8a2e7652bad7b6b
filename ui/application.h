#pragma once

#include <QApplication>

#include <exception>

namespace corvanel {

// The application object. An exception that escapes an event handler is shown
// in a message box with the error icon, captioned with the application's
// title, and the event loop carries on.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The error display: a modal message box; returns when it is closed.
    static void ShowException(const std::exception& error);

    static QString Title();
};

} // namespace corvanel
