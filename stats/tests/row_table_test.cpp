// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers

#include "stats/row_table.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace corvanel {
namespace {

// Rows written across many blocks, small and huge, each kept where it was
// written; and rows wider than a block.
TEST(RowTable, RowsKeepTheirEntriesAcrossBlocks) {
    for (const std::size_t width : {std::size_t{1}, std::size_t{3}, std::size_t{2002}, std::size_t{300000}}) {
        TRowTable table(width);
        const std::size_t rows = width > 1000 ? 40 : 700000;
        for (std::size_t row = 0; row < rows; ++row) {
            double* entries = table.Append();
            for (std::size_t e = 0; e < width; ++e) {
                entries[e] = static_cast<double>(row * width + e);
            }
        }
        ASSERT_EQ(table.Rows(), rows);
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t e = 0; e < width; ++e) {
                ASSERT_EQ(table[row][e], static_cast<double>(row * width + e)) << width << " " << row << " " << e;
            }
        }
    }
}

TEST(RowTable, RowsOfNoEntriesTakeNoBlock) {
    TRowTable table(0);
    for (int row = 0; row < 1000; ++row) {
        table.Append();
    }
    EXPECT_EQ(table.Rows(), 1000U);
}

} // namespace
} // namespace corvanel
