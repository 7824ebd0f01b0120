// 自分の解答を再生 and 最善の解答を再生 on the shipped sets of both modes: the steps, the keys, the
// end that puts back the position byte for byte, nothing written or counted, and the message of a
// recorded solution that cannot be played.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/form1_commands.h"
#include "commands/form1_input.h"
#include "commands/replay.h"
#include "editor/stage_editor.h"
#include "tests/memory_files.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using testing::HostEvent;

class Replays : public ::testing::Test {
 protected:
  Replays()
      : game(host, files), editor(game), commands(game, editor), input(game, editor, commands) {
    files.WriteShipped();
    host.window = &game.form;
    game.Form1Load();
  }

  void ShowSlot(std::int32_t slot) { testing::ShowSlot(game, slot); }
  std::vector<Jump> BestLine() const { return testing::BestLineOfShown(game); }
  void Play(const std::vector<Jump>& line) {
    for (const Jump& jump : line) {
      game.Image1Click(jump.from);
      game.Image1Click(jump.to);
    }
  }
  // The board as the window shows it, square by square.
  std::vector<int> Pictures() const {
    std::vector<int> pictures;
    for (const PictureState& square : game.form.Image1)
      pictures.push_back(square.visible ? square.picture : 0);
    return pictures;
  }
  std::vector<int> PicturesOf(const std::vector<Jump>& line, std::size_t jumps) {
    testing::MemoryFiles scratchFiles = files;
    testing::RecordingHost scratchHost;
    auto scratch = std::make_unique<Game>(scratchHost, scratchFiles);
    scratch->Form1Load();
    scratch->play.PlayMode = game.play.PlayMode;
    scratch->play.CurrentStage = game.play.CurrentStage;
    scratch->ShowStage();
    for (std::size_t j = 0; j < jumps; ++j) scratch->PlayLineJump(line[j]);
    std::vector<int> pictures;
    for (const PictureState& square : scratch->form.Image1)
      pictures.push_back(square.visible ? square.picture : 0);
    return pictures;
  }
  // A position with a bit of everything: jumps made, a jump taken back to redo, a piece selected.
  void PlayAWhile(const std::vector<Jump>& line) {
    Play({line[0], line[1]});
    game.Label18Click();
    game.Image1Click(line[1].from);
    ASSERT_EQ(game.play.PieceSelected, 1);
    ASSERT_EQ(game.play.RedoLine.size(), 1u);
  }

  testing::MemoryFiles files;
  testing::RecordingHost host;
  Game game;
  StageEditor editor;
  Form1Commands commands;
  Form1Input input;
};

// Both kinds on shipped stages of both modes: the stage from its start, one jump a step with → or
// Space and back with ←, the panel's count; nothing recorded, written or counted on the way, even
// over the solving jump; Escape puts the position back byte for byte.
TEST_F(Replays, StepThroughAShippedSolutionAndEscapePutsThePositionBack) {
  for (const std::int32_t slot : {41, 224}) {
    for (const ReplayKind kind : {ReplayKind::Best, ReplayKind::Mine}) {
      SCOPED_TRACE(std::to_string(slot) + (kind == ReplayKind::Mine ? " mine" : " best"));
      ShowSlot(slot);
      const std::vector<Jump> line = BestLine();
      ASSERT_GE(line.size(), 3u);
      if (kind == ReplayKind::Mine) {
        Play(line);
        ASSERT_EQ(game.play.Solved, 1);
        ASSERT_TRUE(game.form.Menu.ReplayMine.enabled);
        game.ShowStage();
      }
      PlayAWhile(line);
      const PlayState play = game.play;
      Form1State window = game.form;
      const KeptData kept = game.data;
      const auto disk = files.ReadAll();
      host.Clear();

      kind == ReplayKind::Mine ? commands.MenuReplayMine() : commands.MenuReplayBest();
      ASSERT_TRUE(commands.Replaying());
      EXPECT_TRUE(host.Messages().empty());
      const ReplayPanelState& panel = game.form.ReplayPanel;
      EXPECT_TRUE(panel.visible);
      EXPECT_EQ(panel.title, kind == ReplayKind::Mine ? "自分の解答" : "最善の解答");
      const std::string total = " / " + std::to_string(line.size()) + " ジャンプ";
      EXPECT_EQ(panel.caption, "0" + total);
      EXPECT_EQ(Pictures(), PicturesOf(line, 0));
      EXPECT_EQ(game.form.Label20.caption, "");
      EXPECT_FALSE(game.form.Menu.Redo.enabled);
      for (std::size_t j = 1; j <= line.size(); ++j) {
        input.Key(j % 2 == 0 ? Form1Key::Right : Form1Key::Press);
        EXPECT_EQ(panel.caption, std::to_string(j) + total);
        EXPECT_EQ(Pictures(), PicturesOf(line, j)) << j;
        EXPECT_EQ(game.form.Label20.caption, std::to_string(j));
      }
      input.Key(Form1Key::Right);  // at the end it stays
      EXPECT_EQ(panel.caption, std::to_string(line.size()) + total);
      EXPECT_FALSE(panel.canNext);
      for (const LabelState* texts : {&game.form.Label21, &game.form.Label22, &game.form.Label23})
        EXPECT_EQ(texts->caption, "");
      input.Key(Form1Key::Left);
      EXPECT_EQ(Pictures(), PicturesOf(line, line.size() - 1));
      input.Key(Form1Key::Up);  // Up and Down are no steps
      input.Key(Form1Key::Down);
      EXPECT_EQ(panel.caption, std::to_string(line.size() - 1) + total);

      input.Key(Form1Key::Escape);
      EXPECT_FALSE(commands.Replaying());
      EXPECT_TRUE(game.play == play);
      window.HintMarks.clear();
      EXPECT_EQ(game.form, window);
      EXPECT_TRUE(game.data.BestMoves == kept.BestMoves && game.data.MyMoves == kept.MyMoves &&
                  game.data.StageCleared == kept.StageCleared &&
                  game.data.MySolution == kept.MySolution &&
                  game.data.NormalClearedCount == kept.NormalClearedCount &&
                  game.data.VariantClearedCount == kept.VariantClearedCount);
      EXPECT_EQ(files.ReadAll(), disk);
      EXPECT_EQ(host.Count(HostEvent::Beep), 0);
    }
  }
}

// Any command ends the replay and puts the position back, and then does what it does there; a
// click on the board only ends it, as the square clicked was the replay's.
TEST_F(Replays, AnyCommandEndsItFirstAndABoardClickOnlyEndsIt) {
  ShowSlot(41);
  const std::vector<Jump> line = BestLine();
  PlayAWhile(line);
  const PlayState play = game.play;

  commands.MenuReplayBest();
  input.Key(Form1Key::Right);
  input.ClickSquare(line[1].to);
  EXPECT_FALSE(commands.Replaying());
  EXPECT_TRUE(game.play == play);

  commands.MenuReplayBest();
  input.Key(Form1Key::Undo);  // ends it, then takes back the selection of the position put back
  EXPECT_FALSE(commands.Replaying());
  EXPECT_EQ(game.play.JumpCount, play.JumpCount - 1);
  EXPECT_EQ(game.play.PieceSelected, 0);

  commands.MenuReplayBest();
  input.Key(Form1Key::Next);
  EXPECT_FALSE(commands.Replaying());
  EXPECT_EQ(game.play.CurrentStage, 42);
  EXPECT_FALSE(game.form.ReplayPanel.visible);

  // A second replay asked for during one starts from the position put back.
  commands.MenuReplayBest();
  input.Key(Form1Key::Right);
  commands.MenuReplayBest();
  EXPECT_TRUE(commands.Replaying());
  EXPECT_EQ(game.form.ReplayPanel.caption.substr(0, 4), "0 / ");
  commands.EndReplay();
  EXPECT_EQ(game.play.CurrentStage, 42);
  EXPECT_EQ(game.play.JumpCount, 0);
}

TEST_F(Replays, MineIsGreyedWithoutARecordedSolutionAndBothInTheEditor) {
  ShowSlot(41);
  EXPECT_FALSE(game.form.Menu.ReplayMine.enabled);
  EXPECT_TRUE(game.form.Menu.ReplayBest.enabled);
  commands.MenuReplayMine();
  EXPECT_FALSE(commands.Replaying());
  commands.MenuEditor();
  EXPECT_FALSE(game.form.Menu.ReplayBest.enabled);
  commands.MenuReplayBest();
  EXPECT_FALSE(commands.Replaying());
  EXPECT_TRUE(host.Waits().empty());
}

// The best line is found with the hint's wait: キャンセル shows nothing, a stage without a
// solution says so as 調べる does, and along the last hint's best play no search is made.
TEST_F(Replays, TheBestLineIsSearchedWithTheHintsWaitOrTakenFromTheLastHint) {
  ShowSlot(41);
  host.cancelWaits = true;
  commands.MenuReplayBest();
  EXPECT_EQ(host.Waits(), std::vector<WaitFor>{WaitFor::BestSolution});
  EXPECT_FALSE(commands.Replaying());
  EXPECT_TRUE(host.Messages().empty());
  host.cancelWaits = false;

  host.Clear();
  commands.MenuHint();
  ASSERT_EQ(host.Waits().size(), 1u);
  commands.MenuReplayBest();
  EXPECT_EQ(host.Waits().size(), 1u);
  EXPECT_TRUE(commands.Replaying());
  commands.EndReplay();

  // A stage whose one belly-up piece has nothing to jump over.
  const int slot = 41;
  for (int k = 0; k < kCellCount; ++k)
    game.data.StageCells(slot, ColumnOf(k), RowOf(k)) = k == 0   ? CellBellyUp
                                                        : k == 1 ? CellEmpty
                                                                 : CellNone;
  game.ShowStage();
  host.Clear();
  commands.MenuReplayBest();
  EXPECT_FALSE(commands.Replaying());
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"この面は解けません"});
}

// A recorded solution that cannot be played on its stage (a hand-edited file) says so once,
// naming its first move that fails, and changes nothing.
TEST_F(Replays, ABrokenRecordedSolutionNamesItsFirstMoveThatFailsAndChangesNothing) {
  ShowSlot(41);
  const std::vector<Jump> line = BestLine();
  Play(line);
  const std::vector<std::string> recorded = [this] {
    std::vector<std::string> texts;
    for (int i = 1; i <= game.data.MyMoves(41); ++i)
      texts.push_back(game.data.MySolution(41, i).str());
    return texts;
  }();
  ASSERT_GE(recorded.size(), 2u);
  const std::string first = recorded[0];
  struct Case {
    const char* name;
    std::vector<std::string> moves;
    int failing;  // the move named, 1..
  };
  const std::string longMove = "A-" + std::string(60, 'B');
  const Case cases[] = {
      {"a letter that names no square", {first, "Z-z"}, 2},
      {"no move at all", {"", first}, 1},
      {"no dash", {"ABC"}, 1},
      {"a jump the rules do not allow", {first, first}, 2},
      {"a text longer than the message shows", {longMove}, 1},
      {"more than 99 jumps", std::vector<std::string>(100, first.substr(0, 3) + first.substr(0, 1)),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.ShowStage();
    game.data.MyMoves(41) = static_cast<std::int32_t>(c.moves.size());
    for (std::size_t i = 0; i < c.moves.size(); ++i)
      game.data.MySolution(41, static_cast<int>(i) + 1) = c.moves[i];
    game.ShowStage();
    Play({line[0]});
    const PlayState play = game.play;
    const Form1State window = game.form;
    const auto disk = files.ReadAll();
    host.Clear();
    commands.MenuReplayMine();
    EXPECT_FALSE(commands.Replaying());
    EXPECT_TRUE(game.play == play);
    EXPECT_EQ(game.form, window);
    EXPECT_EQ(files.ReadAll(), disk);
    ASSERT_EQ(host.Messages().size(), 1u);
    const std::string message = host.Messages()[0];
    EXPECT_EQ(message.rfind("記録された解答を再生できません\r\n\r\n", 0), 0u) << message;
    if (c.failing > 0) {
      const std::string move = c.moves[static_cast<std::size_t>(c.failing - 1)];
      const std::string shown = move.size() > 40 ? move.substr(0, 40) + "…" : move;
      EXPECT_EQ(message, UnplayableSolutionText(c.failing, move));
      EXPECT_NE(message.find(std::to_string(c.failing) + " 手目の「" + shown + "」"),
                std::string::npos)
          << message;
    } else {
      // The move that would make the 100th jump.
      EXPECT_NE(message.find("50 手目"), std::string::npos) << message;
    }
  }
}

TEST(MoveTexts, ReadBackIntoTheJumpsTheyWereWrittenFrom) {
  const SquareNames names = NameSquares([](int k) { return k % 7 != 3; });
  const std::vector<Jump> jumps = {{0, 2}, {2, 4}, {4, 16}, {30, 18}, {18, 30}};
  std::vector<Jump> read;
  for (const std::string& text : MoveTexts(names, jumps)) {
    const std::vector<Jump> move = JumpsOfMoveText(names, text);
    read.insert(read.end(), move.begin(), move.end());
  }
  EXPECT_EQ(read, jumps);
  for (const char* bad : {"", "A", "A-", "-AB", "AB", "A-?", "日本-語", "A-C\xff"})
    EXPECT_TRUE(JumpsOfMoveText(names, bad).empty()) << bad;
}

}  // namespace
}  // namespace rirezur2
