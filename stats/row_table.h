// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// A table of rows of one width that only grows, its entries left
// uninitialised: each is written once, and a table may hold 10^7 of them.
// Internal to stats.

#include <cstddef>
#include <memory>
#include <vector>

namespace corvanel {

class TRowTable {
public:
    explicit TRowTable(std::size_t width) : width_(width) {}

    // A new last row, to be filled by the caller.
    double* Append();
    const double* operator[](std::size_t row) const { return rows_[row]; }
    std::size_t Rows() const { return rows_.size(); }

private:
    struct TFree {
        void operator()(double* block) const;
    };
    using TBlock = std::unique_ptr<double[], TFree>;
    static TBlock NewBlock(std::size_t entries);

    std::size_t width_ = 0;
    std::vector<TBlock> blocks_;
    double* next_ = nullptr;    // the last block's first free entry
    std::size_t blockLeft_ = 0; // and how many are free
    std::size_t held_ = 0;      // entries in every block
    std::vector<double*> rows_;
};

} // namespace corvanel
