// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// A table of rows that only grows, each row of its own length, its entries
// left uninitialised: each is written once, and a table may hold 10^7 of
// them. Internal to stats.

#include <cstddef>
#include <memory>
#include <vector>

namespace corvanel {

class TRowTable {
public:
    // A new last row of `entries` entries, to be filled by the caller.
    double* Append(std::size_t entries);
    const double* operator[](std::size_t row) const { return rows_[row]; }
    std::size_t Rows() const { return rows_.size(); }
    // The entries of every row.
    std::size_t Entries() const { return entries_; }

private:
    struct TFree {
        void operator()(double* block) const;
    };
    using TBlock = std::unique_ptr<double[], TFree>;
    static TBlock NewBlock(std::size_t entries);

    std::vector<TBlock> blocks_;
    double* next_ = nullptr;    // the last block's first free entry
    std::size_t blockLeft_ = 0; // and how many are free
    std::size_t held_ = 0;      // entries in every block
    std::size_t entries_ = 0;
    std::vector<double*> rows_;
};

} // namespace corvanel
