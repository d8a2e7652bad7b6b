// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/draw_generator.h"
#include "core/generator_cycle.h"
#include "core/stop_request.h"
#include "core/trial_engine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace corvanel {

// Draws of card A, B and C among a stretch of cycle positions.
struct TCardCounts {
    std::uint32_t A = 0, B = 0, C = 0;
};

// From this many draws a ready table beats simulating the draws in lanes
// (cycle table benchmark): a table's trial costs about a gap's worth of draws
// whatever its length.
inline constexpr std::int32_t MinCycleTableDraws = 8'000;

// The cards' counts at checkpoints around the generator's cycle, for one pool
// size. A trial of any length is then two checkpoint look-ups and at most half
// a checkpoint gap of simulated draws at each end of its window.
class TCycleTable {
public:
    static constexpr std::uint32_t GapBits = 13;
    static constexpr std::uint32_t Gap = 1u << GapBits;
    static constexpr std::uint32_t CheckpointCount = CycleLength / Gap + 1u;

    enum class TBuild {
        Pass,   // simulate all 2^31 draws in vector lanes, one gap at a time
        Direct, // place each of the cards' values on the cycle in closed form
    };

    // The build that is faster for this pool: Direct when the cards own few
    // generator values.
    static TBuild FasterBuild(std::int32_t poolSize);

    // What the faster build costs, in the time of as many simulated draws:
    // a table pays for work that would otherwise draw more than this.
    static std::uint64_t BuildCostInDraws(std::int32_t poolSize);

    // Nothing when `stop` is requested before the build ends; it is looked
    // at every few milliseconds.
    static std::optional<TCycleTable> Build(std::int32_t poolSize, TBuild how, const TStopRequest& stop = {});
    static std::optional<TCycleTable> Build(std::int32_t poolSize, const TStopRequest& stop = {}) {
        return Build(poolSize, FasterBuild(poolSize), stop);
    }

    std::int32_t PoolSize() const { return poolSize_; }

    // Checkpoint i holds the counts of positions 0 to i * Gap - 1.
    const std::vector<TCardCounts>& Checkpoints() const { return checkpoints_; }
    std::size_t MemoryBytes() const { return sizeof(*this) + checkpoints_.capacity() * sizeof(TCardCounts); }

    // The trial RunTrialReference would make with this pool: the same tally
    // and the same final generator state.
    TTrialTally RunTrial(TDrawGenerator& generator, std::int32_t draws) const;

private:
    TCycleTable(std::int32_t poolSize, std::vector<TCardCounts> checkpoints);

    // Counts of positions 0 to position - 1 (position <= CycleLength), where
    // `before` is the state at position - 1.
    TCardCounts CountBefore(std::uint32_t position, std::uint32_t before) const;

    std::int32_t poolSize_;
    std::vector<TCardCounts> checkpoints_;
};

// RunTrial's trial, from `table` when it is the pool's and the trial is long
// enough to gain (MinCycleTableDraws), else simulated. The caller decides
// whether a table is worth having (run/cycle_table_policy.h) and passes it:
// the engine itself never looks for one.
TTrialTally RunTrialWithTable(TDrawGenerator& generator, const TTrialSettings& settings, const TCycleTable* table);

} // namespace corvanel
