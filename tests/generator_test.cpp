#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "solver/generator.h"
#include "solver/stage_codes.h"

namespace rirezur2::solver {
namespace {

// The image of a stage under a lattice map, shifted back onto the board; nothing when it does not
// fit.
std::optional<StageCodes> Mapped(const StageCodes& codes, const LatticeMap& m) {
  StageCodes out{};
  int minX = 100, minY = 100, maxX = -100, maxY = -100;
  for (int k = 0; k < 36; ++k) {
    if (codes[k] == 0) continue;
    const int x = k % 6 + 1, y = k / 6 + 1;
    const int mx = m.a * x + m.b * y, my = m.c * x + m.d * y;
    minX = std::min(minX, mx), maxX = std::max(maxX, mx);
    minY = std::min(minY, my), maxY = std::max(maxY, my);
  }
  if (maxX - minX > 5 || maxY - minY > 5) return {};
  for (int k = 0; k < 36; ++k) {
    if (codes[k] == 0) continue;
    const int x = k % 6 + 1, y = k / 6 + 1;
    const int mx = m.a * x + m.b * y - minX, my = m.c * x + m.d * y - minY;
    out[my * 6 + mx] = codes[k];
  }
  return out;
}

TEST(Symmetries, EightForTheSquareTwelveForTheHexagonalLattice) {
  EXPECT_EQ(SymmetriesOfMode(1).size(), 8u);
  EXPECT_EQ(SymmetriesOfMode(2).size(), 12u);
  // The mirror x -> -x keeps the square's directions, but not the six of the variant mode.
  const auto has = [](const std::vector<LatticeMap>& maps, LatticeMap want) {
    for (const LatticeMap& m : maps) {
      if (m.a == want.a && m.b == want.b && m.c == want.c && m.d == want.d) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(SymmetriesOfMode(1), {-1, 0, 0, 1}));
  EXPECT_FALSE(has(SymmetriesOfMode(2), {-1, 0, 0, 1}));
  EXPECT_TRUE(has(SymmetriesOfMode(2), {0, 1, 1, 0}));  // the swap of x and y keeps them
}

// Symmetric stages play the same, and the key does not tell them apart; the mirror that is no
// symmetry of the variant mode gives another key (and, in general, another game).
TEST(Symmetries, MappedStagesHaveTheSameKeyAndTheSameOptimum) {
  Random random(7);
  int compared = 0;
  for (std::int32_t mode : {1, 2}) {
    for (int i = 0; i < 30; ++i) {
      const StageCodes codes = RandomCandidate(random, mode, 1 + i % 2);
      const Result original = Solve(StageFromCodes(codes, mode));
      for (const LatticeMap& m : SymmetriesOfMode(mode)) {
        const auto image = Mapped(codes, m);
        if (!image) continue;
        EXPECT_EQ(CanonicalKey(*image, mode), CanonicalKey(codes, mode));
        EXPECT_EQ(CanonicalShapeKey(*image, mode), CanonicalShapeKey(codes, mode));
        const Result r = Solve(StageFromCodes(*image, mode));
        EXPECT_EQ(r.outcome, original.outcome);
        EXPECT_EQ(r.moves, original.moves);
        EXPECT_EQ(r.jumps, original.jumps);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 200);
}

TEST(Symmetries, DifferentStagesHaveDifferentKeys) {
  // One diagonal jump: in the normal mode its mirror is the same stage, in the variant mode it is
  // not (the variant mode has one diagonal only).
  StageCodes down{}, up{};
  down[0] = 3, down[7] = 2, down[14] = 1;  // (1,1) (2,2) (3,3)
  up[12] = 3, up[7] = 2, up[2] = 1;        // (1,3) (2,2) (3,1)
  EXPECT_EQ(CanonicalKey(down, 1), CanonicalKey(up, 1));
  EXPECT_NE(CanonicalKey(down, 2), CanonicalKey(up, 2));
  StageCodes turned = down;
  turned[7] = 3;
  EXPECT_NE(CanonicalKey(turned, 1), CanonicalKey(down, 1));
  EXPECT_EQ(CanonicalShapeKey(turned, 1), CanonicalShapeKey(down, 1));
}

TEST(Random, IsTheSameSequenceForTheSameSeed) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const std::uint64_t x = a.Next();
    EXPECT_EQ(x, b.Next());
    differs = differs || x != c.Next();
  }
  EXPECT_TRUE(differs);
  for (int i = 0; i < 1000; ++i) {
    const int v = a.Below(7);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 7);
  }
}

// The number of solving threads must not change the set.
TEST(Generator, TheSetDependsOnTheSeedAloneAndRisesInLevel) {
  const SetPlan plan{2, {5, 3, 1, 0, 0}};
  GeneratorOptions one;
  one.seed = 99;
  one.threads = 1;
  one.positionBudget = 50'000;  // the cheap candidates are enough to show the order
  GeneratorOptions four = one;
  four.threads = 4;
  const auto a = GenerateSet(plan, one);
  const auto b = GenerateSet(plan, four);
  ASSERT_EQ(a.size(), 9u);
  ASSERT_EQ(b.size(), a.size());
  std::set<std::string> keys;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].codes, b[i].codes) << i;
    EXPECT_EQ(a[i].level, b[i].level) << i;
    EXPECT_TRUE(keys.insert(CanonicalKey(a[i].codes, 2)).second)
        << "stage " << i << " repeats one before it";
    EXPECT_EQ(a[i].result.outcome, Outcome::Solved);
    if (i > 0) {
      EXPECT_LE(a[i - 1].level, a[i].level);
    }
    if (!a[i].lesson) {
      EXPECT_EQ(StarLevel(a[i].score), a[i].level);
    }
  }
  GeneratorOptions other = one;
  other.seed = 100;
  EXPECT_NE(GenerateSet(plan, other).back().codes, a.back().codes);
}

TEST(Generator, StarLevelsBandTheScore) {
  int previous = 1;
  for (double score = 0; score < 100; score += 0.25) {
    const int level = StarLevel(score);
    EXPECT_GE(level, previous);
    EXPECT_LE(level, 5);
    previous = level;
  }
  EXPECT_EQ(StarLevel(0), 1);
  EXPECT_EQ(previous, 5);
}

}  // namespace
}  // namespace rirezur2::solver

namespace rirezur2::solver {
namespace {

// The stage that GenerateStage must make: the first candidate of the seed's stream that is no
// stage of the set, is solved within the budget and is a stage of the level, every candidate
// solved to its end.
std::optional<GeneratedStage> FirstFitting(const StageRequest& request, int candidates) {
  Random random(request.seed);
  std::set<std::string> set;
  for (const StageCodes& codes : request.set) set.insert(CanonicalKey(codes, request.mode));
  Options options;
  options.positionBudget = request.positionBudget;
  options.storeLastLayer = true;
  for (int i = 0; i < candidates; ++i) {
    const StageCodes codes = RandomCandidate(random, request.mode, request.level);
    if (set.count(CanonicalKey(codes, request.mode)) != 0) continue;
    const Result r = Solve(StageFromCodes(codes, request.mode), options);
    if (FitsLevel(r, request.mode, request.level))
      return GeneratedStage{codes, StoredLevel(request.level), DifficultyScore(r), r, false};
  }
  return std::nullopt;
}

// The searches stopped once their score passes the level's band or their moves the level's most,
// and the threads, change nothing: the stage is the first fitting candidate in the order drawn,
// with its optimum. (達人, which stops no search early, is made in the shipped sets' test.)
TEST(OneStage, IsTheFirstCandidateThatFitsWhateverTheThreads) {
  int stoppedEarly = 0;
  for (std::int32_t mode : {1, 2}) {
    for (int level = 1; level <= 5; ++level) {
      StageRequest request;
      request.mode = mode;
      request.level = level;
      request.seed = 40 + static_cast<std::uint64_t>(level);
      request.positionBudget = 100'000;  // the cheap candidates are enough to show the order
      const std::optional<GeneratedStage> want = FirstFitting(request, 2000);
      ASSERT_TRUE(want) << mode << " " << level;
      for (int threads : {1, 3}) {
        request.threads = threads;
        const MadeStage made = GenerateStage(request);
        const std::string what =
            std::to_string(mode) + " " + std::to_string(level) + " " + std::to_string(threads);
        ASSERT_EQ(made.outcome, MadeStage::Outcome::Made) << what;
        EXPECT_EQ(made.stage.codes, want->codes) << what;
        EXPECT_EQ(made.stage.level, std::min(level, 5)) << what;
        EXPECT_EQ(made.stage.result.moves, want->result.moves) << what;
        EXPECT_EQ(made.stage.result.jumps, want->result.jumps) << what;
        EXPECT_EQ(made.stage.result.solution, want->result.solution) << what;
        EXPECT_EQ(made.stage.score, want->score) << what;
        EXPECT_GE(made.drawn, made.decided + made.aboveLevel + made.undecided + made.twins);
        if (threads == 1) stoppedEarly += made.aboveLevel;
      }
    }
  }
  // The early stop is what the check above is about.
  EXPECT_GT(stoppedEarly, 10);
}

// The transpose (x, y) -> (y, x), a symmetry of both lattices.
StageCodes Transposed(const StageCodes& codes) {
  StageCodes out{};
  for (int k = 0; k < 36; ++k) out[(k % 6) * 6 + k / 6] = codes[k];
  return out;
}

TEST(OneStage, DiffersFromEveryStageOfASetThatHoldsItsTwin) {
  for (std::int32_t mode : {1, 2}) {
    StageRequest request;
    request.mode = mode;
    request.level = 2;
    request.seed = 7;
    const MadeStage first = GenerateStage(request);
    ASSERT_EQ(first.outcome, MadeStage::Outcome::Made);
    EXPECT_EQ(first.twins, 0);
    request.set = {Transposed(first.stage.codes), LessonStages(mode).front()};
    ASSERT_EQ(CanonicalKey(request.set.front(), mode), CanonicalKey(first.stage.codes, mode));
    std::atomic<int> tried{0};
    request.tried = &tried;
    const MadeStage again = GenerateStage(request);
    ASSERT_EQ(again.outcome, MadeStage::Outcome::Made);
    EXPECT_GE(again.twins, 1);
    EXPECT_EQ(tried.load(), again.drawn - again.twins);  // a twin is not tried
    for (const StageCodes& codes : request.set)
      EXPECT_NE(CanonicalKey(again.stage.codes, mode), CanonicalKey(codes, mode));
    EXPECT_EQ(StarLevel(again.stage.score), 2);
  }
}

TEST(OneStage, StopsAtTheCancelAndTheTimeLimit) {
  StageRequest request;
  request.mode = 1;
  request.level = 5;
  const std::atomic<bool> cancelled{true};
  request.cancel = &cancelled;
  request.threads = 2;
  EXPECT_EQ(GenerateStage(request).outcome, MadeStage::Outcome::Cancelled);
  request.cancel = nullptr;
  request.timeLimit = std::chrono::milliseconds(0);
  const MadeStage late = GenerateStage(request);
  EXPECT_EQ(late.outcome, MadeStage::Outcome::TimeUp);
  EXPECT_EQ(late.drawn, 0);
  EXPECT_EQ(late.stage.codes, StageCodes{});
  // With a budget that decides no candidate, the level is never reached: the making goes on
  // until the time limit, or until the cancel from another thread.
  request.positionBudget = 1;
  request.timeLimit = std::chrono::milliseconds(50);
  const MadeStage none = GenerateStage(request);
  EXPECT_EQ(none.outcome, MadeStage::Outcome::TimeUp);
  EXPECT_GT(none.undecided, 0);
  std::atomic<bool> cancel{false};
  request.cancel = &cancel;
  request.timeLimit = std::chrono::minutes(1);
  std::thread player([&cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(GenerateStage(request).outcome, MadeStage::Outcome::Cancelled);
  player.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  request.cancel = nullptr;

  for (int level : {0, kMasterLevel + 1}) {
    request.level = level;
    EXPECT_THROW(GenerateStage(request), std::invalid_argument) << level;
  }
  request.level = 1;
  request.mode = 3;
  EXPECT_THROW(GenerateStage(request), std::invalid_argument);
}

TEST(OneStage, LevelBoundsAreWhereTheBandsChange) {
  for (int level = 1; level <= 4; ++level) {
    EXPECT_EQ(StarLevel(ScoreAboveLevel(level)), level + 1);
    EXPECT_EQ(StarLevel(std::nextafter(ScoreAboveLevel(level), 0.0)), level);
  }
  EXPECT_THROW(ScoreAboveLevel(5), std::invalid_argument);
}

// A level asks for its band of the score and its range of moves, both; 達人 for many moves, kept as
// five stars.
TEST(OneStage, ALevelIsItsBandAndItsMoves) {
  struct Case {
    std::int32_t mode;
    int level;
    Outcome outcome;
    int moves, jumps;
    std::uint64_t positions;
    bool fits;
  };
  const Case cases[] = {
      {1, 2, Outcome::Solved, 2, 2, 100, true},        // score 9
      {1, 2, Outcome::Solved, 1, 4, 100, false},       // score 7, in the band, but one move
      {1, 3, Outcome::Solved, 2, 4, 10'000, true},     // score 12
      {1, 3, Outcome::Solved, 3, 3, 1, false},         // score 10.5: the band of two stars
      {2, 3, Outcome::Solved, 2, 4, 10'000, false},    // no variant stage of three stars has 2
      {1, 5, Outcome::Solved, 5, 20, 100'000, false},  // score 30, but five moves
      {1, 5, Outcome::Solved, 6, 6, 1, true},          // score 21
      {1, 5, Outcome::Solved, 15, 19, 10, true},       // the hardest shipped
      {1, 5, Outcome::Solved, 16, 19, 10, false},      // harder than any shipped
      {2, 5, Outcome::Solved, 7, 12, 100'000, false},  // the variant's five stars start at 8
      {2, 5, Outcome::Solved, 21, 25, 10, true},
      {1, 6, Outcome::Solved, 8, 20, 1'000'000, false},
      {1, 6, Outcome::Solved, 9, 9, 1, true},
      {1, 6, Outcome::Solved, 40, 90, 1, true},  // no most for 達人
      {2, 6, Outcome::Solved, 9, 20, 1'000'000, false},
      {2, 6, Outcome::Solved, 10, 10, 1, true},
      {1, 5, Outcome::BudgetExhausted, 7, 7, 2'000'000, false},
      {1, 1, Outcome::AlreadySolved, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    Result r;
    r.outcome = c.outcome;
    r.moves = c.moves;
    r.jumps = c.jumps;
    r.positions = c.positions;
    EXPECT_EQ(FitsLevel(r, c.mode, c.level), c.fits)
        << c.mode << " " << c.level << " " << c.moves << " " << c.jumps;
  }
  for (int level = 1; level <= kMasterLevel; ++level)
    EXPECT_EQ(StoredLevel(level), std::min(level, 5));
  EXPECT_THROW(MovesOfLevel(1, 0), std::invalid_argument);
  EXPECT_THROW(MovesOfLevel(2, kMasterLevel + 1), std::invalid_argument);
  EXPECT_THROW(MovesOfLevel(3, 1), std::invalid_argument);
}

}  // namespace
}  // namespace rirezur2::solver
