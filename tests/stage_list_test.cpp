// The stage list's decisions (メニュー一覧, Form6) without a display: its rows and caption, and
// what OK and キャンセル do to the play.

#include <gtest/gtest.h>

#include "commands/form1_commands.h"
#include "commands/stage_list.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "tests/memory_files.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using testing::HostEvent;
using testing::RecordingHost;

// A normal set of 7 stages and a variant set of 3, with a few records.
class StageList : public ::testing::Test {
 protected:
  StageList() : game(host, files), editor(game), commands(game, editor) {
    host.window = &game.form;
    KeptData& data = game.data;
    PlayState& play = game.play;
    data.NormalStageCount = 7;
    data.VariantStageCount = 3;
    for (int s = 1; s <= 300; ++s) {
      testing::SetStage(data, s, {"321000", "000000", "000000", "000000", "000000", "000002"},
                        1 + s % 5);
      data.BestMoves(s) = data.BestJumps(s) = data.MyMoves(s) = data.MyJumps(s) = kNoRecord;
    }
    data.BestMoves(2) = 3;
    data.BestJumps(2) = 5;
    data.StageCleared(2) = 1;
    data.MyMoves(2) = 4;
    data.MyJumps(2) = 12;
    data.BestMoves(7) = 10;
    data.BestJumps(7) = 21;
    data.StageCleared(203) = 1;
    data.MyMoves(203) = data.BestMoves(203) = 1;
    data.MyJumps(203) = data.BestJumps(203) = 1;
    data.StageLevel(3) = 9;    // read so from a file: five stars at most
    data.StageLevel(4) = -2;   // and none
    data.StageCleared(5) = 2;  // a flag other than 1 is not cleared
    play.PieceSet = kTurtles;
    play.PlayMode = kNormalMode;
    play.CurrentStage = 4;
    game.ShowStage();
  }

  testing::MemoryFiles files;  // never read: the test fills the kept data itself
  RecordingHost host;
  Game game;
  StageEditor editor;
  Form1Commands commands;
};

TEST_F(StageList, ShowsEveryStageOfTheModeWithItsRecords) {
  struct Expected {
    std::int32_t slot;
    const char *number, *level, *cleared, *best, *mine;
  };
  const Expected normal[] = {
      {1, "1", "★★", "", "", ""},         {2, "2", "★★★", "○", "3 / 5", "4 / 12"},
      {3, "3", "★★★★★", "", "", ""},      {4, "4", "", "", "", ""},
      {5, "5", "★", "", "", ""},          {6, "6", "★★", "", "", ""},
      {7, "7", "★★★", "", "10 / 21", ""},
  };
  const Form6Logic form(game.data, game.play.PlayMode, game.play.CurrentStage);
  EXPECT_EQ(form.Label1Caption(), "通常モード　クリア 1 / 7");
  ASSERT_EQ(form.Rows().size(), std::size(normal));
  for (std::size_t i = 0; i < std::size(normal); ++i) {
    const StageListRow& row = form.Rows()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(row.slot, normal[i].slot);
    EXPECT_EQ(row.number, normal[i].number);
    EXPECT_EQ(row.level, normal[i].level);
    EXPECT_EQ(row.cleared, normal[i].cleared);
    EXPECT_EQ(row.best, normal[i].best);
    EXPECT_EQ(row.mine, normal[i].mine);
  }
  EXPECT_EQ(form.CurrentRow(), 3);
  // What a screen reader reads of the cells: each with its column, marks and blanks in words.
  using Spoken = std::array<std::string, kStageListColumns>;
  EXPECT_EQ(form.Rows()[1].spoken,
            (Spoken{"面 2", "難易度 3", "クリア済み", "BEST 3 / 5", "YOU 4 / 12"}));
  EXPECT_EQ(form.Rows()[3].spoken,
            (Spoken{"面 4", "難易度 なし", "未クリア", "BEST なし", "YOU なし"}));
  EXPECT_EQ(form.Rows()[6].spoken,
            (Spoken{"面 7", "難易度 3", "未クリア", "BEST 10 / 21", "YOU なし"}));

  game.play.PlayMode = kVariantMode;
  game.play.CurrentStage = 203;
  const Form6Logic variant(game.data, game.play.PlayMode, game.play.CurrentStage);
  EXPECT_EQ(variant.Label1Caption(), "変形モード　クリア 1 / 3");
  ASSERT_EQ(variant.Rows().size(), 3u);
  EXPECT_EQ(variant.Rows()[0].slot, 201);
  EXPECT_EQ(variant.Rows()[2].number, "3");
  EXPECT_EQ(variant.Rows()[2].cleared, "○");
  EXPECT_EQ(variant.Rows()[2].mine, "1 / 1");
  EXPECT_EQ(variant.CurrentRow(), 2);
}

TEST_F(StageList, AnEmptySetHasNoRowToChoose) {
  game.data.VariantStageCount = 0;
  game.play.PlayMode = kVariantMode;
  Form6Logic form(game.data, game.play.PlayMode, game.play.CurrentStage);
  EXPECT_TRUE(form.Rows().empty());
  EXPECT_EQ(form.CurrentRow(), -1);
  EXPECT_EQ(form.Label1Caption(), "変形モード　クリア 0 / 0");
  const std::int32_t before = game.play.CurrentStage;
  EXPECT_FALSE(form.OkClick(0));
  EXPECT_FALSE(form.OkClick(-1));
  EXPECT_EQ(game.play.CurrentStage, before);
}

// OK plays the chosen stage from its start; leaving the list keeps the play as it is.
TEST_F(StageList, OkPlaysTheChosenStageAndCancelChangesNothing) {
  game.Image1Click(0);
  game.Image1Click(2);
  game.Image1Click(2);
  ASSERT_EQ(game.play.JumpCount, 2);
  ASSERT_EQ(game.play.PieceSelected, 1);

  host.answerDialog = [](Dialog) { return false; };
  host.Clear();
  commands.MenuStageList();
  ASSERT_EQ(host.Count(HostEvent::Dialog), 1);
  EXPECT_EQ(host.events.front().dialog, Dialog::Form6);
  EXPECT_EQ(game.play.CurrentStage, 4);
  EXPECT_EQ(game.play.JumpCount, 2);
  EXPECT_EQ(game.play.PieceSelected, 1);

  // The current stage chosen again starts it over.
  for (const int row : {3, 6}) {
    SCOPED_TRACE(row);
    host.answerDialog = [this, row](Dialog dialog) {
      EXPECT_EQ(dialog, Dialog::Form6);
      const std::optional<std::int32_t> slot =
          Form6Logic(game.data, game.play.PlayMode, game.play.CurrentStage).OkClick(row);
      if (slot) game.play.CurrentStage = *slot;
      return slot.has_value();
    };
    commands.MenuStageList();
    EXPECT_EQ(game.play.CurrentStage, row + 1);
    EXPECT_EQ(game.play.JumpCount, 0);
    EXPECT_EQ(game.play.PieceSelected, 0);
    EXPECT_EQ(game.form.Label1.caption, " " + std::to_string(row + 1));
  }
}

}  // namespace
}  // namespace rirezur2
