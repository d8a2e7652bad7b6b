// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Compiled by the tests as a library outside core would be: CORVANEL_INCLUDE
// names one of core's internal headers, which must refuse and say why.
#include CORVANEL_INCLUDE
