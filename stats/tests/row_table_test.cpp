// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers

#include "stats/row_table.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace corvanel {
namespace {

// Rows of many lengths written across many blocks, small and huge, each
// kept where it was written; rows longer than a block; rows of no entries.
TEST(RowTable, RowsKeepTheirEntriesAcrossBlocks) {
    for (const std::size_t longest : {std::size_t{1}, std::size_t{7}, std::size_t{2002}, std::size_t{300000}}) {
        TRowTable table;
        const std::size_t rows = 3000000 / (longest + 10) + 12;
        const auto length = [longest](std::size_t row) { return (row * 7919) % (longest + 1); };
        double value = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            double* entries = table.Append(length(row));
            for (std::size_t e = 0; e < length(row); ++e) {
                entries[e] = value++;
            }
        }
        ASSERT_EQ(table.Rows(), rows);
        value = 0;
        std::size_t entries = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t e = 0; e < length(row); ++e) {
                ASSERT_EQ(table[row][e], value++) << longest << " " << row << " " << e;
            }
            entries += length(row);
        }
        EXPECT_EQ(table.Entries(), entries);
    }
}

} // namespace
} // namespace corvanel
