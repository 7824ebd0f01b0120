#pragma once

// The new stage (メニュー新しい面): a stage of the star level chosen in Form7, made by the stage
// generator as it makes the shipped stages and proven by the exact solver, appended to the set of
// the current mode with its optimum as the best record. Plain C++; only the waiting for the making
// is the host's.

#include <chrono>
#include <cstdint>
#include <functional>

#include "core/game.h"
#include "solver/generator.h"

namespace rirezur2 {

inline constexpr const char* kNewStageTitle = "新しい面";
inline constexpr const char* kNewStageFrameCaption = "難易度を選んで下さい";
// The level checked when Form7 first opens in a run.
inline constexpr int kFirstNewStageLevel = 3;

// Form7's options: Option1..Option5 are the levels 1..5. The option checked when the dialog opens:
// the level chosen last in this run, kFirstNewStageLevel before that.
int Form7SelectedOption(const GameModel& model);
// OK with option `checked` (1..5) checked keeps its level for the making and for the next opening;
// any other value changes nothing.
void Form7OkClick(GameModel& model, int checked);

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

// What the generator is asked for: a stage of the current mode at the level Form7 chose, new to
// that mode's set under the symmetries.
solver::StageRequest NewStageRequest(const GameModel& model, const NewStageSettings& settings,
                                     std::uint64_t seed);

// The message when no stage of the level came within the time limit, and when the making failed
// (the machine's memory, a thread that could not start): nothing has changed.
std::string NewStageTimeUpText(int level);
extern const char* const kNewStageFailedText;

}  // namespace rirezur2
