#pragma once

// The new stage (メニュー新しい面): a stage of the star level chosen in Form7, made by the stage
// generator as it makes the shipped stages and proven by the exact solver, appended to the set of
// the current mode with its optimum as the best record. Plain C++; only the waiting for the making
// is the host's.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "core/game.h"
#include "solver/generator.h"

namespace rirezur2 {

inline constexpr const char* kNewStageTitle = "新しい面";
inline constexpr const char* kNewStageFrameCaption = "難易度を選んで下さい";
// Form7's options, Option1..Option5, are the levels 1..5. It opens on the level chosen last in
// this run, this one before the first choice.
inline constexpr int kFirstNewStageLevel = 3;
// Form7's sixth option, Option6, is ★★★★★（達人）: the level solver::kMasterLevel, whose stages are
// kept with five stars.
inline constexpr int kNewStageOptions = solver::kMasterLevel;
// The level a new stage is made at, and Form7 next opens on, after Form7 answered `chosen` at its
// OK: `chosen` when it is a level, 1..kNewStageOptions; else the level `before` it.
constexpr int NewStageLevelAfter(int before, int chosen) {
  return chosen >= 1 && chosen <= kNewStageOptions ? chosen : before;
}
// The caption of a level's option: its stars, and for the level above the five ★★★★★（達人）.
std::string NewStageLevelCaption(int level);

// How the new stage is made; the tests fix the seed and the time.
struct NewStageSettings {
  // A fresh seed for each request; by default from the system's random source.
  std::function<std::uint64_t()> seed;
  // A request gives up after this long, with a message; the making stops within a fifth of a
  // second of it.
  std::chrono::milliseconds timeLimit{std::chrono::seconds(45)};
  // The threads that make candidates, and the memory of one candidate's search; 0 for what the
  // process may take at the time of each request (NewStageThreads, NewStageMemoryLimit).
  int threads = 0;
  std::uint64_t memoryLimit = 0;
  // A candidate not decided within this many boards is dropped: the generator's budget, or a
  // smaller one where a test makes many stages.
  std::uint64_t positionBudget = solver::GeneratorOptions{}.positionBudget;
  // The making itself: the generator's.
  std::function<solver::MadeStage(const solver::StageRequest&)> make = solver::GenerateStage;
  // By default: the system's random source, and threads and memory decided at each request.
  static NewStageSettings Default();
};

// The threads of a request: `settings.threads`, or else the hint's rule (BackgroundThreads, with
// the thread that waits for them beside them).
int NewStageThreads(const NewStageSettings& settings);
// The memory of one candidate's search when `threads` search at once: `settings.memoryLimit`, or
// else an equal share of the hint's rule (BackgroundMemoryLimit) for all of them, 256 MiB at most
// each.
std::uint64_t NewStageMemoryLimit(const NewStageSettings& settings, int threads);

// What the generator is asked for: a stage of `mode` at `level`, new to that mode's set under the
// symmetries.
solver::StageRequest NewStageRequest(const KeptData& data, std::int32_t mode, int level,
                                     const NewStageSettings& settings, std::uint64_t seed);

// The message when no stage of the level came within the time limit, and when the making failed
// (the machine's memory, a thread that could not start): nothing has changed.
std::string NewStageTimeUpText(int level);
extern const char* const kNewStageFailedText;
// What the wait says of the making under way: the candidates tried so far.
std::string NewStageTriedText(int tried);

}  // namespace rirezur2
