// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/engine_paths.h"

#include "core/detail/engine_table.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace corvanel {

namespace {

// Picks which implementation of the trial loop to use on this machine and runs trials on it. A
// constant table in priority order pairs each path with a CPU test and its kernels, and the
// lookups, the supported list and the choice all draw on it. RunTrial gets a path for its draw
// count, which CORVANEL_ENGINE can override, and RunTrialOn then calls that row's lane kernel or
// falls back to the reference loop. The forced path and the supported lists used for choosing are
// kept in function-local statics, so changing the variable after its first reading has no effect.
bool Always() {
    return true;
}

#ifdef CORVANEL_X86_LANES
// Both features are required because the AVX-512 kernels are compiled for both; a CPU with avx512f
// alone falls through to a later row.
bool HasAvx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}
bool HasAvx2() {
    return __builtin_cpu_supports("avx2");
}
#endif

// In priority order: the first supported row is the default.
constexpr std::array PathTable{
#ifdef CORVANEL_X86_LANES
    TEnginePathRow{TEnginePath::Avx512, "avx512", HasAvx512, lanes::CountDrawsAvx512, lanes::CountTrialsAvx512,
                   lanes::SweepAvx512, lanes::Avx512SweepStreams, lanes::CountChanceWindowsAvx512,
                   lanes::CountChanceReadsAvx512, lanes::CountDeckTrials},
    TEnginePathRow{TEnginePath::Avx2, "avx2", HasAvx2, lanes::CountDrawsAvx2, lanes::CountTrialsAvx2, lanes::SweepAvx2,
                   lanes::Avx2SweepStreams, lanes::CountChanceWindowsAvx2, lanes::CountChanceReadsAvx2,
                   lanes::CountDeckTrials},
#endif
    TEnginePathRow{TEnginePath::Baseline, "baseline", Always, lanes::CountDrawsBaseline, lanes::CountTrialsBaseline,
                   lanes::SweepBaseline, lanes::BaselineSweepStreams, lanes::CountChanceWindowsBaseline,
                   lanes::CountChanceReadsBaseline, lanes::CountDeckTrials},
    TEnginePathRow{TEnginePath::Reference, "reference", Always, nullptr, nullptr, lanes::SweepOneLane,
                   lanes::OneLaneSweepStreams, nullptr, nullptr, nullptr},
};

// Built from PathTable at compile time, so it keeps the table's order and follows any row added
// there.
constexpr auto CompiledPaths = [] {
    std::array<TEnginePath, PathTable.size()> paths{};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        paths[i] = PathTable[i].Path;
    }
    return paths;
}();

// The name as a message may show it: an engine name is plain ASCII, so any
// other byte is written as \xNN and cannot reach a terminal as a control.
std::string ShownName(std::string_view name) {
    static constexpr char HexDigits[] = "0123456789abcdef";
    std::string shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so one typed in the name cannot be mistaken for an
        // escape written here. A newline byte, 0x0A, comes out as \x0a.
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += HexDigits[byte >> 4];
            shown += HexDigits[byte & 0x0Fu];
        }
    }
    return shown;
}

std::optional<TEnginePath> ReadForcedPath() {
    const char* forced = std::getenv("CORVANEL_ENGINE");
    // Empty, as `CORVANEL_ENGINE= program` leaves it, is the same as unset.
    if (forced == nullptr || *forced == '\0') {
        return std::nullopt;
    }
    // Warnings name the program that gives them (corvanel, corvanel-cli).
    const char* program = program_invocation_short_name;
    const std::string shown = ShownName(forced);
    const auto path = EnginePathByName(forced);
    if (!path) {
        std::string known;
        // Lists every compiled row, including those this CPU cannot run; naming one of those leads
        // to the other warning below.
        for (const TEnginePathRow& row : PathTable) {
            known += known.empty() ? "" : ", ";
            known += row.Name;
        }
        std::fprintf(stderr, "%s: CORVANEL_ENGINE='%s' is not an engine path (known: %s); ignored\n", program,
                     shown.c_str(), known.c_str());
        return std::nullopt;
    }
    if (!CpuHasEnginePath(*path)) {
        std::fprintf(stderr, "%s: CORVANEL_ENGINE='%s': this CPU lacks that path; ignored\n", program, shown.c_str());
        return std::nullopt;
    }
    return path;
}

TTrialTally RunLanes(lanes::TLaneKernel kernel, TDrawGenerator& generator, const TTrialSettings& settings) {
    const auto draws = static_cast<std::uint32_t>(settings.DrawsPerTrial);
    const lanes::TLaneCounts counts = kernel(generator.State(), draws, lanes::MakeLanePlan(settings.PoolSize));
    // The kernel works from a copy of the state, so the generator must be moved on by the same
    // number of draws, or the next trial would repeat these.
    generator.Advance(draws);
    // Each count is at most the draw count, which is at most INT32_MAX.
    const auto above0 = static_cast<std::int32_t>(counts.Above[0]);
    const auto above1 = static_cast<std::int32_t>(counts.Above[1]);
    const auto above2 = static_cast<std::int32_t>(counts.Above[2]);
    // The counts are nested, so differences isolate single cards: 100 draws with 40 above 0, 25
    // above 1 and 10 above 2 give A 60, B 15 and C 15. The last 10 are other cards.
    return {settings.DrawsPerTrial - above0, above0 - above1, above1 - above2};
}

} // namespace

std::span<const TEnginePathRow> EnginePathRows() {
    return PathTable;
}

// The pointer refers to the static table and is not owned by the caller. It is null for a path not
// built in, such as Avx2 outside x86.
const TEnginePathRow* FindEnginePathRow(TEnginePath path) {
    for (const TEnginePathRow& row : PathTable) {
        if (row.Path == path) {
            return &row;
        }
    }
    return nullptr;
}

std::string_view EnginePathName(TEnginePath path) {
    const TEnginePathRow* row = FindEnginePathRow(path);
    return row ? row->Name : "unknown";
}

std::optional<TEnginePath> EnginePathByName(std::string_view name) {
    for (const TEnginePathRow& row : PathTable) {
        // The match is exact and case-sensitive, so "AVX2" finds nothing.
        if (row.Name == name) {
            return row.Path;
        }
    }
    return std::nullopt;
}

// Never empty, as the baseline and reference rows use Always for their CPU test.
std::vector<TEnginePath> SupportedEnginePaths() {
    std::vector<TEnginePath> paths;
    for (const TEnginePathRow& row : PathTable) {
        if (row.CpuHasIt()) {
            paths.push_back(row.Path);
        }
    }
    return paths;
}

std::span<const TEnginePath> CompiledEnginePaths() {
    return CompiledPaths;
}

bool CpuHasEnginePath(TEnginePath path) {
    const TEnginePathRow* row = FindEnginePathRow(path);
    return row != nullptr && row->CpuHasIt();
}

std::optional<TEnginePath> ForcedEnginePath() {
    // The static is initialised once even if several threads arrive together, so a warning is
    // printed at most once.
    static const std::optional<TEnginePath> forced = ReadForcedPath();
    return forced;
}

TEnginePath ChooseEnginePath(std::int32_t draws, std::span<const TEnginePath> supported,
                             std::optional<TEnginePath> forced) {
    // Tested before the forced path, so a trial of 31 draws uses the reference loop even when avx2
    // is forced.
    if (draws < MinLaneDraws || supported.empty()) {
        return TEnginePath::Reference;
    }
    const auto has = [&](TEnginePath path) {
        return std::find(supported.begin(), supported.end(), path) != supported.end();
    };
    // A forced path missing from the supported list is passed over and the normal choice applies.
    if (forced && has(*forced)) {
        return *forced;
    }
    const TEnginePath fastest = supported.front();
    // With both sets supported, 250 draws take AVX2 and 512 take AVX-512. A forced avx512 has
    // already returned above, so this threshold does not affect it.
    if (fastest == TEnginePath::Avx512 && draws < MinAvx512Draws && has(TEnginePath::Avx2)) {
        return TEnginePath::Avx2;
    }
    return fastest;
}

TEnginePath ChosenEnginePath() {
    static const TEnginePath chosen =
        ChooseEnginePath(std::numeric_limits<std::int32_t>::max(), SupportedEnginePaths(), ForcedEnginePath());
    return chosen;
}

TEnginePath TrialEnginePath(std::int32_t draws) {
    // Never destroyed, like the cycle structure: threads may ask while the
    // program exits.
    static const std::vector<TEnginePath>& supported = *new std::vector<TEnginePath>(SupportedEnginePaths());
    return ChooseEnginePath(draws, supported, ForcedEnginePath());
}

TTrialTally RunTrialOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings) {
    // A path this CPU lacks would fault on its first instruction; the
    // reference loop gives the same result.
    const TEnginePathRow* row = FindEnginePathRow(path);
    // The reference row gets here through its null CountDraws. Counts of 0 or less must too:
    // RunLanes converts to unsigned, which would turn -1 into 4294967295 draws, and the kernels
    // need at least 1.
    if (row == nullptr || row->CountDraws == nullptr || !row->CpuHasIt() || settings.DrawsPerTrial <= 0) {
        return RunTrialReference(generator, settings);
    }
    return RunLanes(row->CountDraws, generator, settings);
}

TEnginePath BestEnginePath(std::int32_t draws) {
    static const std::vector<TEnginePath>& supported = *new std::vector<TEnginePath>(SupportedEnginePaths());
    // Without a forced path, this call neither reads the environment nor prints a warning. The
    // length thresholds still apply.
    return ChooseEnginePath(draws, supported, std::nullopt);
}

TTrialTally RunTrial(TDrawGenerator& generator, const TTrialSettings& settings) {
    return RunTrialOn(TrialEnginePath(settings.DrawsPerTrial), generator, settings);
}

} // namespace corvanel
