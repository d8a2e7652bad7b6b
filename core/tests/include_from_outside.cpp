// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled by the tests as a library outside core would be: CORVANEL_INCLUDE
// names one of core's headers, which must either compile or say why not.
#include CORVANEL_INCLUDE
