// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/command_line.h"

#include "ui/application.h"
#include "ui/language.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace corvanel {

namespace {

// A usage error's status, as corvanel-cli's.
constexpr int UsageStatus = 2;

// Whether all of `text` was written.
bool Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream) ==
        static_cast<std::size_t>(bytes.size());
    return std::fflush(stream) == 0 && written;
}

// Standard output's text, or status 1 and why not on standard error.
int PrintOut(const QString& text) {
    if (Print(stdout, text)) {
        return 0;
    }
    const int error = errno;
    Print(stderr,
          QStringLiteral("%1: cannot write to standard output: %2\n")
              .arg(QCoreApplication::applicationName(), QString::fromLocal8Bit(std::strerror(error))));
    return 1;
}

bool IsControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x061C || point == 0x200E || point == 0x200F ||
        (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

// A message with arguments in it, as a terminal may show it: control
// characters and the marks that reorder text as \xNN (\n, \r and \t by
// name), a backslash doubled, so no escape sequence reaches the terminal.
// The form of corvanel-cli's messages; it moves to text/ with corvanel-cli's.
QString EscapedText(const QString& text) {
    QString escaped;
    for (const char32_t point : text.toUcs4()) {
        if (point == U'\\') {
            escaped += QStringLiteral("\\\\");
        } else if (point == U'\n') {
            escaped += QStringLiteral("\\n");
        } else if (point == U'\r') {
            escaped += QStringLiteral("\\r");
        } else if (point == U'\t') {
            escaped += QStringLiteral("\\t");
        } else if (IsControl(point)) {
            for (const char byte : QString::fromUcs4(&point, 1).toUtf8()) {
                escaped += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'));
            }
        } else {
            escaped += QString::fromUcs4(&point, 1);
        }
    }
    return escaped;
}

void DescribeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("Estimates a card-draw probability by simulation, in a window."));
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

QString NoDisplayReason(const QString& display, const QString& waylandDisplay, const QString& platform) {
    // Platforms that draw into memory or straight onto the hardware need no
    // display server; a list such as "wayland;xcb" is tried in order by Qt.
    static const QStringList displayless = {
        QStringLiteral("offscreen"), QStringLiteral("minimal"), QStringLiteral("minimalegl"),  QStringLiteral("vnc"),
        QStringLiteral("eglfs"),     QStringLiteral("linuxfb"), QStringLiteral("vkkhrdisplay")};
    for (const QString& entry : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (displayless.contains(entry.section(QLatin1Char(':'), 0, 0).trimmed())) {
            return {};
        }
    }
    if (!display.isEmpty() || !waylandDisplay.isEmpty()) {
        return {};
    }
    return QStringLiteral("no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set "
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
        return PrintOut(
            QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()));
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        return PrintOut(parser.helpText());
    }

    const QString reason = NoDisplayReason(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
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
    Print(stderr, QStringLiteral("%1: %2 See --help.\n").arg(QCoreApplication::applicationName(), EscapedText(error)));
    return UsageStatus;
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
