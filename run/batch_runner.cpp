// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "run/batch_runner.h"

#include "core/model_trial.h"
#include "core/trial_batch.h"
#include "run/cycle_table_policy.h"
#include "text/result_lines.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace corvanel {

namespace {

// A block is a few milliseconds of work: coarse enough that handing blocks
// out costs nothing, fine enough that a stop lands soon.
constexpr std::uint64_t BlockDraws = std::uint64_t{1} << 22;
// With its lines a block of this many trials takes about a megabyte.
constexpr std::int64_t MaxBlockTrials = std::int64_t{1} << 14;
// Trials without lines keep nothing each, and those without draws cost
// nothing each.
constexpr std::int64_t MaxEmptyBlockTrials = std::int64_t{1} << 26;
// Blocks in flight: two per worker and two more, so the workers need not
// wait on the writer's one block; MaxBytesInFlight bounds their memory.
constexpr std::size_t SlotsPerWorker = 2;
constexpr std::size_t SpareSlots = 2;
constexpr auto StopPoll = std::chrono::milliseconds(20);

struct TBlock {
    std::int32_t Trials = 0;
    std::int32_t Hits = 0;
    // Room for the block's lines, kept from block to block; the first
    // LineBytes of it are this block's.
    std::vector<char> Lines;
    std::size_t LineBytes = 0;
    std::vector<TTrialTally> Tallies;
    bool Ready = false;
};

class TBlockRunner {
public:
    TBlockRunner(std::uint32_t startState, const TTrialSettings& settings, const TDrawModel& model,
                 const TBatchOptions& options, TLanguage language, const TCycleTable* table)
        : startState_(startState),
          settings_(settings),
          model_(model),
          options_(options),
          language_(language),
          table_(table),
          lines_(bool(options.WriteLines)) {
        const TBlockPlan plan = PlanTrialBlocks(settings, model, options.Trials, options.Threads, lines_);
        trials_ = std::max(options.Trials, 0);
        blockTrials_ = plan.BlockTrials;
        blockCount_ = plan.BlockCount;
        workers_ = plan.Workers;
        slots_.resize(plan.Slots);
    }

    TBatchResult Run() {
        std::vector<std::thread> threads;
        try {
            for (std::size_t i = 0; i < workers_; ++i) {
                try {
                    threads.emplace_back([this] { Work(); });
                } catch (const std::system_error&) {
                    // A limit on threads or memory: the blocks go to the workers that started.
                    if (threads.empty()) {
                        throw;
                    }
                    break;
                }
            }
            Collect();
        } catch (...) {
            Fail(std::current_exception());
        }
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        space_.notify_all();
        for (std::thread& thread : threads) {
            thread.join();
        }
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        return result_;
    }

private:
    bool StopAsked() const { return options_.Stop != nullptr && options_.Stop->load(std::memory_order_relaxed); }

    void Fail(std::exception_ptr failure) {
        {
            const std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = failure;
            }
            stopping_ = true;
        }
        space_.notify_all();
        ready_.notify_all();
    }

    // The calling thread takes the blocks in trial order and hands them on.
    void Collect() {
        for (std::int64_t index = 0; index < blockCount_; ++index) {
            if (StopAsked()) {
                return;
            }
            TBlock& block = slots_[Slot(index)];
            {
                std::unique_lock lock(mutex_);
                while (!block.Ready && !failure_ && !StopAsked()) {
                    ready_.wait_for(lock, StopPoll);
                }
                if (!block.Ready) {
                    return;
                }
            }
            // The slot stays this thread's until it is marked consumed.
            if (lines_) {
                options_.WriteLines(std::string_view(block.Lines.data(), block.LineBytes));
            }
            result_.Trials += block.Trials;
            result_.Hits += block.Hits;
            if (options_.Progress) {
                options_.Progress(result_.Trials);
            }
            {
                const std::lock_guard lock(mutex_);
                block.Ready = false;
                ++consumed_;
            }
            space_.notify_one(); // one slot: one worker can take it
        }
    }

    void Work() {
        try {
            for (;;) {
                std::int64_t index = 0;
                {
                    std::unique_lock lock(mutex_);
                    space_.wait(lock, [this] {
                        return stopping_ || next_ >= blockCount_ ||
                            next_ < consumed_ + static_cast<std::int64_t>(slots_.size());
                    });
                    if (stopping_ || next_ >= blockCount_) {
                        return;
                    }
                    index = next_++;
                }
                TBlock& block = slots_[Slot(index)];
                RunBlock(index, block);
                {
                    const std::lock_guard lock(mutex_);
                    block.Ready = true;
                }
                ready_.notify_all();
            }
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    void RunBlock(std::int64_t index, TBlock& block) {
        const std::int64_t first = index * blockTrials_;
        const auto trials = static_cast<std::int32_t>(std::min(blockTrials_, trials_ - first));
        const auto trialCount = static_cast<std::size_t>(trials);
        block.Trials = trials;
        if (lines_) {
            // resize() fills only the part not yet there, so the room is filled once.
            block.Lines.resize(std::max(block.Lines.size(), trialCount * (MaxTrialLineSize + 1)));
        }
        char* line = block.Lines.data();
        if (settings_.DrawsPerTrial <= 0) {
            const bool hit = IsModelHit(settings_, model_, TTrialTally{});
            block.Hits = hit ? trials : 0;
            if (lines_) {
                char* const firstLine = line;
                line = WriteTrialLine(line, hit, TTrialTally{}, language_);
                *line++ = '\n';
                const auto size = static_cast<std::size_t>(line - firstLine);
                for (std::size_t i = 1; i < trialCount; ++i) {
                    line = std::copy_n(firstLine, size, line);
                }
                block.LineBytes = static_cast<std::size_t>(line - block.Lines.data());
            }
            return;
        }
        // Trial k of any model starts k strides on; for the pool a stride is its draws.
        TDrawGenerator generator;
        generator.SetState(
            GeneratorJump(TrialStride(settings_, model_) * static_cast<std::uint64_t>(first)).Apply(startState_));
        if (!lines_) {
            // Hits alone: the tallies need not be kept.
            block.Hits = static_cast<std::int32_t>(CountModelHits(generator, settings_, model_, trials, table_));
            block.LineBytes = 0;
            return;
        }
        block.Tallies.resize(trialCount);
        RunModelTrials(generator, settings_, model_, block.Tallies, table_);
        std::int32_t hits = 0;
        for (const TTrialTally& tally : block.Tallies) {
            const bool hit = IsModelHit(settings_, model_, tally);
            hits += hit ? 1 : 0;
            if (lines_) {
                line = WriteTrialLine(line, hit, tally, language_);
                *line++ = '\n';
            }
        }
        block.Hits = hits;
        block.LineBytes = lines_ ? static_cast<std::size_t>(line - block.Lines.data()) : 0;
    }

    std::size_t Slot(std::int64_t index) const { return static_cast<std::size_t>(index) % slots_.size(); }

    const std::uint32_t startState_;
    const TTrialSettings settings_;
    const TDrawModel model_;
    const TBatchOptions& options_;
    const TLanguage language_;
    const TCycleTable* const table_;
    const bool lines_;
    std::int64_t trials_ = 0;
    std::int64_t blockTrials_ = 1;
    std::int64_t blockCount_ = 0;
    std::size_t workers_ = 1;

    std::mutex mutex_;
    std::condition_variable ready_; // a block is done
    std::condition_variable space_; // a slot is free, or the run ends
    std::vector<TBlock> slots_;
    std::int64_t next_ = 0;
    std::int64_t consumed_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;

    TBatchResult result_; // the calling thread's alone
};

} // namespace

TBlockPlan PlanTrialBlocks(const TTrialSettings& settings, std::int32_t trials, unsigned threads, bool lines) {
    return PlanTrialBlocks(settings, TDrawModel{}, trials, threads, lines);
}

TBlockPlan PlanTrialBlocks(const TTrialSettings& settings, const TDrawModel& model, std::int32_t trials,
                           unsigned threads, bool lines) {
    TBlockPlan plan;
    const std::int64_t allTrials = std::max(trials, 0);
    if (settings.DrawsPerTrial > 0) {
        // A trial from a cycle table costs little however many draws it makes.
        // Other models' trials read about their stride of values.
        const std::uint64_t cost = model.Kind == TDrawModelKind::Pool
            ? static_cast<std::uint64_t>(TrialCostInDraws(settings))
            : TrialStride(settings, model);
        const std::uint64_t perBlock = BlockDraws / cost;
        plan.BlockTrials = std::clamp(static_cast<std::int64_t>(perBlock), std::int64_t{1},
                                      lines ? MaxBlockTrials : MaxEmptyBlockTrials);
    } else {
        plan.BlockTrials = lines ? MaxBlockTrials : MaxEmptyBlockTrials;
    }
    // The room RunBlock keeps for each trial of a block: without lines, none
    // (only hits are counted).
    const std::size_t trialBytes =
        lines ? MaxTrialLineSize + 1 + (settings.DrawsPerTrial > 0 ? sizeof(TTrialTally) : 0) : 0;
    const std::size_t mostSlots = std::size_t{std::max(threads, 1u)} * SlotsPerWorker + SpareSlots;
    if (trialBytes > 0) {
        const auto fitting = static_cast<std::int64_t>(MaxBytesInFlight / (mostSlots * trialBytes));
        plan.BlockTrials = std::clamp(fitting, std::int64_t{1}, plan.BlockTrials);
    }
    plan.BlockCount = (allTrials + plan.BlockTrials - 1) / plan.BlockTrials;
    plan.Workers = static_cast<std::size_t>(
        std::min<std::int64_t>(std::max(threads, 1u), std::max<std::int64_t>(plan.BlockCount, 1)));
    plan.Slots = plan.Workers * SlotsPerWorker + SpareSlots;
    plan.BlockBytes = static_cast<std::size_t>(plan.BlockTrials) * trialBytes;
    return plan;
}

TBatchResult RunTrialBlocks(std::uint32_t startState, const TTrialSettings& settings, const TBatchOptions& options,
                            TLanguage language, const TCycleTable* table) {
    return RunTrialBlocks(startState, settings, TDrawModel{}, options, language, table);
}

TBatchResult RunTrialBlocks(std::uint32_t startState, const TTrialSettings& settings, const TDrawModel& model,
                            const TBatchOptions& options, TLanguage language, const TCycleTable* table) {
    if (CheckModel(model, settings) != TModelProblem::None) {
        throw std::invalid_argument("the draw model does not fit the trial settings");
    }
    TBlockRunner runner(startState, settings, model, options, language, table);
    return runner.Run();
}

} // namespace corvanel
