#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "solver/generator.h"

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
