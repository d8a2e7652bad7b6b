// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <utility>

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

    // Name, version and desktop id; also set before the object exists, for
    // --version.
    static void SetIdentity();
};

// Runs a handler that Qt's own code calls (a signal, a timer). Qt's code is not
// built for exceptions to pass through it, so an error is shown right here, by
// the same display as in notify().
template <typename THandler>
void RunShowingErrors(THandler&& handler) {
    try {
        std::forward<THandler>(handler)();
    } catch (const std::exception& error) {
        TApplication::ShowException(error);
    }
}

} // namespace corvanel
