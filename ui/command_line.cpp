// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/command_line.h"

#include "ui/application.h"
#include "ui/language.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace corvanel {

namespace {

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void DescribeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Estimates a card-draw probability by simulation, in a window."));
    // Qt's own options are single-dash words (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption({QStringLiteral("lang"),
                      QStringLiteral("The window's language for this run: en or ja. Without it, the one last "
                                     "chosen in the window, else the system's (English where it is English, "
                                     "else Japanese)."),
                      QStringLiteral("en|ja")});
    parser.addHelpOption();
    parser.addVersionOption();
}

// The platform Qt will load: the last -platform argument, else the environment.
QString AskedPlatform(const QStringList& arguments) {
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("-platform") || arguments[i] == QStringLiteral("--platform")) {
            platform = arguments[i + 1];
        }
    }
    return platform;
}

} // namespace

QString NoDisplayReason(const QString& display, const QString& waylandDisplay,
                        const QString& platform) {
    // Platforms that draw into memory or straight onto the hardware need no
    // display server; a list such as "wayland;xcb" is tried in order by Qt.
    static const QStringList displayless = {
        QStringLiteral("offscreen"), QStringLiteral("minimal"), QStringLiteral("minimalegl"),
        QStringLiteral("vnc"),       QStringLiteral("eglfs"),   QStringLiteral("linuxfb"),
        QStringLiteral("vkkhrdisplay")};
    for (const QString& entry : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (displayless.contains(entry.section(QLatin1Char(':'), 0, 0).trimmed())) {
            return {};
        }
    }
    if (!display.isEmpty() || !waylandDisplay.isEmpty()) {
        return {};
    }
    return QStringLiteral(
        "no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set "
        "(run it on a desktop, or with QT_QPA_PLATFORM=offscreen)");
}

std::optional<int> HandleCommandLineBeforeWindow(int argc, char** argv) {
    // A plain core application reads the arguments the same way the window's will.
    QCoreApplication probe(argc, argv);
    TApplication::SetIdentity();
    const QStringList arguments = QCoreApplication::arguments();

    QCommandLineParser parser;
    DescribeOptions(parser);
    // Unknown options may be Qt's own; they are judged once Qt has taken them.
    (void)parser.parse(arguments);
    if (parser.isSet(QStringLiteral("version"))) {
        Print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                     QCoreApplication::applicationVersion()));
        return 0;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        Print(stdout, parser.helpText());
        return 0;
    }

    const QString reason = NoDisplayReason(qEnvironmentVariable("DISPLAY"),
                                           qEnvironmentVariable("WAYLAND_DISPLAY"),
                                           AskedPlatform(arguments));
    if (!reason.isEmpty()) {
        Print(stderr, QStringLiteral("%1: %2\n").arg(QCoreApplication::applicationName(), reason));
        return 1;
    }
    return std::nullopt;
}

std::optional<int> RejectLeftoverArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    DescribeOptions(parser);
    QString error;
    if (!parser.parse(arguments)) {
        error = parser.errorText();
    } else if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
    } else if (parser.isSet(QStringLiteral("lang")) && !LanguageFromCode(parser.value(QStringLiteral("lang")))) {
        error = QStringLiteral("--lang takes en or ja, not '%1'.").arg(parser.value(QStringLiteral("lang")));
    }
    if (error.isEmpty()) {
        return std::nullopt;
    }
    Print(stderr, QStringLiteral("%1: %2 See --help.\n").arg(QCoreApplication::applicationName(), error));
    return 1;
}

std::optional<TLanguage> AskedLanguage(const QStringList& arguments) {
    QCommandLineParser parser;
    DescribeOptions(parser);
    if (!parser.parse(arguments) || !parser.isSet(QStringLiteral("lang"))) {
        return std::nullopt;
    }
    return LanguageFromCode(parser.value(QStringLiteral("lang")));
}

} // namespace corvanel
