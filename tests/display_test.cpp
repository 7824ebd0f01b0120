/*
 * Checks how a stage's data becomes the state of the main form: pictures, square names, positions,
 * stars, records and the solution list. The fixture's tests fill game.data and game.play by hand,
 * call ShowStage and then read game.form, so no real window is needed. ShowStage has to run after
 * each change, since the form keeps its old values until then. The form numbers its 36 cells from
 * 0, row by row, while stages and the board history count from 1 within a row and column. The last
 * test goes the whole way instead, from files in memory through Form1Load.
 */
#include <gtest/gtest.h>

#include "core/game.h"
#include "model/notation.h"
#include "tests/memory_files.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using testing::RecordingHost;
using testing::SetStage;

class Display : public ::testing::Test {
 protected:
  Display() : game(host, files) {
    game.play.PieceSet = kTurtles;
    game.play.PlayMode = kNormalMode;
    game.play.CurrentStage = 1;
    game.data.NormalStageCount = 5;
    game.data.VariantStageCount = 5;
    // Covers both sets, normal stages from 1 and variant stages from 201. Without this, the zeros
    // of a new Game would not count as missing records.
    for (int s = 1; s <= 300; ++s) {
      game.data.BestMoves(s) = game.data.BestJumps(s) = kNoRecord;
      game.data.MyMoves(s) = game.data.MyJumps(s) = kNoRecord;
    }
  }
  testing::MemoryFiles files;  // never read: the test fills the kept data itself
  RecordingHost host;
  // Built from the two members above, so it has to be declared after them.
  Game game;
};

TEST_F(Display, AFullBoardIsNamedAToZThenAToJ) {
  SetStage(game.data, 1, {"111111", "111111", "111111", "111111", "111111", "111111"});
  game.ShowStage();
  std::string names;
  for (const LabelState& label : game.form.Label2) {
    EXPECT_TRUE(label.visible);
    names += label.caption;
  }
  EXPECT_EQ(names, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij");
}

TEST_F(Display, NamesSkipCellsWithoutSquareAndHideTheirControls) {
  SetStage(game.data, 1, {"010000", "000000", "003000", "000000", "000000", "000002"});
  game.ShowStage();
  // Names are handed out in cell order to cells that have a square, and holes use up no letter:
  // cell 14 is row 3, column 3 and still gets B, the last cell gets C.
  EXPECT_EQ(game.form.Label2[1].caption, "A");
  EXPECT_EQ(game.form.Label2[14].caption, "B");
  EXPECT_EQ(game.form.Label2[35].caption, "C");
  EXPECT_FALSE(game.form.Label2[0].visible);
  EXPECT_FALSE(game.form.Image1[0].visible);
  EXPECT_TRUE(game.form.Image1[14].visible);
  EXPECT_EQ(game.form.Image1[14].picture, 3);
  EXPECT_EQ(game.form.Image1[35].picture, 2);
}

TEST_F(Display, AStageWithoutSquaresHidesEveryPictureAndName) {
  // No SetStage here: stage 1 is still as a new Game holds it, without a square.
  game.ShowStage();
  for (int k = 0; k < kCellCount; ++k) {
    EXPECT_FALSE(game.form.Image1[k].visible);
    EXPECT_FALSE(game.form.Label2[k].visible);
  }
}

TEST_F(Display, DiscPicturesForTheSecondSet) {
  SetStage(game.data, 1, {"123000", "000000", "000000", "000000", "000000", "000000"});
  game.play.PieceSet = kDiscs;
  game.ShowStage();
  // The disc pictures lie five above those of the turtles: codes 1, 2 and 3 give 6, 7 and 8.
  EXPECT_EQ(game.form.Image1[0].picture, 6);
  EXPECT_EQ(game.form.Image1[1].picture, 7);
  EXPECT_EQ(game.form.Image1[2].picture, 8);
}

TEST_F(Display, SquaresArePlacedOnTheGridOrShiftedHalfASquarePerRow) {
  game.ShowStage();
  EXPECT_EQ(game.form.Image1[0].place.left, 3480);
  EXPECT_EQ(game.form.Image1[30].place.left, 3480);
  EXPECT_EQ(game.form.Image1[35].place.left, 3480 + 5 * 1080);
  EXPECT_EQ(game.form.Image1[35].place.top, 2400 + 5 * 1080);

  game.play.PlayMode = kVariantMode;
  game.play.CurrentStage = 203;
  game.ShowStage();
  EXPECT_EQ(game.form.Image1[0].place.left, 3480);
  EXPECT_EQ(game.form.Image1[6].place.left, 3480 - 540);
  // Each row moves 540 to the left, half of the 1080 between squares. Cell 30 starts row 5,
  // counted from 0: 3480 - 5 * 540 = 780. Cell 35 is five squares further: 780 + 5 * 1080 = 6180.
  EXPECT_EQ(game.form.Image1[30].place.left, 780);
  EXPECT_EQ(game.form.Image1[35].place.left, 6180);
  for (int k = 0; k < kCellCount; ++k) {
    EXPECT_EQ(game.form.Label2[k].place.left, game.form.Image1[k].place.left);
    EXPECT_EQ(game.form.Label2[k].place.top, game.form.Image1[k].place.top);
  }
  // Variant stages are shown by their place in their own set: 203 - 200 = 3, with a space in
  // front.
  EXPECT_EQ(game.form.Label1.caption, " 3");
  EXPECT_EQ(game.form.Label24.caption, "変形モード");
}

TEST_F(Display, ModeNameStageNumberAndStars) {
  struct Case {
    int level;
    const char* stars;
  } cases[] = {{0, ""}, {1, "★"}, {3, "★★★"}, {5, "★★★★★"}, {7, "★★★★★"}, {-2, ""}};
  // The same stage is shown again with each level, so the step from 7 to -2 also proves that old
  // stars are cleared. Levels above 5 stop at five stars, and those below 1 show none.
  for (const Case& c : cases) {
    game.data.StageLevel(1) = c.level;
    game.ShowStage();
    EXPECT_EQ(game.form.Label8.caption, c.stars) << c.level;
    EXPECT_TRUE(game.form.Label8.visible);
  }
  EXPECT_EQ(game.form.Label24.caption, "通常モード");
  EXPECT_EQ(game.form.Label1.caption, " 1");
}

TEST_F(Display, RecordsOf99AreNeverShown) {
  // The fixture has set the four records to kNoRecord, so their labels must stay hidden.
  game.ShowStage();
  EXPECT_FALSE(game.form.Label12.visible);
  EXPECT_FALSE(game.form.Label13.visible);
  EXPECT_FALSE(game.form.Label15.visible);
  EXPECT_FALSE(game.form.Label16.visible);
  EXPECT_FALSE(game.form.Image2.visible);

  game.data.BestMoves(1) = 4;
  game.data.BestJumps(1) = 6;
  game.ShowStage();
  EXPECT_TRUE(game.form.Label12.visible);
  EXPECT_TRUE(game.form.Label13.visible);
  EXPECT_EQ(game.form.Label12.caption, "4");
  EXPECT_EQ(game.form.Label13.caption, "6");
}

TEST_F(Display, AClearedStageWith32MovesListsTheFirst30) {
  game.data.StageCleared(1) = 1;
  game.data.MyMoves(1) = 32;
  game.data.MyJumps(1) = 40;
  // Solutions count from 1 and the labels from 0, so Label17[0] shows M1. The move count still
  // reads 32, although the list ends at M30.
  for (int i = 1; i <= 32; ++i) game.data.MySolution(1, i) = "M" + std::to_string(i);
  game.ShowStage();
  EXPECT_TRUE(game.form.Image2.visible);
  EXPECT_TRUE(game.form.Label15.visible);
  EXPECT_EQ(game.form.Label15.caption, "32");
  EXPECT_EQ(game.form.Label16.caption, "40");
  for (int i = 0; i < 30; ++i) {
    EXPECT_TRUE(game.form.Label17[i].visible);
    EXPECT_EQ(game.form.Label17[i].caption, "M" + std::to_string(i + 1));
  }
  // An uncleared stage hides the list again.
  game.play.CurrentStage = 2;
  game.ShowStage();
  for (const LabelState& label : game.form.Label17) EXPECT_FALSE(label.visible);
  EXPECT_FALSE(game.form.Image2.visible);
  EXPECT_FALSE(game.form.Label15.visible);
}

TEST_F(Display, ResetPlayClearsHistoryAndShowsABlankCounter) {
  SetStage(game.data, 1, {"321000", "000000", "000000", "000000", "000000", "000000"});
  // Leftovers of earlier play, far from the starting position, which ShowStage must wipe.
  game.play.BoardHistory(50, 3, 3) = 2;
  game.play.JumpLog(100, 1) = 7;
  game.play.JumpLog(0, 0) = 9;
  game.form.Label20.caption = "5";
  game.form.Label22.visible = false;
  game.ShowStage();
  EXPECT_EQ(game.play.JumpCount, 0);
  // Entry 0 of the history is the starting board, here with the piece of code 3 in the first cell.
  EXPECT_EQ(game.play.BoardHistory(0, 1, 1), CellShellUp);
  EXPECT_EQ(game.play.BoardHistory(50, 3, 3), 0);
  EXPECT_EQ(game.play.JumpLog(100, 1), kNoCell);
  EXPECT_EQ(game.play.JumpLog(0, 0), 9);  // row 0 keeps its values
  // After a reset the counter is blank, not "0", although JumpCount is 0.
  EXPECT_EQ(game.form.Label20.caption, "");
  EXPECT_TRUE(game.form.Label20.visible);
  EXPECT_TRUE(game.form.Label22.visible);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(game.play.TargetCells(i), kNoCell);
}

TEST(StartUp, ShowsNormalStageOneWithTurtles) {
  testing::MemoryFiles files;
  files.WriteShipped();
  RecordingHost host;
  Game game(host, files);
  game.Form1Load();
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(game.play.PlayMode, kNormalMode);
  EXPECT_EQ(game.play.PieceSet, kTurtles);
  EXPECT_EQ(game.play.CurrentStage, 1);
  // The 52 square names, "A".."Z" then "a".."z", are a rule rather than a table filled here.
  EXPECT_EQ(SquareName(0), "A");
  EXPECT_EQ(SquareName(25), "Z");
  EXPECT_EQ(SquareName(26), "a");
  EXPECT_EQ(SquareName(51), "z");
  EXPECT_EQ(game.form.Label1.caption, " 1");
  EXPECT_EQ(game.form.Label4.caption, "第 　　　問");
  EXPECT_EQ(game.form.Label24.caption, "通常モード");
  EXPECT_FALSE(game.form.Command1.visible);
  EXPECT_FALSE(game.form.Command2.visible);
  EXPECT_EQ(game.form.Label20.caption, "");
}

}  // namespace
}  // namespace rirezur2
