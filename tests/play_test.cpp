// Playing with clicks: selection and landing squares, jumps and turning, undo, restart and the
// jump limit.

#include <gtest/gtest.h>

#include "tests/play_fixture.h"

namespace rirezur2 {
namespace {

using testing::HostEvent;
using testing::Rows;

// The tests compare these messages whole, CR LF line ends included. kNotThere answers a click on
// an empty square that is no landing square, kCannotJump a click on a piece that has none, and
// kLimit the 99th jump.
const std::string kNotThere = "この駒はそこには行けません\r\n\r\n他の駒を飛び越して下さい";
const std::string kCannotJump = "この駒は他の駒を飛び越せません\r\n\r\n飛び越せる駒を選んで下さい";
const std::string kLimit = "いい加減にして\r\n\r\nやり直して下さい！";

// The board of the worked example: the belly-up piece at column 2, row 2 has two landing squares.
const Rows kExample = {"131000", "323210", "032000", "000100", "000000", "000000"};

// These tests rest on one rule: selecting a piece already opens a new level of the board history.
// JumpCount therefore rises by one at the selection and falls back when the selection is refused
// or dropped.
class Selection : public testing::PlayFixture {};

// In row 2, 323210, the piece at column 2 passes a 3 and a 2 and lands on the 1 at column 5, which
// is cell (2 - 1) * 6 + (5 - 1) = 10. Down and right it passes the 2 at (3, 3) and lands on (4,
// 4), cell 21. The other six directions give nothing: the neighbour is empty or missing, or the
// run behind it ends at the edge or at a missing square.
TEST_F(Selection, APieceFindsItsLandingSquaresInSearchOrder) {
  Show(kExample);
  EXPECT_EQ(game.form.Label20.caption, "");
  Click(K(2, 2));
  EXPECT_TRUE(host.events.empty());
  // Right after the selection the caption still shows the 0 jumps made, although JumpCount is
  // already 1. A further click on a piece or a wrong square brings the caption up to 1, as the
  // next two tests check.
  EXPECT_EQ(game.form.Label20.caption, "0");
  EXPECT_EQ(game.play.JumpCount, 1);
  EXPECT_EQ(game.play.PieceSelected, 1);
  // The selected code goes into level 1 only. Level 0 keeps the plain belly-up code, so stepping
  // back one level is enough to find the piece unselected.
  EXPECT_EQ(game.play.BoardHistory(1, 2, 2), CellBellyUpSelected);
  EXPECT_EQ(game.play.BoardHistory(0, 2, 2), CellBellyUp);
  EXPECT_EQ(game.form.Image1[7].picture, 4);
  // The selection's slot is a copy of the board below it, but for the selected piece.
  for (int y = 1; y <= 6; ++y) {
    for (int x = 1; x <= 6; ++x) {
      if (x != 2 || y != 2) {
        EXPECT_EQ(game.play.BoardHistory(1, x, y), game.play.BoardHistory(0, x, y));
      }
    }
  }
  EXPECT_EQ(game.play.FromCell, 7);
  ASSERT_EQ(game.play.TargetCount, 2);
  // The search goes by row step and then by column step, each from -1 to 1, so the direction (1,
  // 0) is found before (1, 1).
  EXPECT_EQ(game.play.TargetCells(1), 10);
  EXPECT_EQ(game.play.TargetDX(1), 1);
  EXPECT_EQ(game.play.TargetDY(1), 0);
  EXPECT_EQ(game.play.TargetCells(2), 21);
  EXPECT_EQ(game.play.TargetDX(2), 1);
  EXPECT_EQ(game.play.TargetDY(2), 1);
  // Entries past TargetCount hold kNoCell, so no square can match them by accident.
  for (int i = 3; i <= 8; ++i) EXPECT_EQ(game.play.TargetCells(i), kNoCell);
}

TEST_F(Selection, AnEmptySquareThatIsNoTargetIsRefusedWithTheSelectionStillShown) {
  Show(kExample);
  Click(K(2, 2));
  // Cell 0 is (1, 1), an empty square right beside the piece. With nothing to jump over on the way
  // it is no target, so the piece may not simply step there.
  Click(0);
  ASSERT_EQ(host.events.size(), 1u);
  const HostEvent& box = host.events[0];
  EXPECT_EQ(box.text, kNotThere);
  EXPECT_EQ(box.title, "RIREZUR2");
  // While the box is open the counter shows n + 1 and the piece its selected picture.
  EXPECT_EQ(box.windowThen.Label20.caption, "1");
  EXPECT_EQ(box.windowThen.Image1[7].picture, 4);
  // Afterwards the board is as before the selection.
  EXPECT_EQ(game.play.JumpCount, 0);
  EXPECT_EQ(game.play.PieceSelected, 0);
  EXPECT_EQ(Code(2, 2), CellBellyUp);
  EXPECT_EQ(game.form.Image1[7].picture, 2);
  // The caption returns to 0, not to the blank that a freshly shown stage has.
  EXPECT_EQ(game.form.Label20.caption, "0");
}

TEST_F(Selection, AnyPieceWhileOneIsSelectedOnlyBeeps) {
  Show(kExample);
  Click(K(2, 2));
  // The list holds the selected piece itself and two others: a second click does not drop the
  // selection, and a click on another piece does not move it there.
  for (int k : {K(2, 2), K(2, 1), K(3, 3)}) {
    host.Clear();
    Click(k);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].kind, HostEvent::Beep);
    EXPECT_EQ(game.play.PieceSelected, 1);
    EXPECT_EQ(game.play.JumpCount, 1);
    EXPECT_EQ(game.form.Label20.caption, "1");
  }
  // A square without square does nothing, selected or not.
  host.Clear();
  Click(K(6, 6));
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(game.play.PieceSelected, 1);
}

TEST_F(Selection, AnEmptySquareWithNothingSelectedOnlyBeeps) {
  Show(kExample);
  // Square (1, 1) exists but is empty, code 1. Without a selection there is no jump to refuse,
  // hence no message box, and the caption stays blank.
  Click(K(1, 1));
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].kind, HostEvent::Beep);
  EXPECT_EQ(game.form.Label20.caption, "");
  EXPECT_EQ(game.play.JumpCount, 0);
}

TEST_F(Selection, APieceThatCannotJumpIsRefusedAndTheCountReturns) {
  // No square touches (1, 1), so the search finds no target. The piece is selected all the same
  // while the box is open, which picture 4 shows, and is put back afterwards.
  Show({"200000", "000000", "001000", "000000", "000000", "000000"});
  Click(K(1, 1));
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].text, kCannotJump);
  EXPECT_EQ(host.events[0].windowThen.Image1[0].picture, 4);
  EXPECT_EQ(host.events[0].windowThen.Label20.caption, "0");
  EXPECT_EQ(game.play.JumpCount, 0);
  EXPECT_EQ(game.play.PieceSelected, 0);
  EXPECT_EQ(Code(1, 1), CellBellyUp);
  EXPECT_EQ(game.form.Label20.caption, "0");
}

// A target needs a run of at least one piece beside the start and an empty square directly behind
// the run. Length does not matter: 322221 gives cell 5 behind four pieces, while 322223 meets the
// edge and 320100 a missing square. The variant mode leaves out the two diagonals whose steps have
// opposite signs, (1, -1) and (-1, 1).
TEST_F(Selection, LandingSquaresOfRunsEdgesAndModes) {
  struct Case {
    const char* name;
    Rows rows;
    std::int32_t mode;
    int fromX, fromY;
    std::vector<int> targets;  // cell indexes, in search order
  } cases[] = {
      {"run of four",
       {"322221", "000000", "000000", "000000", "000000", "000000"},
       kNormalMode,
       1,
       1,
       {5}},
      {"run of four against a piece",
       {"322223", "000000", "000000", "000000", "000000", "000000"},
       kNormalMode,
       1,
       1,
       {}},
      {"run up to the edge",
       {"000000", "000000", "000032", "000000", "000000", "000000"},
       kNormalMode,
       5,
       3,
       {}},
      {"a hole behind the run",
       {"320100", "000000", "000000", "000000", "000000", "000000"},
       kNormalMode,
       1,
       1,
       {}},
      {"up and right in the normal mode only",
       {"000100", "003000", "020000", "000000", "000000", "000000"},
       kNormalMode,
       2,
       3,
       {CellIndexOf(4, 1)}},
      {"not a line of the lattice",
       {"000100", "003000", "020000", "000000", "000000", "000000"},
       kVariantMode,
       2,
       3,
       {}},
      {"the six directions of the lattice",
       {"101010", "022200", "123221", "022200", "101010", "000000"},
       kVariantMode,
       3,
       3,
       {CellIndexOf(1, 1), CellIndexOf(3, 1), CellIndexOf(1, 3), CellIndexOf(6, 3),
        CellIndexOf(3, 5), CellIndexOf(5, 5)}},
      {"all eight in the normal mode",
       {"101010", "022200", "123221", "022200", "101010", "000000"},
       kNormalMode,
       3,
       3,
       {CellIndexOf(1, 1), CellIndexOf(3, 1), CellIndexOf(5, 1), CellIndexOf(1, 3),
        CellIndexOf(6, 3), CellIndexOf(1, 5), CellIndexOf(3, 5), CellIndexOf(5, 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.rows, c.mode);
    Click(K(c.fromX, c.fromY));
    std::vector<int> found;
    // The list is read from 1 to TargetCount, so a refused piece must leave TargetCount at 0 to
    // match its empty list. Comparing whole vectors checks the order as well as the squares.
    for (int i = 1; i <= game.play.TargetCount; ++i) found.push_back(game.play.TargetCells(i));
    EXPECT_EQ(found, c.targets);
    EXPECT_EQ(game.play.PieceSelected, c.targets.empty() ? 0 : 1);
  }
}

class Jumps : public testing::PlayFixture {};

// Each piece passed over is turned, 2 to 3 or 3 to 2, and the jumper keeps its side. So 323210
// becomes 312320: column 2 is empty, columns 3 and 4 have changed from 32 to 23, and the belly-up
// jumper stands on column 5.
TEST_F(Jumps, TheWorkedJumpTurnsTheRowAndLogsIt) {
  Show(kExample);
  Click(K(2, 2));
  Click(10);
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(game.play.DirX, 1);
  EXPECT_EQ(game.play.DirY, 0);
  EXPECT_EQ(testing::BoardRows(game.play)[1], "312320");
  EXPECT_EQ(game.form.Image1[10].picture, 2);
  EXPECT_EQ(game.form.Image1[7].picture, 1);
  EXPECT_EQ(game.form.Image1[8].picture, 2);
  EXPECT_EQ(game.form.Image1[9].picture, 3);
  // The log is indexed by the number of the jump, from 1. Entry 0 holds the cell it started from
  // and entry 1 the cell it landed on.
  EXPECT_EQ(game.play.JumpLog(1, 0), 7);
  EXPECT_EQ(game.play.JumpLog(1, 1), 10);
  EXPECT_EQ(game.play.PieceSelected, 0);
  EXPECT_EQ(game.play.Solved, 0);
  // The selection had already raised the count to 1, so landing leaves it there; only the caption
  // catches up.
  EXPECT_EQ(game.play.JumpCount, 1);
  EXPECT_EQ(game.form.Label20.caption, "1");
  // The board below is untouched.
  EXPECT_EQ(game.play.BoardHistory(0, 2, 2), CellBellyUp);
}

// One jump each: the board before, the squares of the jump, and the board after.
TEST_F(Jumps, TurningAlongEveryKindOfLine) {
  // Row to the left over four, worked through: in 123232 the jumper is the 2 at column 6. Columns
  // 2 to 5 turn from 2323 to 3232, the jumper lands on column 1 and column 6 becomes empty, which
  // gives 232321.
  struct Case {
    const char* name;
    std::int32_t mode;
    Rows before;
    int fromX, fromY, toX, toY;
    Rows after;
  } cases[] = {
      {"row to the right",
       kNormalMode,
       {"322100", "000000", "000000", "000000", "000000", "000000"},
       1,
       1,
       4,
       1,
       {"133300", "000000", "000000", "000000", "000000", "000000"}},
      {"row to the left over four",
       kNormalMode,
       {"123232", "000000", "000000", "000000", "000000", "000000"},
       6,
       1,
       1,
       1,
       {"232321", "000000", "000000", "000000", "000000", "000000"}},
      {"column upward",
       kNormalMode,
       {"000000", "010000", "020000", "030000", "020000", "000000"},
       2,
       5,
       2,
       2,
       {"000000", "020000", "030000", "020000", "010000", "000000"}},
      {"column downward",
       kNormalMode,
       {"030000", "020000", "010000", "000000", "000000", "000000"},
       2,
       1,
       2,
       3,
       {"010000", "030000", "030000", "000000", "000000", "000000"}},
      {"diagonal down and right",
       kNormalMode,
       {"300000", "020000", "002000", "000100", "000000", "000000"},
       1,
       1,
       4,
       4,
       {"100000", "030000", "003000", "000300", "000000", "000000"}},
      {"diagonal against the axes",
       kNormalMode,
       {"000200", "003000", "020000", "100000", "000000", "000000"},
       4,
       1,
       1,
       4,
       {"000100", "002000", "030000", "200000", "000000", "000000"}},
      {"diagonal up and left",
       kNormalMode,
       {"100000", "020000", "003000", "000000", "000000", "000000"},
       3,
       3,
       1,
       1,
       {"300000", "030000", "001000", "000000", "000000", "000000"}},
      {"lattice down and right",
       kVariantMode,
       {"200000", "030000", "001000", "000000", "000000", "000000"},
       1,
       1,
       3,
       3,
       {"100000", "020000", "002000", "000000", "000000", "000000"}},
      {"lattice up and left over two",
       kVariantMode,
       {"100000", "020000", "002000", "000300", "000000", "000000"},
       4,
       4,
       1,
       1,
       {"300000", "030000", "003000", "000100", "000000", "000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.before, c.mode);
    Jump(K(c.fromX, c.fromY), K(c.toX, c.toY));
    const auto rows = testing::BoardRows(game.play);
    for (int y = 0; y < 6; ++y) EXPECT_EQ(rows[y], c.after[y]) << "row " << y + 1;
    // Pictures are compared with the codes over the whole board, not just along the line of the
    // jump, so a changed square that was not redrawn shows up, and so does a wrongly redrawn one.
    for (int k = 0; k < kCellCount; ++k) {
      const std::int32_t code = game.play.Board(ColumnOf(k), RowOf(k));
      if (code != CellNone) {
        EXPECT_EQ(game.form.Image1[k].picture, PictureOf(kTurtles, code)) << k;
      }
    }
  }
}

// Landing does not turn the jumper: 232100 becomes 123200 with the 2 now on column 4. Only a jump
// by another piece over it can turn it, so the stage is not solved yet.
TEST_F(Jumps, ABellyUpPieceLandsBellyUpAndMustBeTurnedLater) {
  Show({"232100", "000000", "000000", "000000", "000000", "000000"});
  Jump(K(1, 1), K(4, 1));
  EXPECT_EQ(testing::BoardRows(game.play)[0], "123200");
  EXPECT_EQ(game.play.Solved, 0);
}

TEST_F(Jumps, DiscPicturesFollowTheJump) {
  // The piece set is chosen before Show so that the stage is drawn with discs from the start. Disc
  // pictures lie 5 above the turtle ones: 6 instead of 1 for empty, 8 instead of 3 for shell-up.
  game.play.PieceSet = kDiscs;
  Show({"321000", "000000", "000000", "000000", "000000", "000000"});
  Click(K(1, 1));
  EXPECT_EQ(game.form.Image1[0].picture, 10);
  Click(K(3, 1));
  EXPECT_EQ(game.form.Image1[0].picture, 6);
  EXPECT_EQ(game.form.Image1[1].picture, 8);
  EXPECT_EQ(game.form.Image1[2].picture, 8);
}

class History : public testing::PlayFixture {};

// Row 1 swings between two boards: a jump to the right turns 321 into 133, and the jump back turns
// the middle piece again and restores 321. An odd number of jumps leaves 133 and an even number
// 321, for as long as a test needs. Nothing can jump over the lone belly-up piece.
const Rows kShuttle = {"321000", "000000", "000000", "000000", "000002", "000000"};

TEST_F(History, UndoAtTheBottomDoesNothing) {
  Show(kShuttle);
  // Level 0 is the lowest, so undo must not take the count below it. It does not even beep, and
  // the caption stays blank.
  game.Label18Click();
  EXPECT_EQ(game.form.Label20.caption, "");
  EXPECT_EQ(game.play.JumpCount, 0);
  EXPECT_TRUE(host.events.empty());
}

TEST_F(History, UndoTakesJumpsBackOneByOne) {
  Show(kShuttle);
  Jump(K(1, 1), K(3, 1));
  Jump(K(3, 1), K(1, 1));
  EXPECT_EQ(game.play.JumpCount, 2);
  game.Label18Click();
  EXPECT_EQ(game.form.Label20.caption, "1");
  EXPECT_EQ(testing::BoardRows(game.play)[0], "133000");
  EXPECT_EQ(game.form.Image1[2].picture, 3);
  game.Label18Click();
  // Undoing down to the start leaves 0 in the caption, whereas a restart blanks it.
  EXPECT_EQ(game.form.Label20.caption, "0");
  EXPECT_EQ(testing::BoardRows(game.play)[0], "321000");
  EXPECT_EQ(game.form.Image1[0].picture, 3);
  EXPECT_EQ(game.form.Image1[2].picture, 1);
  game.Label18Click();
  EXPECT_EQ(game.play.JumpCount, 0);
  // A new jump writes slot 1 and the log afresh.
  Jump(K(1, 1), K(3, 1));
  EXPECT_EQ(game.play.JumpLog(1, 0), 0);
  EXPECT_EQ(game.play.JumpLog(1, 1), 2);
  EXPECT_EQ(game.play.BoardHistory(1, 3, 1), CellShellUp);
}

// The selection occupies level 2, above the finished jump on level 1, so a single undo removes the
// selection and keeps the jump.
TEST_F(History, UndoWithAPieceSelectedDropsOnlyTheSelection) {
  Show(kShuttle);
  Jump(K(1, 1), K(3, 1));
  Click(K(3, 1));
  EXPECT_EQ(game.play.JumpCount, 2);
  game.Label18Click();
  EXPECT_EQ(game.play.JumpCount, 1);
  EXPECT_EQ(game.play.PieceSelected, 0);
  EXPECT_EQ(game.form.Label20.caption, "1");
  EXPECT_EQ(game.form.Image1[2].picture, 3);
  EXPECT_EQ(testing::BoardRows(game.play)[0], "133000");
  // The next click on an empty square only beeps; the next on a piece selects it.
  host.Clear();
  Click(K(1, 1));
  // Square (1, 1) was a landing square of the dropped selection. A beep instead of a jump proves
  // that the old targets no longer count.
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].kind, HostEvent::Beep);
  Click(K(3, 1));
  EXPECT_EQ(game.play.PieceSelected, 1);
  EXPECT_EQ(game.play.JumpCount, 2);
}

TEST_F(History, RestartWithAPieceSelectedShowsTheStartPosition) {
  Show(kShuttle);
  Jump(K(1, 1), K(3, 1));
  Click(K(3, 1));
  // Unlike undo, a restart drops the selection and the jump below it in one step, from level 2 to
  // level 0.
  game.Label19Click();
  EXPECT_EQ(game.play.JumpCount, 0);
  EXPECT_EQ(game.play.PieceSelected, 0);
  EXPECT_EQ(game.form.Label20.caption, "");
  EXPECT_EQ(testing::BoardRows(game.play)[0], "321000");
  EXPECT_EQ(game.form.Image1[0].picture, 3);
  EXPECT_EQ(game.form.Image1[2].picture, 1);
}

// The piece in row 1 shuttles between columns 1 and 3; the lone piece at (6, 5) keeps the stage
// unsolved.
TEST_F(History, TheNinetyNinthJumpIsDrawnThenTheStageStartsOver) {
  Show(kShuttle);
  // Odd jumps go right and even ones left. After 98 the piece is back on column 1, so the 99th
  // must start there.
  for (int j = 1; j <= 98; ++j) {
    if (j % 2 == 1)
      Jump(K(1, 1), K(3, 1));
    else
      Jump(K(3, 1), K(1, 1));
  }
  ASSERT_TRUE(host.events.empty());
  EXPECT_EQ(game.play.JumpCount, 98);
  Jump(K(1, 1), K(3, 1));
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].text, kLimit);
  EXPECT_EQ(host.events[0].title, "RIREZUR2");
  // The jump was drawn before the box: the piece stands on column 3, the counter says 99.
  EXPECT_EQ(host.events[0].windowThen.Label20.caption, "99");
  // windowThen keeps the form as it was when the box opened. By the time these lines run, the live
  // form already shows the restarted stage.
  EXPECT_EQ(host.events[0].windowThen.Image1[2].picture, 3);
  EXPECT_EQ(host.events[0].windowThen.Image1[0].picture, 1);
  EXPECT_EQ(game.play.JumpCount, 0);
  EXPECT_EQ(game.form.Label20.caption, "");
  EXPECT_EQ(testing::BoardRows(game.play)[0], "321000");
}

// Three shuttles: 97 jumps in row 1, one in row 3 and one in row 5; only the 99th leaves no
// belly-up piece.
TEST_F(History, ANinetyNinthJumpThatSolvesIsRecordedBeforeTheLimit) {
  // An odd 97 jumps leave row 1 at 133, and one jump does the same for each of rows 3 and 5. That
  // makes 97 + 1 + 1 = 99 jumps, and the last belly-up piece turns with the last of them.
  Show({"321000", "000000", "321000", "000000", "321000", "000000"});
  for (int j = 1; j <= 97; ++j) {
    if (j % 2 == 1)
      Jump(K(1, 1), K(3, 1));
    else
      Jump(K(3, 1), K(1, 1));
  }
  Jump(K(1, 3), K(3, 3));
  ASSERT_TRUE(host.events.empty());
  Jump(K(1, 5), K(3, 5));
  ASSERT_EQ(host.events.size(), 1u);
  const HostEvent& box = host.events[0];
  EXPECT_EQ(box.text, kLimit);
  EXPECT_EQ(box.windowThen.Label21.caption, "クリア　おめでとう！");
  EXPECT_EQ(box.windowThen.Label22.caption, "Best solution!");
  EXPECT_EQ(box.windowThen.Label23.caption, "あなたの記録更新！");
  EXPECT_EQ(box.windowThen.Label12.caption, "3");
  EXPECT_EQ(box.windowThen.Label13.caption, "99");
  // Jumps made in succession by the same piece form one move, so the 97 jumps in row 1 count once
  // and the play has 3 moves.
  EXPECT_EQ(game.data.MyMoves(1), 3);
  EXPECT_EQ(game.data.MyJumps(1), 99);
  // Names run row by row over the squares that exist: A to C in row 1, D to F in row 3. Move 2 is
  // therefore D-F.
  EXPECT_EQ(game.data.MySolution(1, 2), "D-F");
  // The fixture's file starts at 99,99. Fewer moves are enough for a new best, although the number
  // of jumps is equal.
  EXPECT_EQ(files.Read("BEST1.txt"), "1\r\n3,99\r\n");
  // After the box the stage starts over, and its records stay.
  EXPECT_EQ(game.play.JumpCount, 0);
  EXPECT_EQ(game.form.Label21.caption, "");
  EXPECT_TRUE(game.form.Image2.visible);
  EXPECT_EQ(game.form.Label15.caption, "3");
}

}  // namespace
}  // namespace rirezur2
