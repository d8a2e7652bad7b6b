// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/cycle_table.h"

#include "core/engine_paths.h"

#include <array>

namespace corvanel {

namespace {

// A direct build costs about 0.11 ms per card value, a pass about 175 ms with
// AVX-512 and twice that with AVX2 (cycle table benchmark): above this many
// values the pass is the faster build.
constexpr std::uint32_t DirectBuildMaxValues = 1500;

// A direct build costs about as much time per card value as simulating this
// many draws (0.11 ms against 175 ms for the 2^31 draws of a pass).
constexpr std::uint64_t DirectBuildDrawsPerValue = std::uint64_t{1} << 20;

constexpr std::array<std::uint32_t TCardCounts::*, 3> CardFields{&TCardCounts::A, &TCardCounts::B, &TCardCounts::C};

// Counts wrap in unsigned arithmetic on the way; every result is a true count.
TCardCounts operator+(TCardCounts left, const TCardCounts& right) {
    return {left.A + right.A, left.B + right.B, left.C + right.C};
}

TCardCounts operator-(TCardCounts left, const TCardCounts& right) {
    return {left.A - right.A, left.B - right.B, left.C - right.C};
}

TCardCounts CountsOf(const TTrialTally& tally) {
    return {static_cast<std::uint32_t>(tally.A), static_cast<std::uint32_t>(tally.B),
            static_cast<std::uint32_t>(tally.C)};
}

// The cards among `draws` (0..Gap) draws from a generator in `state`, on the
// fastest path for that many: a table is the same whatever path builds it.
TCardCounts CountDraws(std::int32_t poolSize, std::uint32_t state, std::uint32_t draws) {
    TDrawGenerator generator;
    generator.SetState(state);
    const TTrialSettings settings{poolSize, static_cast<std::int32_t>(draws), 0, 0, 0};
    return CountsOf(RunTrialOn(BestEnginePath(settings.DrawsPerTrial), generator, settings));
}

std::optional<std::vector<TCardCounts>> CountByPass(std::int32_t poolSize, const TStopRequest& stop) {
    std::vector<TCardCounts> checkpoints(TCycleTable::CheckpointCount);
    TDrawGenerator generator;
    generator.SetState(CycleState(CycleMask)); // the state before position 0
    const TTrialSettings gap{poolSize, static_cast<std::int32_t>(TCycleTable::Gap), 0, 0, 0};
    const TEnginePath path = BestEnginePath(gap.DrawsPerTrial);
    TCardCounts total;
    for (std::size_t i = 1; i < checkpoints.size(); ++i) {
        if (i % 1024 == 0 && stop.Requested()) {
            return std::nullopt;
        }
        total = total + CountsOf(RunTrialOn(path, generator, gap));
        checkpoints[i] = total;
    }
    return checkpoints;
}

std::optional<std::vector<TCardCounts>> CountDirect(std::int32_t poolSize, const TStopRequest& stop) {
    // Tally each card's positions by gap, then sum the gaps up: each position
    // counts towards every checkpoint after it. A gap holds at most Gap
    // positions, so 16-bit tallies do, and one card's (512 KB) stays in cache.
    constexpr std::size_t GapCount = TCycleTable::CheckpointCount - 1u;
    static_assert(TCycleTable::Gap <= 0xFFFFu);
    std::array<std::vector<std::uint16_t>, CardFields.size()> gaps;
    const TCycleStructure& structure = TCycleStructure::Get();
    for (std::int32_t value = 0; value < static_cast<std::int32_t>(GeneratorValueCount); ++value) {
        const std::uint32_t index = DrawIndex(poolSize, value);
        if (index >= CardFields.size()) {
            continue;
        }
        if (stop.Requested()) {
            return std::nullopt;
        }
        std::vector<std::uint16_t>& card = gaps[index];
        if (card.empty()) {
            card.resize(GapCount);
        }
        structure.ForEachPositionOf(static_cast<std::uint32_t>(value),
                                    [&](std::uint32_t position) { ++card[position >> TCycleTable::GapBits]; });
    }
    std::vector<TCardCounts> checkpoints(TCycleTable::CheckpointCount);
    for (std::size_t x = 0; x < CardFields.size(); ++x) {
        if (gaps[x].empty()) {
            continue;
        }
        const auto field = CardFields[x];
        std::uint32_t total = 0;
        for (std::size_t i = 0; i < GapCount; ++i) {
            total += gaps[x][i];
            checkpoints[i + 1].*field = total;
        }
    }
    return checkpoints;
}

} // namespace

TCycleTable::TBuild TCycleTable::FasterBuild(std::int32_t poolSize) {
    return CardValueTotal(CardValueCounts(poolSize)) <= DirectBuildMaxValues ? TBuild::Direct : TBuild::Pass;
}

std::uint64_t TCycleTable::BuildCostInDraws(std::int32_t poolSize) {
    if (FasterBuild(poolSize) == TBuild::Direct) {
        return CardValueTotal(CardValueCounts(poolSize)) * DirectBuildDrawsPerValue;
    }
    return CycleLength;
}

std::optional<TCycleTable> TCycleTable::Build(std::int32_t poolSize, TBuild how, const TStopRequest& stop) {
    auto checkpoints = how == TBuild::Direct ? CountDirect(poolSize, stop) : CountByPass(poolSize, stop);
    if (!checkpoints) {
        return std::nullopt;
    }
    return TCycleTable(poolSize, std::move(*checkpoints));
}

TCycleTable::TCycleTable(std::int32_t poolSize, std::vector<TCardCounts> checkpoints)
    : poolSize_(poolSize), checkpoints_(std::move(checkpoints)) {}

TCardCounts TCycleTable::CountBefore(std::uint32_t position, std::uint32_t before) const {
    // The nearest checkpoint, so at most Gap / 2 draws are simulated.
    const std::uint32_t i = (position + Gap / 2u) >> GapBits;
    const std::uint32_t checkpoint = i << GapBits;
    if (checkpoint < position) {
        const std::uint32_t atCheckpoint = CycleState((checkpoint - 1u) & CycleMask);
        return checkpoints_[i] + CountDraws(poolSize_, atCheckpoint, position - checkpoint);
    }
    if (checkpoint > position) {
        return checkpoints_[i] - CountDraws(poolSize_, before, checkpoint - position);
    }
    return checkpoints_[i];
}

TTrialTally TCycleTable::RunTrial(TDrawGenerator& generator, std::int32_t draws) const {
    if (draws <= 0) {
        return {};
    }
    const auto count = static_cast<std::uint32_t>(draws);
    const std::uint32_t state = generator.State();
    const std::uint32_t after = GeneratorJump(count).Apply(state);
    // The draws sit at positions start to start + count - 1, possibly past the
    // cycle's end and on from position 0; count < CycleLength, so once at most.
    const std::uint32_t start = (CyclePosition(state) + 1u) & CycleMask;
    const std::uint32_t end = start + count;
    const TCardCounts counts = end <= CycleLength
        ? CountBefore(end, after) - CountBefore(start, state)
        : checkpoints_.back() - CountBefore(start, state) + CountBefore(end - CycleLength, after);
    generator.SetState(after);
    // Each count is at most the draw count.
    return {static_cast<std::int32_t>(counts.A), static_cast<std::int32_t>(counts.B),
            static_cast<std::int32_t>(counts.C)};
}

TTrialTally RunTrialWithTable(TDrawGenerator& generator, const TTrialSettings& settings, const TCycleTable* table) {
    if (table != nullptr && table->PoolSize() == settings.PoolSize && settings.DrawsPerTrial >= MinCycleTableDraws) {
        return table->RunTrial(generator, settings.DrawsPerTrial);
    }
    return RunTrial(generator, settings);
}

} // namespace corvanel
