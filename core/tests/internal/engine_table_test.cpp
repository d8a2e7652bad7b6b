// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/detail/engine_table.h"

#include <gtest/gtest.h>

#include <string>

namespace corvanel {
namespace {

// A row that forgets a kernel still gives the reference's results, only
// slowly, so the path tests cannot see it: every row but the reference names
// every kernel, and the reference, which has no lanes, none of the trials'.
TEST(EnginePathTable, EveryVectorRowNamesEveryKernel) {
    for (const TEnginePathRow& row : EnginePathRows()) {
        SCOPED_TRACE(std::string(row.Name));
        EXPECT_EQ(FindEnginePathRow(row.Path), &row);
        ASSERT_NE(row.Sweep, nullptr);
        EXPECT_GE(row.SweepStreams, 1u);
        const bool lanes = row.Path != TEnginePath::Reference;
        EXPECT_EQ(row.CountDraws != nullptr, lanes);
        EXPECT_EQ(row.CountTrials != nullptr, lanes);
        EXPECT_EQ(row.ChanceWindows != nullptr, lanes);
        EXPECT_EQ(row.ChanceReads != nullptr, lanes);
        EXPECT_EQ(row.DeckTrials != nullptr, lanes);
    }
    EXPECT_EQ(EnginePathRows().back().Path, TEnginePath::Reference);
}

} // namespace
} // namespace corvanel
