// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers

#include "stats/row_table.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace corvanel {
namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20U;
constexpr std::size_t HugeEntries = HugePage / sizeof(double);
constexpr std::size_t FirstEntries = 4096;

} // namespace

void TRowTable::TFree::operator()(double* block) const {
    std::free(block);
}

// Blocks double in size up to a huge page each. Filling 10^7 entries in
// small pages takes 20,000 page faults, which cost more than the rows
// themselves on a virtual machine.
TRowTable::TBlock TRowTable::NewBlock(std::size_t entries) {
    const bool huge = entries >= HugeEntries;
    const std::size_t align = huge ? HugePage : alignof(std::max_align_t);
    const std::size_t bytes = (entries * sizeof(double) + align - 1) / align * align;
    void* block = std::aligned_alloc(align, bytes);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
#if defined(__linux__)
    if (huge) {
        madvise(block, bytes, MADV_HUGEPAGE); // a hint: without it, small pages
    }
#endif
    return TBlock(static_cast<double*>(block));
}

double* TRowTable::Append(std::size_t entries) {
    entries_ += entries;
    if (entries == 0) {
        rows_.push_back(nullptr); // a row of no entries
        return nullptr;
    }
    if (blockLeft_ < entries) {
        const std::size_t size = std::max(entries, std::clamp(held_, FirstEntries, HugeEntries));
        blocks_.push_back(NewBlock(size));
        next_ = blocks_.back().get();
        blockLeft_ = size;
        held_ += size;
    }
    double* row = next_;
    next_ += entries;
    blockLeft_ -= entries;
    rows_.push_back(row);
    return row;
}

} // namespace corvanel
