// What the window keeps between runs: the two options of the オプション menu, and with
// 前回の続きから始める on, the position in play, shown at the next start instead of the first stage
// and kept at the quit; with it off, the start is the game's own.

#include <gtest/gtest.h>

#include <QAction>

#include <memory>
#include <vector>

#include "solver/solver.h"
#include "solver/stage_codes.h"
#include "tests/real_window.h"

namespace rirezur2 {
namespace {

// Normal stage 87 of the shipped set, two jumps into its best line and one more taken back.
ResumePosition KeptOnStage87() {
  testing::MemoryFiles files;
  files.WriteShipped();
  const auto data = std::make_unique<KeptData>();
  EXPECT_FALSE(files.LoadData(*data));
  ResumePosition position;
  position.slot = 87;
  const solver::StageCodes codes = solver::CodesOfSlot(*data, 87);
  std::copy(codes.begin(), codes.end(), position.stage.begin());
  const solver::Result best = solver::Solve(solver::StageFromCodes(codes, kNormalMode));
  position.jumps = {best.solution[0], best.solution[1]};
  position.redo = {best.solution[2]};
  return position;
}

std::unique_ptr<testing::MemoryBetweenRuns> Kept(bool resume, bool landings,
                                                 std::optional<ResumePosition> position) {
  auto kept = std::make_unique<testing::MemoryBetweenRuns>();
  kept->options = PlayOptions{resume, landings};
  kept->position = std::move(position);
  return kept;
}

class ResumedWindow : public testing::RealWindow {
 protected:
  ResumedWindow() : RealWindow(Kept(true, true, KeptOnStage87())) {}
  QAction* Item(const char* name) const {
    return window->findChild<QAction*>(QString::fromUtf8(name));
  }
};

TEST_F(ResumedWindow, StartsOnThePositionKeptAndKeepsTheOneItQuitsOn) {
  const ResumePosition position = *kept->position;
  EXPECT_EQ(Text("Label1"), " 87");
  EXPECT_EQ(Text("Label20"), "2");
  EXPECT_EQ(game.play.JumpCount, 2);
  EXPECT_EQ(game.play.RedoLine, position.redo);
  EXPECT_TRUE(Item("メニュー前回の続き")->isChecked());
  EXPECT_TRUE(Item("メニュー行き先")->isChecked());
  EXPECT_TRUE(Item("メニュー進める")->isEnabled());
  for (int k = 0; k < kCellCount; ++k) {
    const std::int32_t code = game.play.Board(ColumnOf(k), RowOf(k));
    EXPECT_EQ(Widget(Square(k))->isVisible(), code != CellNone) << k;
  }
  // Played on and quit during a replay: what is kept is the position under the replay.
  Trigger("メニュー進める");
  Trigger("メニュー最善の解答");
  ASSERT_TRUE(commands.Replaying());
  const std::optional<ResumePosition> expected = [this] {
    commands.EndReplay();
    const std::optional<ResumePosition> p = game.PositionToResume();
    commands.MenuReplayBest();
    return p;
  }();
  ASSERT_TRUE(commands.Replaying());
  Trigger("メニュー終了");
  wired->KeepPosition();
  EXPECT_EQ(kept->position, expected);
  ASSERT_TRUE(kept->position.has_value());
  EXPECT_EQ(kept->position->jumps.size(), 3u);
  EXPECT_TRUE(kept->position->redo.empty());
}

TEST_F(ResumedWindow, NoPositionIsKeptFromTheEditorNorOnceTheOptionIsOff) {
  Trigger("メニューエディタ");
  wired->KeepPosition();
  EXPECT_FALSE(kept->position.has_value());
  Click("Command2");

  // Turned off: the options are saved at once and the position kept goes with it.
  kept->position = game.PositionToResume();
  Trigger("メニュー前回の続き");
  EXPECT_FALSE(Item("メニュー前回の続き")->isChecked());
  EXPECT_FALSE(kept->options.resume);
  EXPECT_TRUE(kept->options.landings);
  EXPECT_FALSE(kept->position.has_value());
  const int keptBefore = kept->positionsKept;
  wired->KeepPosition();
  EXPECT_EQ(kept->positionsKept, keptBefore);
  Trigger("メニュー行き先");
  EXPECT_FALSE(kept->options.landings);
  EXPECT_GE(kept->optionsSaved, 2);
}

// While the option is off, the start is the game's own: normal stage 1, and the kept position is
// not even read.
class OptionsOffWindow : public testing::RealWindow {
 protected:
  OptionsOffWindow() : RealWindow(Kept(false, false, KeptOnStage87())) {}
};

TEST_F(OptionsOffWindow, StartsAsTheGameAlwaysStarts) {
  EXPECT_EQ(Text("Label1"), " 1");
  EXPECT_EQ(Text("Label20"), "");
  EXPECT_EQ(kept->positionsRead, 0);
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("メニュー前回の続き"))->isChecked());
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("メニュー行き先"))->isChecked());
  EXPECT_FALSE(Widget("ReplayPanel")->isVisible());
}

// A kept position on a stage that has changed since is passed over in silence.
class StaleWindow : public testing::RealWindow {
 protected:
  StaleWindow()
      : RealWindow(Kept(true, false, [] {
          ResumePosition position = KeptOnStage87();
          position.stage[0] = position.stage[0] == CellNone ? CellEmpty : CellNone;
          return position;
        }())) {}
};

TEST_F(StaleWindow, StartsAsTheGameAlwaysStartsWithoutAWord) {
  EXPECT_EQ(kept->positionsRead, 1);
  EXPECT_EQ(Text("Label1"), " 1");
  EXPECT_EQ(game.play.JumpCount, 0);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace rirezur2
