// The editor's check of its stage (調べる): its answer on composed boards in both modes, compared
// with the solver's own answer on the same board; that it writes nothing, changes nothing and
// leaves the editor open; the cancel; a search that fails; and 登録 after a check.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "commands/form1_commands.h"
#include "commands/form1_input.h"
#include "commands/hint.h"
#include "commands/stage_check.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "solver/stage_codes.h"
#include "tests/check_words.h"
#include "tests/memory_files.h"
#include "tests/play_fixture.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using testing::HostEvent;
using testing::Rows;

solver::StageCodes CodesOf(const Rows& rows) {
  solver::StageCodes codes{};
  for (int k = 0; k < kCellCount; ++k) codes[k] = rows[RowOf(k) - 1][ColumnOf(k) - 1] - '0';
  return codes;
}

// The solver's own answer on a board, in the words of the check.
std::string SolversAnswer(const Rows& rows, std::int32_t mode) {
  const solver::Stage stage = solver::StageFromCodes(CodesOf(rows), mode);
  return testing::CheckWordsOf(stage, solver::Solve(stage));
}

// Counts the saves, whatever they write.
class CountingFiles : public testing::MemoryFiles {
 public:
  int saves = 0;
  std::optional<FileFault> SaveStageSets(const KeptData& data) override {
    ++saves;
    return MemoryFiles::SaveStageSets(data);
  }
  std::optional<FileFault> SaveBest(const KeptData& data) override {
    ++saves;
    return MemoryFiles::SaveBest(data);
  }
  std::optional<FileFault> SaveMyData(const KeptData& data) override {
    ++saves;
    return MemoryFiles::SaveMyData(data);
  }
};

// A host whose wait cannot start the search, as a thread that will not start fails it.
class BrokenWaitHost : public testing::RecordingHost {
 public:
  bool Wait(WaitFor, const std::function<void(const std::atomic<bool>&)>&) override {
    throw WorkFailed("the thread could not start");
  }
};

// One normal and one variant stage; the editor composes the second stage of a set.
template <class Host>
class CheckFixture : public ::testing::Test {
 protected:
  CheckFixture() : game(host, files), editor(game), commands(game, editor) {
    const std::string stage = "1\r\n3,2,1,0,0,0\r\n" + testing::Repeat("0,0,0,0,0,0\r\n", 5);
    for (const char* set : {"1", "2"}) {
      files.Write(std::string("MENDATA") + set + ".txt", "1\r\n" + stage);
      files.Write(std::string("BEST") + set + ".txt", "1\r\n99,99\r\n");
      files.Write(std::string("MYDATA") + set + ".txt", "0\r\n" + testing::EmptyMyDataBlocks(1));
    }
    host.window = &game.form;
    game.Form1Load();
  }

  // Opens the editor in `mode` and composes `rows` with clicks: one left click for an empty
  // square, two for a belly-up piece, one right click for a shell-up piece.
  void Compose(const Rows& rows, std::int32_t mode) {
    game.play.PlayMode = mode;
    game.play.CurrentStage = FirstSlot(mode);
    game.ShowStage();
    commands.MenuEditor();
    ASSERT_EQ(game.play.EditorActive, 1);
    for (int k = 0; k < kCellCount; ++k) {
      const char code = rows[RowOf(k) - 1][ColumnOf(k) - 1];
      if (code == '3') game.Image1RightClick(k);
      for (char c = '1'; c <= code && code != '3'; ++c) game.Image1Click(k);
    }
    ASSERT_EQ(Composed(), CodesOf(rows));
    host.Clear();
  }
  solver::StageCodes Composed() const {
    return solver::CodesOfSlot(game.data, game.play.CurrentStage);
  }

  // Clicks 調べる and returns its one message; checks that it waited once and changed nothing but
  // the marks of its first move and their squares' letters.
  std::string Check() {
    const auto before = std::make_unique<KeptData>(game.data);
    const std::int32_t stage = game.play.CurrentStage;
    const Form1State window = game.form;
    const auto filesBefore = files.ReadAll();
    const int saves = files.saves;
    host.Clear();
    commands.Command3Click();
    EXPECT_EQ(files.saves, saves);
    EXPECT_EQ(files.ReadAll(), filesBefore);
    Form1State unmarked = game.form;
    for (int k : unmarked.HintMarks)
      unmarked.Label2[static_cast<std::size_t>(k)] = window.Label2[static_cast<std::size_t>(k)];
    unmarked.HintMarks = window.HintMarks;
    EXPECT_EQ(unmarked, window);
    EXPECT_EQ(game.play.EditorActive, 1);
    EXPECT_EQ(game.play.CurrentStage, stage);
    EXPECT_TRUE(game.data.StageCells == before->StageCells);
    EXPECT_EQ(game.data.StageLevel(stage), before->StageLevel(stage));
    EXPECT_EQ(game.data.NormalStageCount, before->NormalStageCount);
    EXPECT_EQ(game.data.VariantStageCount, before->VariantStageCount);
    EXPECT_EQ(host.Count(HostEvent::Beep), 0);
    const std::vector<std::string> messages = host.Messages();
    if (messages.size() != 1) {
      ADD_FAILURE() << messages.size() << " messages";
      return {};
    }
    EXPECT_EQ(host.events.back().title, kProgramTitle);
    return messages.front();
  }

  CountingFiles files;
  Host host;
  Game game;
  StageEditor editor;
  Form1Commands commands;
};

using StageCheck = CheckFixture<testing::RecordingHost>;

const Rows kEmptyBoard = {"000000", "000000", "000000", "000000", "000000", "000000"};
// A chain of two jumps by a shell-up piece.
const Rows kChain = {"321210", "000000", "000000", "000000", "000000", "000000"};
// The jump runs along a diagonal that the lattice lacks.
const Rows kDiagonal = {"003000", "020000", "100000", "000000", "000000", "000000"};
// Pieces of both kinds in both grids, with holes among the squares (the names skip them).
const Rows kMixed = {"011100", "032310", "002200", "013100", "000000", "000000"};
const Rows kLonePiece = {"210000", "000000", "000000", "000000", "000000", "000000"};
const Rows kShellUpOnly = {"331000", "000000", "000000", "000000", "000000", "000000"};
// Crowded enough that no lower bound settles it within a few boards.
const Rows kCrowded = {"123321", "232323", "323232", "232323", "323232", "123321"};

TEST_F(StageCheck, AnswersAsTheSolverDoesInTheModeInForce) {
  struct Case {
    const char* name;
    Rows rows;
    std::int32_t mode;
    solver::Outcome outcome;  // what the solver says, so that every message is met
  };
  const Case cases[] = {
      {"a chain", kChain, kNormalMode, solver::Outcome::Solved},
      {"a chain, variant", kChain, kVariantMode, solver::Outcome::Solved},
      {"a diagonal", kDiagonal, kNormalMode, solver::Outcome::Solved},
      {"the same, variant", kDiagonal, kVariantMode, solver::Outcome::Unsolvable},
      {"mixed pieces", kMixed, kNormalMode, solver::Outcome::Solved},
      {"mixed pieces, variant", kMixed, kVariantMode, solver::Outcome::Solved},
      {"a lone belly-up piece", kLonePiece, kNormalMode, solver::Outcome::Unsolvable},
      {"the same, variant", kLonePiece, kVariantMode, solver::Outcome::Unsolvable},
      {"no square", kEmptyBoard, kNormalMode, solver::Outcome::AlreadySolved},
      {"shell-up pieces only, variant", kShellUpOnly, kVariantMode, solver::Outcome::AlreadySolved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(solver::Solve(solver::StageFromCodes(CodesOf(c.rows), c.mode)).outcome, c.outcome);
    Compose(c.rows, c.mode);
    EXPECT_EQ(Check(), SolversAnswer(c.rows, c.mode));
    EXPECT_TRUE(game.form.Command3.visible);
    editor.Command2Click();
  }
  // Pinned for one board, the words as the player reads them.
  Compose(kChain, kNormalMode);
  EXPECT_EQ(Check(), "この面は 1 手 2 ジャンプで解けます\r\n\r\n最初の一手：A-CE");
}

TEST_F(StageCheck, SaysSoWhenTheSearchEndsUndecided) {
  commands.SetSearchPositionBudget(10);
  for (const std::int32_t mode : kModes) {
    SCOPED_TRACE(mode);
    solver::Options options;
    options.positionBudget = 10;
    ASSERT_EQ(solver::Solve(solver::StageFromCodes(CodesOf(kCrowded), mode), options).outcome,
              solver::Outcome::BudgetExhausted);
    Compose(kCrowded, mode);
    EXPECT_EQ(Check(), "この面は調べきれませんでした");
    editor.Command2Click();
  }
}

// No composed board from its start is known that needs more than 99 jumps: the message is checked
// on the solver's answer for a position the limit cuts short.
TEST_F(StageCheck, SaysWhenNoSolutionFitsInNinetyNineJumps) {
  for (const std::int32_t mode : kModes) {
    SCOPED_TRACE(mode);
    Compose(kChain, mode);
    SearchQuestion question = AskCheck(game);
    question.position.jumpsMade = 98;
    const solver::Result result = SolveQuestion(question, kSearchPositionBudget, nullptr);
    ASSERT_EQ(result.outcome, solver::Outcome::BeyondJumpLimit);
    EXPECT_EQ(CheckText(question, result), "99 ジャンプ以内では解けません");
    editor.Command2Click();
  }
}

TEST_F(StageCheck, CancelShowsNothingAndTheEditorGoesOn) {
  Compose(kMixed, kNormalMode);
  host.cancelWaits = true;
  const solver::StageCodes composed = Composed();
  commands.Command3Click();
  EXPECT_EQ(host.Waits(), std::vector<WaitFor>{WaitFor::Check});
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_EQ(game.play.EditorActive, 1);
  EXPECT_EQ(Composed(), composed);
}

TEST_F(StageCheck, OnlyTheOpenEditorChecks) {
  commands.Command3Click();
  EXPECT_TRUE(host.events.empty());
  EXPECT_FALSE(game.form.Command3.visible);
  commands.MenuEditor();
  EXPECT_TRUE(game.form.Command3.visible);
  editor.Command1Click();
  EXPECT_FALSE(game.form.Command3.visible);
  host.Clear();
  commands.Command3Click();
  EXPECT_TRUE(host.events.empty());
}

// 登録 stores the board as composed, shell-up pieces included, and the first move the check named
// plays by the letters the registered stage shows.
TEST_F(StageCheck, RegisterAfterACheckStoresTheBoardAsComposed) {
  Compose(kMixed, kVariantMode);
  const std::string answer = Check();
  const std::string move = answer.substr(answer.find("：") + std::string("：").size());
  ASSERT_GE(move.size(), 3u) << answer;
  editor.Command1Click();
  const int slot = FirstSlot(kVariantMode) + 1;
  EXPECT_EQ(game.data.VariantStageCount, 2);
  EXPECT_EQ(game.play.CurrentStage, slot);
  EXPECT_EQ(Composed(), CodesOf(kMixed));
  const std::string set = files.Read("MENDATA2.txt");
  EXPECT_TRUE(
      set.ends_with("\r\n1\r\n0,1,1,1,0,0\r\n0,3,2,3,1,0\r\n0,0,2,2,0,0\r\n"
                    "0,1,3,1,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n"))
      << set;
  const auto named = [this](char name) {
    for (int k = 0; k < kCellCount; ++k) {
      if (game.form.Label2[k].visible && game.form.Label2[k].caption == std::string(1, name))
        return k;
    }
    return -1;
  };
  host.Clear();
  for (std::size_t i = 2; i < move.size(); ++i) {
    game.Image1Click(named(move[i == 2 ? 0 : i - 1]));
    game.Image1Click(named(move[i]));
  }
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(game.play.JumpCount, static_cast<int>(move.size()) - 2);
}

// The answer names squares that the editor's board shows without letters: it shows the letters
// of those it names while its box is up, the box opens beside the board, not over square E, and
// once it is closed the first move is marked as a hint marks its move.
TEST_F(StageCheck, MarksItsFirstMoveAndShowsTheLettersItNamesBesideTheBoard) {
  Compose(kChain, kNormalMode);
  EXPECT_EQ(Check(), "この面は 1 手 2 ジャンプで解けます\r\n\r\n最初の一手：A-CE");
  const HostEvent& box = host.events.back();
  EXPECT_EQ(box.area, kHintBoxArea);
  const std::vector<int> move = {0, 2, 4};  // A, then C and E
  const std::pair<int, const char*> letters[] = {{0, "A"}, {2, "C"}, {4, "E"}};
  for (const Form1State* window : {&box.windowThen, static_cast<const Form1State*>(&game.form)}) {
    int named = 0;
    for (const LabelState& name : window->Label2) named += name.visible;
    EXPECT_EQ(named, 3);
    for (const auto& [k, letter] : letters) {
      EXPECT_TRUE(window->Label2[k].visible) << k;
      EXPECT_EQ(window->Label2[k].caption, letter);
    }
  }
  EXPECT_TRUE(box.windowThen.HintMarks.empty());
  EXPECT_EQ(game.form.HintMarks, move);
  // For a stage that has no solution, nothing is marked or named.
  editor.Command2Click();
  Compose(kLonePiece, kNormalMode);
  Check();
  EXPECT_TRUE(game.form.HintMarks.empty());
  editor.Command2Click();

  // The next edit changes the names: the marks and the letters go.
  Compose(kChain, kNormalMode);
  Check();
  const Form1State before = game.form;
  game.Image1Click(35);
  AfterEvent(before, game.form);
  EXPECT_TRUE(game.form.HintMarks.empty());
  for (const LabelState& name : game.form.Label2) EXPECT_FALSE(name.visible);
}

using BrokenWait = CheckFixture<BrokenWaitHost>;

// A search that cannot run ends in the undecided message, and the editor or the play goes on.
TEST_F(BrokenWait, TheCheckAndTheHintSayTheyCouldNotDecide) {
  Compose(kChain, kNormalMode);
  EXPECT_EQ(Check(), "この面は調べきれませんでした");
  editor.Command2Click();
  host.Clear();
  commands.MenuHint();
  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"この局面は調べきれませんでした"}));
}

TEST(SolveInWait, ASearchThatThrowsComesBackUndecided) {
  testing::RecordingHost host;
  SearchQuestion question;
  question.position.jumpsMade = 100;  // the solver refuses it
  const std::optional<solver::Result> result =
      SolveInWait(host, WaitFor::Hint, question, kSearchPositionBudget);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->outcome, solver::Outcome::BudgetExhausted);
  EXPECT_EQ(host.Count(HostEvent::Wait), 1);
}

}  // namespace
}  // namespace rirezur2
