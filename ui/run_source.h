// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// What a window that follows a run needs of the window that makes it: the
// run's signals and the settings its fields hold now. TForm1 is the program's
// one run source; the analysis window knows it only through this.

#include "core/trial_engine.h"
#include "run/run_loop.h"

#include <QWidget>

#include <cstdint>

namespace corvanel {

// A widget, as the windows that follow a run open as its children.
class TRunSource : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The settings a tick would read now.
    virtual TTrialSettings CurrentSettings() const = 0;
    // Whether a run is on: ticks are coming.
    virtual bool Running() const = 0;

signals:
    // A new run from this seed, its fields reading these settings.
    void RunStarted(std::uint32_t seed, const corvanel::TTrialSettings& settings);
    void RunStopped();
    // One trial shown, made with these settings.
    void TickShown(const corvanel::TTickOutput& output, const corvanel::TTrialSettings& settings);
    // Any of the fields' values may have changed.
    void SettingsEdited();
};

} // namespace corvanel
