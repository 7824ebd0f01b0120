#pragma once

// The stage generator: makes a stage set deterministically from a seed. Every stage is solved
// exactly and kept only when its optimum fits the difficulty of its place in the set; no two
// stages of a set are the same under the board's symmetries.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "solver/solver.h"

namespace rirezur2::solver {

// A small deterministic random source (splitmix64): the same seed gives the same numbers on every
// machine and library, which std's distributions do not promise.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // A whole number in 0..n-1 (n >= 1).
  int Below(int n);
  // True with probability percent / 100.
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  std::uint64_t state_;
};

// ---- Symmetries -------------------------------------------------------------------------------
// A linear map of the lattice, (x, y) -> (a x + b y, c x + d y), that carries the directions of a
// mode onto themselves: the square's eight in the normal mode, the twelve of the hexagonal lattice
// in the variant mode. With a shift, such a map turns a stage into one that plays the same.
struct LatticeMap {
  int a, b, c, d;
};
// Every such map of a mode, the identity first; found by testing all maps with entries -1..1
// against the game's directions of that mode.
std::vector<LatticeMap> SymmetriesOfMode(std::int32_t mode);

// A key equal for two stages exactly when one is the other moved by a symmetry of the mode and a
// shift (the squares with their codes; holes and the board's edge alike are outside).
std::string CanonicalKey(const StageCodes& codes, std::int32_t mode);
// The same for the shape alone: which cells are squares.
std::string CanonicalShapeKey(const StageCodes& codes, std::int32_t mode);

// ---- Difficulty -------------------------------------------------------------------------------
// A stage's difficulty from its optimum and the effort of proving it; higher is harder. The star
// level is a banding of this score.
double DifficultyScore(const Result& result);
int StarLevel(double score);
// The least score above the band of a star level 1..4 (level 5 has no bound above).
double ScoreAboveLevel(int level);

// ---- Levels -----------------------------------------------------------------------------------
// What a level asks of a stage of a mode: that its score bands at the level's stars, and that its
// optimum takes a number of moves in the level's range. The ranges are the ramp of the shipped
// sets, the fewest and the most moves of their stages of each level, so that a stage made later
// is as hard as the shipped stages of its level. The level above the five, ★★★★★（達人）, asks for
// as many moves as the fifth hardest shipped stage of the mode takes, or more, and is kept in the
// files as a stage of five stars.
inline constexpr int kMasterLevel = 6;
struct MovesRange {
  int fewest = 1;
  int most = 1;  // kNoMostMoves: no bound
};
inline constexpr int kNoMostMoves = 1 << 30;
// Throws std::invalid_argument for a level outside 1..kMasterLevel or a mode that is neither.
MovesRange MovesOfLevel(std::int32_t mode, int level);
// The stars a stage of `level` (1..kMasterLevel) is stored with: 1..5.
constexpr int StoredLevel(int level) {
  return level < 5 ? level : 5;
}
// Whether the solved stage of `result` is a stage of `level` (1..kMasterLevel) of `mode`.
bool FitsLevel(const Result& result, std::int32_t mode, int level);

// ---- Generation -------------------------------------------------------------------------------
struct GeneratedStage {
  StageCodes codes{};
  int level = 1;
  double score = 0;
  Result result;        // the proven optimum
  bool lesson = false;  // one of the hand-made first stages that teach the rules
};

struct GeneratorOptions {
  std::uint64_t seed = 1;
  int threads = 1;                           // solving threads; the result does not depend on it
  std::uint64_t positionBudget = 2'000'000;  // a candidate not decided within it is dropped
  // Told after each batch of candidates: stages kept so far, of how many.
  std::function<void(int kept, int wanted)> progress;
};

// How many stages of each star level a set gets, the lessons counted in level 1.
struct SetPlan {
  std::int32_t mode;
  std::vector<int> stagesOfLevel;  // index 0 for level 1 ... index 4 for level 5
};
SetPlan ShippedPlan(std::int32_t mode);

// The seed of the shipped sets (data/).
inline constexpr std::uint64_t kShippedSeed = 1;

// A random candidate for a star level, not yet solved: a connected board of squares with holes
// and a number of pieces that grows with the level (kMasterLevel's those of level 5).
StageCodes RandomCandidate(Random& random, std::int32_t mode, int level);

// The lessons that open a set, each teaching one rule.
std::vector<StageCodes> LessonStages(std::int32_t mode);

// Makes the set of a plan: the lessons first, then the generated stages ordered from easy to
// hard, each a stage of its level (FitsLevel). Throws std::runtime_error if the plan cannot be
// filled.
std::vector<GeneratedStage> GenerateSet(const SetPlan& plan, const GeneratorOptions& options);

// ---- One stage on demand ----------------------------------------------------------------------
// A new stage for a set that is already there, of a level as GenerateSet makes its stages:
// random candidates for the level from one stream of the seed, each solved exactly within the
// same budget, the first of them in the order drawn that is a stage of the level asked for
// (FitsLevel) and the same under the symmetries as no stage of the set. So the stage depends on
// the seed and the set alone, not on the number of threads.
struct StageRequest {
  std::int32_t mode = 1;
  int level = 1;                // 1..kMasterLevel
  std::vector<StageCodes> set;  // the stages the new one joins
  std::uint64_t seed = 1;
  int threads = 1;  // candidates solved at once, one a thread
  std::uint64_t positionBudget = GeneratorOptions{}.positionBudget;
  std::uint64_t memoryLimit = 0;  // of each candidate's search; 0 for DefaultMemoryLimit()
  // No candidate is drawn after this long, and the searches under way stop.
  std::chrono::milliseconds timeLimit{std::chrono::minutes(1)};
  // When set, the making stops soon after it becomes true (within a fifth of a second).
  const std::atomic<bool>* cancel = nullptr;
  // When set, counts the candidates taken up for solving as they are drawn, from any thread.
  std::atomic<int>* tried = nullptr;
};

struct MadeStage {
  enum class Outcome {
    Made,       // `stage` holds the new stage and its proven optimum
    TimeUp,     // the time limit passed before a candidate fitted
    Cancelled,  // StageRequest::cancel was set first
  };
  Outcome outcome = Outcome::TimeUp;
  GeneratedStage stage;  // its level the stored one (StoredLevel)
  // Where the time went: the candidates drawn; of them those left unsolved for being a stage of
  // the set again, those decided (solved or proven unsolvable), those whose search stopped once it
  // showed a score above the level's band, and those not decided within the budget. The rest
  // were under way when the making ended.
  int drawn = 0;
  int twins = 0;
  int decided = 0;
  int aboveLevel = 0;
  int undecided = 0;
  std::uint64_t peakBytes = 0;  // the most memory one candidate's search took
};

// Throws what a search throws (std::bad_alloc), and std::system_error when no thread can be
// started; std::invalid_argument for a level outside 1..kMasterLevel or a mode that is neither.
MadeStage GenerateStage(const StageRequest& request);

}  // namespace rirezur2::solver
