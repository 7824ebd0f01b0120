// ＢＡＣＫ, ＮＥＸＴ, the menu commands and the dialogs' decisions, without a display.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>

#include "commands/dialog_logic.h"
#include "commands/form1_commands.h"
#include "commands/run_in_wait.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "tests/memory_files.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using testing::HostEvent;
using testing::RecordingHost;

// A normal set of 120 stages and a variant set of 40, every stage the same small board.
class Commands : public ::testing::Test {
 protected:
  // The constructor leaves every test on normal stage 1 already shown, so a test needs a set-up of
  // its own only when it wants another mode or slot.
  Commands() : game(host, files), editor(game), commands(game, editor) {
    host.window = &game.form;
    KeptData& data = game.data;
    PlayState& play = game.play;
    data.NormalStageCount = 120;
    data.VariantStageCount = 40;
    // Slots are filled past both counts, up to 300. A normal set occupies 1 to 120 and a variant
    // set 201 to 240, so a step out of a set would land on a board like the others, and only the
    // slot number gives the mistake away.
    for (int s = 1; s <= 300; ++s) {
      testing::SetStage(data, s, {"321000", "000000", "000000", "000000", "000000", "000002"},
                        1 + s % 5);
      data.BestMoves(s) = data.BestJumps(s) = data.MyMoves(s) = data.MyJumps(s) = kNoRecord;
    }
    play.PieceSet = kTurtles;
    play.PlayMode = kNormalMode;
    play.CurrentStage = 1;
    // Comes last, since the window has to show the mode, piece set and slot assigned just above.
    game.ShowStage();
  }

  // The slot is not checked against the mode: callers pass 1 to 120 for normal and 201 to 240 for
  // variant.
  void SetMode(std::int32_t mode, std::int32_t slot) {
    game.play.PlayMode = mode;
    game.play.CurrentStage = slot;
    game.ShowStage();
  }
  // A jump and a selection, to see that a command starts the play over.
  void PlayABit() {
    game.Image1Click(0);
    game.Image1Click(2);
    game.Image1Click(2);
    // These checks make a later JumpCount of 0 proof of a restart. A failed ASSERT leaves only
    // this helper, so the calling test would still run on.
    ASSERT_EQ(game.play.JumpCount, 2);
    ASSERT_EQ(game.play.PieceSelected, 1);
  }
  // Form2 as the player fills it in: `text`, then OK.
  void EnterStage(const std::string& text) {
    // The handler has to be in place before the menu command opens the dialog. It holds its own
    // copy of the text and stays installed until the next assignment to onDialog.
    host.onDialog = [this, text](Dialog dialog) {
      ASSERT_EQ(dialog, Dialog::Form2);
      Form2Logic form2(game.data, game.play);
      form2.OkClick(text, host);
    };
    commands.MenuChooseStage();
  }

  testing::MemoryFiles files;  // never read: the test fills the kept data itself
  RecordingHost host;
  // The order of declaration is the order of construction: Game takes the host and the files, the
  // editor takes the game, and the commands take both. Moving one of these above what it takes
  // would hand it an object not yet built.
  Game game;
  StageEditor editor;
  Form1Commands commands;
};

TEST_F(Commands, BackAndNextWrapAroundWithinTheSetOfTheMode) {
  commands.Label5Click();
  EXPECT_EQ(game.play.CurrentStage, 120);
  EXPECT_EQ(game.form.Label1.caption, " 120");
  commands.Label6Click();
  EXPECT_EQ(game.play.CurrentStage, 1);
  commands.Label6Click();
  EXPECT_EQ(game.play.CurrentStage, 2);

  SetMode(kVariantMode, 201);
  commands.Label5Click();
  // The caption gives the number within the set, not the slot: 240 shows as 40, with a leading
  // space.
  EXPECT_EQ(game.play.CurrentStage, 240);
  EXPECT_EQ(game.form.Label1.caption, " 40");
  commands.Label6Click();
  EXPECT_EQ(game.play.CurrentStage, 201);
  // A hundred steps round a ring of 40 are two full turns and 20 more, so the step from 240 to 201
  // is made twice.
  for (int i = 0; i < 100; ++i) {
    commands.Label6Click();
    ASSERT_GE(game.play.CurrentStage, 201);
    ASSERT_LE(game.play.CurrentStage, 240);
  }
}

TEST_F(Commands, BackThenNextShowsTheSameStageStartedOver) {
  SetMode(kNormalMode, 5);
  PlayABit();
  // Slot 5 goes to 4 and back to 5. The slot alone would look untouched, so the counters below
  // have to show that the play was dropped.
  commands.Label5Click();
  commands.Label6Click();
  EXPECT_EQ(game.play.CurrentStage, 5);
  EXPECT_EQ(game.play.JumpCount, 0);
  EXPECT_EQ(game.play.PieceSelected, 0);
  EXPECT_EQ(game.form.Label20.caption, "");
}

TEST_F(Commands, FirstStageOfTheMode) {
  SetMode(kNormalMode, 77);
  commands.MenuFirst();
  EXPECT_EQ(game.play.CurrentStage, 1);
  SetMode(kVariantMode, 230);
  commands.MenuFirst();
  EXPECT_EQ(game.play.CurrentStage, 201);
}

TEST_F(Commands, ContinueShowsTheFirstUnclearedStageOfTheMode) {
  for (int s = 1; s <= 3; ++s) game.data.StageCleared(s) = 1;
  // Starting from 50, beyond the uncleared stage 4, shows that the search begins at the start of
  // the set and not at the current stage.
  SetMode(kNormalMode, 50);
  commands.MenuContinue();
  EXPECT_EQ(game.play.CurrentStage, 4);

  // In the variant mode only its own slots count, whatever the normal stages are.
  for (int s = 1; s <= 120; ++s) game.data.StageCleared(s) = 0;
  game.data.StageCleared(201) = 1;
  SetMode(kVariantMode, 230);
  commands.MenuContinue();
  EXPECT_EQ(game.play.CurrentStage, 202);
}

TEST_F(Commands, ContinueWithEveryStageClearedChangesNothingAtAll) {
  for (int s = 1; s <= 120; ++s) game.data.StageCleared(s) = 1;
  SetMode(kNormalMode, 9);
  PlayABit();
  // Copies taken before the command, to be compared with the live state after it.
  const Form1State window = game.form;
  const auto board = testing::BoardRows(game.play);
  // Drops what the set-up recorded, so that the empty log at the end speaks for MenuContinue
  // alone.
  host.Clear();
  commands.MenuContinue();
  EXPECT_EQ(game.play.CurrentStage, 9);
  EXPECT_EQ(game.play.JumpCount, 2);
  EXPECT_EQ(game.play.PieceSelected, 1);
  EXPECT_EQ(testing::BoardRows(game.play), board);
  EXPECT_EQ(game.form, window);
  EXPECT_TRUE(host.events.empty());
}

TEST_F(Commands, ModeChangeGoesToTheFirstStageOfTheModeInForce) {
  struct Case {
    std::int32_t from;
    bool option1, option2;  // what the player leaves selected
    std::int32_t slot;
  } cases[] = {
      {kNormalMode, false, true, 201},
      {kVariantMode, true, false, 1},
      {kVariantMode, false, true, 201},  // the mode kept: still the first stage
      {kNormalMode, true, false, 1},
  };
  for (const Case& c : cases) {
    // Starts away from the first stage, at 33 or 233, so that arriving there is a real move even
    // in the cases where the mode is kept.
    SetMode(c.from, c.from == kNormalMode ? 33 : 233);
    PlayABit();
    host.onDialog = [&](Dialog dialog) {
      ASSERT_EQ(dialog, Dialog::Form3);
      // Read before OK is applied: the dialog must open on the mode in force.
      EXPECT_EQ(Form3SelectedOption(game.play), c.from == kNormalMode ? 1 : 2);
      Form3OkClick(game.play, c.option1, c.option2);
    };
    commands.MenuMode();
    EXPECT_EQ(game.play.CurrentStage, c.slot);
    EXPECT_EQ(game.play.JumpCount, 0);
    // The expected slot is 1 or 201 in these cases, so comparing it with 1 is enough to tell the
    // mode.
    EXPECT_EQ(game.form.Label24.caption, c.slot == 1 ? "通常モード" : "変形モード");
  }
}

TEST_F(Commands, ThePieceSetRedrawsTheSameStageStartedOver) {
  SetMode(kNormalMode, 12);
  PlayABit();
  host.onDialog = [this](Dialog dialog) {
    ASSERT_EQ(dialog, Dialog::Form5);
    EXPECT_EQ(Form5SelectedOption(game.play), 1);
    Form5OkClick(game.play, false, true);
  };
  commands.MenuPieces();
  EXPECT_EQ(game.play.PieceSet, kDiscs);
  EXPECT_EQ(game.play.CurrentStage, 12);
  EXPECT_EQ(game.play.JumpCount, 0);
  EXPECT_EQ(game.form.Image1[0].picture, 8);
  // Closed with the window's button: nothing chosen, the same stage again.
  host.onDialog = nullptr;
  commands.MenuPieces();
  EXPECT_EQ(game.play.PieceSet, kDiscs);
  EXPECT_EQ(Form5SelectedOption(game.play), 2);
}

TEST_F(Commands, RulesOpenForm4AndChangeNothing) {
  PlayABit();
  const Form1State window = game.form;
  commands.MenuRules();
  // Looks at the last event only, because the clicks before it may have recorded some of their
  // own.
  ASSERT_EQ(host.events.back().kind, HostEvent::Dialog);
  EXPECT_EQ(host.events.back().dialog, Dialog::Form4);
  EXPECT_EQ(game.form, window);
  EXPECT_EQ(game.play.JumpCount, 2);
}

TEST_F(Commands, TheVersionMessage) {
  commands.MenuVersion();
  // The log is not cleared first, so the count of one also requires that the fixture's set-up
  // records nothing.
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].title, "バージョン情報");
  EXPECT_EQ(host.events[0].text, "\r\n\r\n2001年11月11日～25日作成");
}

TEST_F(Commands, QuitEndsAtOnce) {
  // The end of the program arrives as an exception, after the host has recorded the quit; MenuQuit
  // does not return normally.
  EXPECT_THROW(commands.MenuQuit(), ProgramEnded);
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].kind, HostEvent::Quit);
  EXPECT_EQ(host.events[0].exitStatus, 0);
}

// What Form2 does with each entry: the slot shown afterwards, or a beep (nullopt).
struct EntryCase {
  const char* text;
  // Both columns hold slots: entry 7 is slot 7 in the normal set and 207 in the variant set.
  std::optional<int> normal;   // 120 stages
  std::optional<int> variant;  // 40 stages
};

// The number is rounded before the range is checked: 0.6 becomes 1 and is accepted, while 0.4 and
// 5e-1 become 0 and beep. An exponent without digits is ignored, so "1e" is 1, and "1e2" is 100,
// which fits 120 stages but not 40.
const EntryCase kEntries[] = {
    {"7", 7, 207},
    {"120", 120, std::nullopt},
    {"121", std::nullopt, std::nullopt},
    {"40", 40, 240},
    {"41", 41, std::nullopt},
    {"0", std::nullopt, std::nullopt},
    {"-3", std::nullopt, std::nullopt},
    {"ステージ", std::nullopt, std::nullopt},
    {"word", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
    {"2.5", 2, 202},
    {"3.5", 4, 204},
    {"1.5", 2, 202},
    {"0.4", std::nullopt, std::nullopt},
    {"0.6", 1, 201},
    {"12abc", 12, 212},
    {" 7", 7, 207},
    {"+8", 8, 208},
    {"1e2", 100, std::nullopt},
    {"1e", 1, 201},
    {"5e-1", std::nullopt, std::nullopt},
    {".", std::nullopt, std::nullopt},
    {"99999999999", std::nullopt, std::nullopt},
    {"1e400", std::nullopt, std::nullopt},
    {"１２", 12, 212},  // full-width digits from an input method
    {"　９", 9, 209},
};

TEST_F(Commands, StageChoiceReadsTheNumberAtTheStartOfTheText) {
  for (const std::int32_t mode : {kNormalMode, kVariantMode}) {
    for (const EntryCase& c : kEntries) {
      SCOPED_TRACE(std::string(mode == kNormalMode ? "normal " : "variant ") + "\"" + c.text +
                   "\"");
      // No entry in the table leads to 3 or 203, so a refused entry that stays put cannot be
      // mistaken for an accepted one.
      const int start = mode == kNormalMode ? 3 : 203;
      SetMode(mode, start);
      PlayABit();
      // Inside the loop, so that the beep counted below belongs to this entry and not to an
      // earlier one.
      host.Clear();
      EnterStage(c.text);
      const std::optional<int> expected = mode == kNormalMode ? c.normal : c.variant;
      EXPECT_EQ(host.Count(HostEvent::Beep), expected ? 0 : 1);
      EXPECT_EQ(game.play.CurrentStage, expected.value_or(start));
      // The stage is shown anew in every case, its play started over.
      EXPECT_EQ(game.play.JumpCount, 0);
      EXPECT_EQ(game.form.Label20.caption, "");
    }
  }
}

TEST_F(Commands, StageChoiceLabelShowsTheRange) {
  EXPECT_EQ(Form2Logic(game.data, game.play).Label1Caption(), "入力(1～ 120)");
  SetMode(kVariantMode, 201);
  EXPECT_EQ(Form2Logic(game.data, game.play).Label1Caption(), "入力(1～ 40)");
}

TEST(DialogLogic, RoundingGoesHalfToEven) {
  struct Case {
    double value, rounded;
  } cases[] = {{2.5, 2},   {3.5, 4},    {1.5, 2},    {0.5, 0}, {-0.5, 0},
               {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {7, 7}};
  // A result of -0.0 for -0.5 passes too, since it compares equal to 0.
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(DialogLogic, ReadingTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"12abc", 12}, {"  -3.25x", -3.25}, {"1.2.3", 1.2}, {"1e2", 100}, {"2E+1", 20},
               {"3e-1", 0.3}, {"4e", 4},           {"4e+", 4},     {"--4", 0},   {"", 0},
               {"abc", 0},    {"－５", -5},        {"８．５", 8.5}};
  // Text with no number at its start reads as 0, which lies below the first stage; that is how
  // "word" and an empty entry come to be refused.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadLeadingNumber(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(ReadLeadingNumber("1e999")));
}

TEST(DialogLogic, DialogsOpenAThirdAcrossAndATenthDownFromForm1) {
  struct Case {
    WindowPlace form1;
    std::int64_t left, top;
  } cases[] = {
      {{1000, 500, 15361, 11415}, 6120, 1641},
      {{1000, 500, 15360.5, 11415}, 6120, 1641},  // 15360.5 rounds to 15360
      {{1000, 500, 15361.5, 11415.5}, 6120, 1641},
      {{0, 0, 15362, 11420}, 5120, 1142},
  };
  // Width and height are rounded half to even, then divided with the fraction dropped. For 15362 a
  // third is 5120.67 and gives 5120; for 11415.5 the height becomes 11416, a tenth is 1141, and
  // 500 more makes 1641.
  for (const Case& c : cases) {
    const DialogOrigin origin = PlaceDialog(c.form1);
    EXPECT_EQ(origin.left, c.left) << c.form1.width;
    EXPECT_EQ(origin.top, c.top) << c.form1.height;
  }
}

// Every way work in the wait can end reaches the command as one answer: the work's own end, the
// player's キャンセル, and whatever the work or the waiting throws as Failed; only the end of the
// program goes through.
TEST(RunInWait, EveryEndOfTheWorkIsOneAnswer) {
  // Lets a case fail in the waiting itself, outside the work, which is a separate way for an
  // exception to reach RunInWait.
  struct ThrowingHost : RecordingHost {
    std::function<void()> waiting;  // what the waiting itself does before the work
    bool Wait(WaitFor what, const std::function<void(const std::atomic<bool>&)>& work) override {
      if (waiting) waiting();
      return RecordingHost::Wait(what, work);
    }
  };
  struct Case {
    const char* name;
    bool cancel;
    std::function<void()> work, waiting;
    WorkEnd end;
  };
  // An empty waiting function means the host waits as usual. The case that throws 7 can be caught
  // only by a handler for every type, not by one for std::exception.
  const Case cases[] = {
      {"finished", false, [] {}, {}, WorkEnd::Finished},
      {"cancelled", true, [] {}, {}, WorkEnd::Cancelled},
      {"the work throws", false, [] { throw std::runtime_error("broken"); }, {}, WorkEnd::Failed},
      {"the work throws no std::exception", false, [] { throw 7; }, {}, WorkEnd::Failed},
      {"the waiting fails", false, [] {}, [] { throw std::bad_alloc(); }, WorkEnd::Failed},
      {"the waiting fails as the host says", false, [] {}, [] { throw WorkFailed("no thread"); },
       WorkEnd::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case, so that neither the cancelling nor the waiting function carries
    // over.
    ThrowingHost host;
    host.cancelWaits = c.cancel;
    host.waiting = c.waiting;
    EXPECT_EQ(RunInWait(host, WaitFor::NewStage, [&c](const std::atomic<bool>&) { c.work(); }),
              c.end);
  }
  ThrowingHost closing;
  // ProgramEnded is thrown from the same place as the failures above, yet must come out of
  // RunInWait unchanged; turned into Failed, it would let the command carry on after the program
  // was told to end.
  closing.waiting = [&closing] { EndProgram(closing, 0); };
  EXPECT_THROW(RunInWait(closing, WaitFor::Hint, [](const std::atomic<bool>&) {}), ProgramEnded);
}

}  // namespace
}  // namespace rirezur2
