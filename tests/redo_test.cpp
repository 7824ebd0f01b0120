// １手進める against the history, the jump log, the counter and the move texts; the records of a
// solve made by redo; where redo is greyed; and the result texts that tell only what the result
// they show earned.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/form1_commands.h"
#include "commands/form1_input.h"
#include "editor/stage_editor.h"
#include "tests/play_fixture.h"

namespace rirezur2 {
namespace {

using testing::Rows;

// A over B to C and on over D to E is a chain; F over G to H a move of another piece. The piece on
// I, in a corner with nothing around it, never turns: no line here solves the stage.
const Rows kLines = {"321210", "321000", "000000", "000000", "000000", "000002"};
// A over B to C, then on over D to E, solves it: one move of two jumps.
const Rows kChainSolves = {"321210", "000000", "000000", "000000", "000000", "000000"};

class Redo : public testing::PlayFixture {
 protected:
  Redo() : editor(game), commands(game, editor), input(game, editor, commands) {}

  // A step of a sequence: "A-C" a jump by its clicks, "A" a click (a selection), "undo", "redo",
  // "restart" or "show" (the stage shown afresh, as any change of stage shows it).
  void Do(const std::string& step) {
    if (step == "undo") {
      game.Label18Click();
    } else if (step == "redo") {
      commands.MenuRedo();
    } else if (step == "restart") {
      game.Label19Click();
    } else if (step == "show") {
      game.ShowStage();
    } else if (step.size() == 3 && step[1] == '-') {
      Jump(Named(step.substr(0, 1)), Named(step.substr(2, 1)));
    } else {
      Click(Named(step));
    }
  }
  std::string Text(const ::rirezur2::Jump& jump) const {
    return game.form.Label2[jump.from].caption + "-" + game.form.Label2[jump.to].caption;
  }
  std::vector<std::string> Texts(const std::vector<::rirezur2::Jump>& jumps) const {
    std::vector<std::string> texts;
    for (const ::rirezur2::Jump& jump : jumps) texts.push_back(Text(jump));
    return texts;
  }
  std::vector<std::string> Logged() const {
    return Texts(LoggedJumps(game.play, game.play.JumpCount - game.play.PieceSelected));
  }

  StageEditor editor;
  Form1Commands commands;
  Form1Input input;
};

TEST_F(Redo, RemakesWhatUndoTookBackAsTheClicksMadeIt) {
  struct Case {
    const char* rule;
    std::vector<std::string> steps;
    std::vector<std::string> log;    // the jumps made
    std::vector<std::string> redo;   // the redo line, the next first
    std::vector<std::string> moves;  // the move texts of the jumps made
    const char* counter;             // Label20
  };
  const Case cases[] = {
      {"undo puts the jump on the line, redo makes it again",
       {"A-C", "undo"},
       {},
       {"A-C"},
       {},
       "0"},
      {"", {"A-C", "undo", "redo"}, {"A-C"}, {}, {"A-C"}, "1"},
      {"a chain comes back jump by jump, one move",
       {"A-C", "C-E", "undo", "undo", "redo", "redo"},
       {"A-C", "C-E"},
       {},
       {"A-CE"},
       "2"},
      {"a redo of part of the line leaves the rest",
       {"A-C", "C-E", "F-H", "undo", "undo", "redo"},
       {"A-C", "C-E"},
       {"F-H"},
       {"A-CE"},
       "2"},
      {"a new jump drops what was left to redo",
       {"A-C", "C-E", "undo", "F-H"},
       {"A-C", "F-H"},
       {},
       {"A-C", "F-H"},
       "2"},
      {"the new jump may be the one on the line: it is dropped all the same",
       {"A-C", "C-E", "F-H", "undo", "undo", "C-E"},
       {"A-C", "C-E"},
       {},
       {"A-CE"},
       "2"},
      {"restart makes the whole line played so far redoable",
       {"A-C", "C-E", "F-H", "undo", "restart"},
       {},
       {"A-C", "C-E", "F-H"},
       {},
       ""},
      {"and the redos step through it",
       {"A-C", "C-E", "F-H", "undo", "restart", "redo", "redo", "redo"},
       {"A-C", "C-E", "F-H"},
       {},
       {"A-CE", "F-H"},
       "3"},
      {"restart with nothing played keeps the line",
       {"A-C", "undo", "restart"},
       {},
       {"A-C"},
       {},
       ""},
      {"a selection is dropped before the redo",
       {"A-C", "undo", "F", "redo"},
       {"A-C"},
       {},
       {"A-C"},
       "1"},
      {"undo of a selection puts nothing on the line", {"A", "undo"}, {}, {}, {}, "0"},
      {"nothing to redo: nothing happens", {"redo"}, {}, {}, {}, ""},
      {"a stage shown afresh drops the line", {"A-C", "undo", "show"}, {}, {}, {}, ""},
      {"undo after redo puts the jump back on the line",
       {"A-C", "C-E", "undo", "undo", "redo", "undo"},
       {},
       {"A-C", "C-E"},
       {},
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Show(kLines);
    for (const std::string& step : c.steps) Do(step);
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(game.play.PieceSelected, 0);
    EXPECT_EQ(game.play.JumpCount, static_cast<int>(c.log.size()));
    EXPECT_EQ(Logged(), c.log);
    EXPECT_EQ(Texts(game.play.RedoLine), c.redo);
    EXPECT_EQ(
        MoveTexts(NameSquaresOfStage(game.data, 1), LoggedJumps(game.play, game.play.JumpCount)),
        c.moves);
    EXPECT_EQ(game.form.Label20.caption, c.counter);
    EXPECT_EQ(game.form.Menu.Redo.enabled, !c.redo.empty());
    // The history holds the board after each jump made, as the clicks left it: the same as a play
    // of the jumps alone.
    const auto history = game.play.BoardHistory;
    const std::int32_t made = game.play.JumpCount;
    Show(kLines);
    for (const std::string& jump : c.log) Do(jump);
    for (int j = 0; j <= made; ++j) {
      for (int k = 0; k < kCellCount; ++k)
        EXPECT_EQ(history(j, ColumnOf(k), RowOf(k)),
                  game.play.BoardHistory(j, ColumnOf(k), RowOf(k)))
            << "board " << j << " square " << k;
    }
  }
}

// A solve reached by redo is a solve as any: its records are compared and written as a solve by
// clicks would write them, byte for byte, and the result texts show what it earned.
TEST_F(Redo, ASolveByRedoIsRecordedAsTheClicksWouldRecordIt) {
  Show(kChainSolves);
  Do("A-C");
  Do("C-E");
  ASSERT_EQ(game.play.Solved, 1);
  const std::array<std::string, 6> clicked = files.ReadAll();
  EXPECT_EQ(files.Read("BEST1.txt"), "1\r\n1,2\r\n");
  EXPECT_EQ(files.Read("MYDATA1.txt"), "1\r\n1,2,1\r\n\"A-CE\"\r\n");

  // Taken back: the result texts go, the clear mark stays. Made again: a tie, shown, not written.
  Do("undo");
  for (const LabelState* label : {&game.form.Label21, &game.form.Label22, &game.form.Label23})
    EXPECT_EQ(label->caption, "");
  EXPECT_TRUE(game.form.Image2.visible);
  Do("redo");
  EXPECT_EQ(game.form.Label21.caption, "クリア　おめでとう！");
  EXPECT_EQ(game.form.Label22.caption, "Best solution!");
  EXPECT_EQ(game.form.Label23.caption, "");
  EXPECT_EQ(files.ReadAll(), clicked);

  // On records that it beats (as a hand-edited file may hold), the solve by redo writes what the
  // solve by clicks wrote.
  Do("restart");
  Do("redo");
  for (std::int32_t* record : {&game.data.BestMoves(1), &game.data.BestJumps(1),
                               &game.data.MyMoves(1), &game.data.MyJumps(1)})
    *record = kNoRecord;
  game.data.StageCleared(1) = 0;
  game.data.NormalClearedCount = 0;
  WriteEmptySets(files);
  files.Write("MENDATA1.txt", clicked[0]);
  Do("redo");
  EXPECT_EQ(game.form.Label22.caption, "Best solution!");
  EXPECT_EQ(game.form.Label23.caption, "あなたの記録更新！");
  EXPECT_EQ(files.Read("BEST1.txt"), clicked[2]);
  EXPECT_EQ(files.Read("MYDATA1.txt"), clicked[4]);
}

TEST_F(Redo, IsGreyedAndItsCommandDoesNothingInTheEditorAndWithNothingToRedo) {
  Show(kLines);
  EXPECT_FALSE(game.form.Menu.Redo.enabled);
  Do("A-C");
  Do("undo");
  EXPECT_TRUE(game.form.Menu.Redo.enabled);
  commands.MenuEditor();
  EXPECT_FALSE(game.form.Menu.Redo.enabled);
  EXPECT_FALSE(game.form.Menu.ReplayMine.enabled);
  EXPECT_FALSE(game.form.Menu.ReplayBest.enabled);
  const Form1State window = game.form;
  commands.MenuRedo();
  game.RedoJump();
  EXPECT_EQ(game.form, window);
  editor.Command2Click();
  EXPECT_TRUE(game.form.Menu.ReplayBest.enabled);
  EXPECT_FALSE(game.form.Menu.Redo.enabled);  // the stage shown afresh has nothing to redo
}

// The result texts tell the truth: shown only when this result earns them, gone when the jump
// that solved is taken back. Normal stage 4 of the shipped set: best 2 moves 2 jumps.
class ResultTexts : public ::testing::Test {
 protected:
  ResultTexts() : game(host, files) {
    files.WriteShipped();
    game.Form1Load();
    game.play.CurrentStage = 4;
    game.ShowStage();
  }
  int Named(char name) const {
    for (int k = 0; k < kCellCount; ++k) {
      if (game.form.Label2[k].visible && game.form.Label2[k].caption == std::string(1, name))
        return k;
    }
    ADD_FAILURE() << name;
    return 0;
  }
  void Clicks(const std::string& names) {
    for (char name : names) game.Image1Click(Named(name));
  }
  void Undo(int times) {
    for (int i = 0; i < times; ++i) game.Label18Click();
  }
  std::vector<std::string> Texts() const {
    return {game.form.Label21.caption, game.form.Label22.caption, game.form.Label23.caption};
  }

  testing::MemoryFiles files;
  testing::RecordingHost host;
  Game game;
};

const std::string kCleared = "クリア　おめでとう！";
const std::string kBest = "Best solution!";
const std::string kMine = "あなたの記録更新！";

TEST_F(ResultTexts, ShowWhatThisResultEarnsAndGoWithTheSolvingJump) {
  ASSERT_EQ(game.data.BestMoves(4), 2);
  ASSERT_EQ(game.data.BestJumps(4), 2);
  // The repro: the best solve, taken back, then a worse one.
  Clicks("BEFA");
  EXPECT_EQ(Texts(), (std::vector<std::string>{kCleared, kBest, kMine}));
  Undo(1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"", "", ""}));
  EXPECT_TRUE(game.form.Image2.visible);
  Undo(1);
  Clicks("BEEBBEFA");
  EXPECT_EQ(game.play.JumpCount, 4);
  EXPECT_EQ(Texts(), (std::vector<std::string>{kCleared, "", ""}));

  struct Case {
    const char* name;
    const char* clicks;  // from the stage's start, after its best solve above
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"a tie with the best and the player's record", "BEFA", {kCleared, kBest, ""}},
      {"a worse result", "BEEBBEFA", {kCleared, "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // After the best solve, each shown over the texts that solve left.
    game.ShowStage();
    Clicks("BEFA");
    Undo(1);
    Clicks("FA");
    EXPECT_EQ(Texts(), (std::vector<std::string>{kCleared, kBest, ""}));
    Undo(2);
    Undo(game.play.JumpCount);
    Clicks(c.clicks);
    EXPECT_EQ(Texts(), c.texts);
  }
  // A jump after the solve leaves the texts of that solve, as the game always did; taking back
  // that jump leaves them too, and only the solving jump's undo empties them.
  game.ShowStage();
  Clicks("BEFA");
  Clicks("AF");
  EXPECT_EQ(Texts(), (std::vector<std::string>{kCleared, kBest, ""}));
  Undo(1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{kCleared, kBest, ""}));
  Undo(1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"", "", ""}));
  // Solved again by going on from there, without an undo: the worse result shows no text of the
  // solve before it.
  Clicks("FAAFFA");
  EXPECT_EQ(game.play.Solved, 1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{kCleared, "", ""}));
}

}  // namespace
}  // namespace rirezur2
