// The shipped stage sets: exact in the game's formats, every best record the proven optimum and
// played so in the game itself, the first stages teaching the rules, the levels rising, and the
// sets made again from the generator's seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

#include "core/game.h"
#include "solver/generator.h"
#include "solver/solver.h"
#include "solver/stage_codes.h"
#include "storage/data_files.h"
#include "tests/memory_files.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using solver::Outcome;
using solver::StageCodes;
using testing::DataFolder;
using testing::RecordingHost;

struct ShippedSet {
  std::int32_t mode;
  int count;
};

std::string Name(const ShippedSet& s) {
  return s.mode == kNormalMode ? "Normal" : "Variant";
}

std::unique_ptr<KeptData> LoadShipped() {
  DataFolder folder;
  folder.WriteShipped();
  auto data = std::make_unique<KeptData>();
  const auto fault = LoadData(*data, folder.Path());
  EXPECT_FALSE(fault) << (fault ? fault->Message() : "");
  return data;
}

std::vector<StageCodes> StagesOf(const KeptData& data, const ShippedSet& s) {
  std::vector<StageCodes> stages;
  for (int n = 0; n < s.count; ++n) {
    StageCodes codes{};
    for (int k = 0; k < kCellCount; ++k)
      codes[k] = data.StageCells(FirstSlot(s.mode) + n, ColumnOf(k), RowOf(k));
    stages.push_back(codes);
  }
  return stages;
}

class ShippedSets : public ::testing::TestWithParam<ShippedSet> {};

TEST_P(ShippedSets, FilesAreExactInTheGameFormats) {
  const ShippedSet s = GetParam();
  DataFolder folder;
  folder.WriteShipped();
  const auto data = LoadShipped();
  EXPECT_EQ(StageCount(*data, s.mode), s.count);
  const std::string mendata = folder.Read(DataFileName(DataFile::StageSetFile, s.mode));
  const std::string best = folder.Read(DataFileName(DataFile::BestFile, s.mode));
  const std::string mydata = folder.Read(DataFileName(DataFile::MyDataFile, s.mode));
  EXPECT_EQ(FormatStageSetFile(*data, s.mode), mendata);
  EXPECT_EQ(FormatBestFile(*data, s.mode), best);
  // Nothing cleared, and every stage without a record of the player's.
  EXPECT_EQ(mydata, "0\r\n" + testing::EmptyMyDataBlocks(s.count));
  for (const std::string* file : {&mendata, &best, &mydata}) {
    ASSERT_GE(file->size(), 2u);
    EXPECT_EQ(file->substr(file->size() - 2), "\r\n");
    EXPECT_EQ(std::count(file->begin(), file->end(), '\n'),
              std::count(file->begin(), file->end(), '\r'));
  }
}

TEST_P(ShippedSets, LevelsRiseThroughTheSetAndUseAllFiveStars) {
  const ShippedSet s = GetParam();
  const auto data = LoadShipped();
  std::set<int> used;
  for (int n = 0; n < s.count; ++n) {
    const int level = data->StageLevel(FirstSlot(s.mode) + n);
    used.insert(level);
    if (n > 0) {
      EXPECT_LE(data->StageLevel(FirstSlot(s.mode) + n - 1), level) << "stage " << n + 1;
    }
  }
  EXPECT_EQ(used, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_P(ShippedSets, StagesDifferUnderTheSymmetriesAndComeInThirtyShapesOrMore) {
  const ShippedSet s = GetParam();
  const auto data = LoadShipped();
  std::set<std::string> stages, shapes;
  int n = 0;
  for (const StageCodes& codes : StagesOf(*data, s)) {
    ++n;
    EXPECT_TRUE(stages.insert(solver::CanonicalKey(codes, s.mode)).second)
        << "stage " << n << " repeats one before it";
    shapes.insert(solver::CanonicalShapeKey(codes, s.mode));
  }
  EXPECT_GE(shapes.size(), 30u);
}

// Every best record is the solver's optimum, and the solver's solution played through the game's
// own clicks is recorded by the game with exactly that result: the stage is playable as promised,
// and "Best solution!" shows. The whole sets take a few seconds; under the sanitizers, which slow
// the search down many times, only the stages proven within a small budget are checked.
TEST_P(ShippedSets, BestRecordsAreTheProvenOptimaAndTheGamePlaysThem) {
  const ShippedSet s = GetParam();
  const auto shipped = LoadShipped();
  const std::vector<StageCodes> stages = StagesOf(*shipped, s);
  solver::Options options;
#ifdef RIREZUR2_SAMPLE_SHIPPED_PROOF
  options.positionBudget = 20'000;
#endif
  const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::vector<solver::Result> results = solver::SolveStages(stages, s.mode, options, threads);

  testing::MemoryFiles files;
  files.WriteShipped();
  RecordingHost host;
  auto game = std::make_unique<Game>(host, files);
  game->Form1Load();
  int checked = 0;
  for (int n = 0; n < s.count; ++n) {
    SCOPED_TRACE(Name(s) + " stage " + std::to_string(n + 1));
    const int slot = FirstSlot(s.mode) + n;
    const solver::Result& r = results[n];
#ifdef RIREZUR2_SAMPLE_SHIPPED_PROOF
    if (r.outcome == Outcome::BudgetExhausted) continue;
#endif
    ASSERT_EQ(r.outcome, Outcome::Solved);
    EXPECT_EQ(r.moves, shipped->BestMoves(slot));
    EXPECT_EQ(r.jumps, shipped->BestJumps(slot));

    const KeptData& data = game->data;
    PlayState& play = game->play;
    play.PlayMode = s.mode;
    play.CurrentStage = slot;
    game->ShowStage();
    host.Clear();
    for (const Jump& jump : r.solution) {
      game->Image1Click(jump.from);
      game->Image1Click(jump.to);
    }
    EXPECT_TRUE(host.Messages().empty()) << host.Messages().front();
    EXPECT_EQ(host.Count(testing::HostEvent::Beep), 0);
    EXPECT_EQ(play.Solved, 1);
    EXPECT_EQ(play.JumpCount, r.jumps);
    EXPECT_EQ(play.MoveCount, r.moves);
    // The first solve of a stage is the player's record: an earlier solved board on the way would
    // have been recorded instead.
    EXPECT_EQ(data.MyMoves(slot), r.moves);
    EXPECT_EQ(data.MyJumps(slot), r.jumps);
    EXPECT_EQ(data.BestMoves(slot), shipped->BestMoves(slot));
    EXPECT_EQ(data.BestJumps(slot), shipped->BestJumps(slot));
    EXPECT_TRUE(game->form.Label22.visible);
    const std::vector<std::string> texts =
        MoveTexts(NameSquaresOfMask(solver::StageFromCodes(stages[n], s.mode).squares), r.solution);
    ASSERT_EQ(static_cast<int>(texts.size()), play.MoveCount);
    for (int i = 1; i <= play.MoveCount; ++i) EXPECT_EQ(play.MoveText(i), texts[i - 1]);
    ++checked;
  }
#ifdef RIREZUR2_SAMPLE_SHIPPED_PROOF
  EXPECT_GE(checked, s.count / 2);
#else
  EXPECT_EQ(checked, s.count);
#endif
}

// The first level of each set is drawn first from the seed's stream, so generating just that level
// must give the shipped stages that open the set, byte for byte in the stage set file. The whole
// sets are made again with the tool (see the README).
TEST_P(ShippedSets, TheFirstLevelIsMadeAgainFromTheSeed) {
  const ShippedSet s = GetParam();
  const auto shipped = LoadShipped();
  solver::SetPlan plan = solver::ShippedPlan(s.mode);
  const int first = plan.stagesOfLevel[0];
  std::fill(plan.stagesOfLevel.begin() + 1, plan.stagesOfLevel.end(), 0);
  solver::GeneratorOptions options;
  options.seed = solver::kShippedSeed;
  options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const auto made = solver::GenerateSet(plan, options);
  ASSERT_EQ(static_cast<int>(made.size()), first);
  const std::vector<StageCodes> stages = StagesOf(*shipped, s);
  for (int n = 0; n < first; ++n) {
    const int slot = FirstSlot(s.mode) + n;
    EXPECT_EQ(made[n].codes, stages[n]) << "stage " << n + 1;
    EXPECT_EQ(made[n].level, shipped->StageLevel(slot)) << "stage " << n + 1;
    EXPECT_EQ(made[n].result.moves, shipped->BestMoves(slot)) << "stage " << n + 1;
    EXPECT_EQ(made[n].result.jumps, shipped->BestJumps(slot)) << "stage " << n + 1;
  }
  EXPECT_EQ(shipped->StageLevel(FirstSlot(s.mode) + first), 2);
}

// The moves of the shipped stages of each level, fewest to most; the proven optima, as the test
// above shows.
std::vector<std::vector<int>> MovesByLevel(const KeptData& model, const ShippedSet& s) {
  std::vector<std::vector<int>> moves(6);
  for (int n = 0; n < s.count; ++n) {
    const int slot = FirstSlot(s.mode) + n;
    moves[static_cast<std::size_t>(model.StageLevel(slot))].push_back(model.BestMoves(slot));
  }
  for (auto& level : moves) std::sort(level.begin(), level.end());
  return moves;
}

// The generator's levels are the ramp of these sets: each level the fewest and the most moves of
// its shipped stages, 達人 at least those of the fifth hardest.
TEST_P(ShippedSets, EachLevelTakesTheMovesOfItsShippedStages) {
  const ShippedSet s = GetParam();
  const auto model = LoadShipped();
  const auto moves = MovesByLevel(*model, s);
  for (int level = 1; level <= 5; ++level) {
    const std::vector<int>& shipped = moves[static_cast<std::size_t>(level)];
    const solver::MovesRange range = solver::MovesOfLevel(s.mode, level);
    EXPECT_EQ(range.fewest, shipped.front()) << level;
    EXPECT_EQ(range.most, shipped.back()) << level;
  }
  const std::vector<int>& top = moves[5];
  const solver::MovesRange master = solver::MovesOfLevel(s.mode, solver::kMasterLevel);
  EXPECT_EQ(master.fewest, top[top.size() - 5]);
  EXPECT_EQ(master.most, solver::kNoMostMoves);
}

// New stages of each level, a few seeds each, against the shipped set: each takes as many moves
// as the shipped stages of its level (達人 as the five hardest), is kept with its stars, and
// carries the optimum a fresh solve proves. A smaller budget than the game's keeps the test short,
// as do the seeds of the two top levels, whose stage comes among the first candidates.
TEST_P(ShippedSets, NewStagesTakeTheMovesOfTheShippedStagesOfTheirLevel) {
  const ShippedSet s = GetParam();
  const auto model = LoadShipped();
  const auto moves = MovesByLevel(*model, s);
  const bool normal = s.mode == kNormalMode;
  const std::vector<std::vector<std::uint64_t>> seeds = {
      {1, 2, 3},
      {1, 2, 3},
      {1, 2, 3},
      {1, 2, 3},
      normal ? std::vector<std::uint64_t>{1, 4, 8} : std::vector<std::uint64_t>{8, 10, 12},
      normal ? std::vector<std::uint64_t>{4, 8, 11} : std::vector<std::uint64_t>{5, 11}};
  solver::StageRequest request;
  request.mode = s.mode;
  request.set = StagesOf(*model, s);
  request.threads = 2;
  request.positionBudget = 100'000;
  std::set<std::string> shipped;
  for (const StageCodes& codes : request.set) shipped.insert(solver::CanonicalKey(codes, s.mode));
  for (int level = 1; level <= solver::kMasterLevel; ++level) {
    const int stars = std::min(level, 5);
    const std::vector<int>& ofLevel = moves[static_cast<std::size_t>(stars)];
    const int fewest =
        level == solver::kMasterLevel ? ofLevel[ofLevel.size() - 5] : ofLevel.front();
    const int most = level == solver::kMasterLevel ? 99 : ofLevel.back();
    for (std::uint64_t seed : seeds[static_cast<std::size_t>(level - 1)]) {
      SCOPED_TRACE(Name(s) + " level " + std::to_string(level) + " seed " + std::to_string(seed));
      request.level = level;
      request.seed = seed;
      const solver::MadeStage made = solver::GenerateStage(request);
      ASSERT_EQ(made.outcome, solver::MadeStage::Outcome::Made);
      EXPECT_EQ(made.stage.level, stars);
      EXPECT_GE(made.stage.result.moves, fewest);
      EXPECT_LE(made.stage.result.moves, most);
      EXPECT_EQ(shipped.count(solver::CanonicalKey(made.stage.codes, s.mode)), 0u);
      const solver::Result proof = solver::Solve(solver::StageFromCodes(made.stage.codes, s.mode));
      ASSERT_EQ(proof.outcome, Outcome::Solved);
      EXPECT_EQ(proof.moves, made.stage.result.moves);
      EXPECT_EQ(proof.jumps, made.stage.result.jumps);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothSets, ShippedSets,
                         ::testing::Values(ShippedSet{kNormalMode, 120},
                                           ShippedSet{kVariantMode, 60}),
                         [](const ::testing::TestParamInfo<ShippedSet>& info) {
                           return Name(info.param);
                         });

// ---- The first stages teach the rules one at a time --------------------------------------------

struct Lesson {
  std::vector<Jump> jumps;
  std::vector<solver::Board> boards;  // before each jump, and after the last
};

Lesson PlayOptimum(const StageCodes& codes, std::int32_t mode) {
  const solver::Stage stage = solver::StageFromCodes(codes, mode);
  const solver::Result r = solver::Solve(stage);
  EXPECT_EQ(r.outcome, Outcome::Solved);
  Lesson lesson{r.solution, {stage.start}};
  for (const Jump& j : r.solution)
    lesson.boards.push_back(solver::ApplyJump(stage, lesson.boards.back(), j));
  return lesson;
}

int PiecesJumped(const Lesson& l, std::size_t j) {
  return std::popcount((l.boards[j].bellyUp ^ l.boards[j + 1].bellyUp) & l.boards[j].pieces &
                       l.boards[j + 1].pieces);
}

std::pair<int, int> Step(const Jump& j) {
  const int dx = ColumnOf(j.to) - ColumnOf(j.from), dy = RowOf(j.to) - RowOf(j.from);
  const int n = std::max(std::abs(dx), std::abs(dy));
  return {dx / n, dy / n};
}

TEST(ShippedLessons, NormalSetOpensWithOneRuleAStage) {
  const auto data = LoadShipped();
  const auto stages = StagesOf(*data, {kNormalMode, 120});
  // 1: a single jump.
  const Lesson single = PlayOptimum(stages[0], kNormalMode);
  EXPECT_EQ(single.jumps.size(), 1u);
  // 2: a chain, two jumps of one piece in one move.
  const Lesson chain = PlayOptimum(stages[1], kNormalMode);
  ASSERT_EQ(chain.jumps.size(), 2u);
  EXPECT_EQ(CountMoves(chain.jumps), 1);
  // 3: one jump over a run of two pieces.
  const Lesson run = PlayOptimum(stages[2], kNormalMode);
  ASSERT_EQ(run.jumps.size(), 1u);
  EXPECT_EQ(PiecesJumped(run, 0), 2);
  // 4: a piece is turned by one jump and turned back by the next.
  const Lesson twice = PlayOptimum(stages[3], kNormalMode);
  ASSERT_EQ(twice.jumps.size(), 2u);
  const std::uint64_t turnedFirst = twice.boards[0].bellyUp ^ twice.boards[1].bellyUp;
  const std::uint64_t turnedThen = twice.boards[1].bellyUp ^ twice.boards[2].bellyUp;
  EXPECT_NE(turnedFirst & turnedThen & twice.boards[0].pieces & twice.boards[1].pieces &
                twice.boards[2].pieces,
            0u);
}

TEST(ShippedLessons, VariantSetOpensWithItsSixDirections) {
  const auto data = LoadShipped();
  const auto stages = StagesOf(*data, {kVariantMode, 60});
  // 1: a jump along the lattice's diagonal.
  const Lesson diagonal = PlayOptimum(stages[0], kVariantMode);
  ASSERT_EQ(diagonal.jumps.size(), 1u);
  const auto step = Step(diagonal.jumps[0]);
  EXPECT_TRUE(step.first != 0 && step.second != 0);
  // 2: a run of two.
  const Lesson run = PlayOptimum(stages[1], kVariantMode);
  ASSERT_EQ(run.jumps.size(), 1u);
  EXPECT_EQ(PiecesJumped(run, 0), 2);
  // 3: one move that jumps in each of the six directions.
  const Lesson round = PlayOptimum(stages[2], kVariantMode);
  EXPECT_EQ(CountMoves(round.jumps), 1);
  std::set<std::pair<int, int>> directions;
  for (const Jump& j : round.jumps) directions.insert(Step(j));
  EXPECT_EQ(directions.size(), 6u);
}

}  // namespace
}  // namespace rirezur2
