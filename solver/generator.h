#pragma once

// The stage generator: makes a stage set deterministically from a seed. Every stage is solved
// exactly and kept only when its optimum fits the difficulty of its place in the set; no two
// stages of a set are the same under the board's symmetries.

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
// and a number of pieces that grows with the level.
StageCodes RandomCandidate(Random& random, std::int32_t mode, int level);

// The lessons that open a set, each teaching one rule.
std::vector<StageCodes> LessonStages(std::int32_t mode);

// Makes the set of a plan: the lessons first, then the generated stages ordered from easy to
// hard. Throws std::runtime_error if the plan cannot be filled.
std::vector<GeneratedStage> GenerateSet(const SetPlan& plan, const GeneratorOptions& options);

}  // namespace rirezur2::solver
