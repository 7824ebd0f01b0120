// Playing by keys without a display: the board cursor's moves on small boards of both modes, the
// keys' commands and where they do nothing, and the hint's marks on the board.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/form1_commands.h"
#include "commands/form1_input.h"
#include "commands/hint.h"
#include "core/board_cursor.h"
#include "editor/stage_editor.h"
#include "tests/play_fixture.h"

namespace rirezur2 {
namespace {

using testing::HostEvent;
using testing::Rows;

// A board of squares ('#') and cells without one ('.'), drawn as the window draws the mode: in the
// variant mode each row half a square further left than the row above.
std::array<PictureState, kCellCount> DrawnBoard(const Rows& rows, std::int32_t mode) {
  std::array<PictureState, kCellCount> squares = Form1State::AtStart().Image1;
  for (int k = 0; k < kCellCount; ++k) {
    const int x = ColumnOf(k);
    const int y = RowOf(k);
    squares[k].visible = rows[y - 1][x - 1] == '#';
    squares[k].place.left = 3480 - (mode - 1) * (y - 1) * 540 + (x - 1) * 1080;
  }
  return squares;
}

struct CursorMove {
  const char* rule;
  std::int32_t mode;
  Rows board;
  int fromX, fromY;
  CursorDirection direction;
  int toX, toY;
};

constexpr auto kLeft = CursorDirection::Left;
constexpr auto kRight = CursorDirection::Right;
constexpr auto kUp = CursorDirection::Up;
constexpr auto kDown = CursorDirection::Down;

const CursorMove kCursorMoves[] = {
    {"right passes over cells without a square",
     kNormalMode,
     {"#..#.#", "......", "......", "......", "......", "......"},
     1,
     1,
     kRight,
     4,
     1},
    {"left passes over them too",
     kNormalMode,
     {"#..#.#", "......", "......", "......", "......", "......"},
     6,
     1,
     kLeft,
     4,
     1},
    {"no wrap at the row's last square",
     kNormalMode,
     {"#..#..", "######", "......", "......", "......", "......"},
     4,
     1,
     kRight,
     4,
     1},
    {"no wrap at the row's first square",
     kNormalMode,
     {"..#..#", "######", "......", "......", "......", "......"},
     3,
     1,
     kLeft,
     3,
     1},
    {"down goes straight down",
     kNormalMode,
     {"######", "######", "......", "......", "......", "......"},
     3,
     1,
     kDown,
     3,
     2},
    {"down passes over rows without a square",
     kNormalMode,
     {"..#...", "......", "......", "....#.", "......", "......"},
     3,
     1,
     kDown,
     5,
     4},
    {"down onto the nearest in x, the left one of a tie",
     kNormalMode,
     {"..#...", "#...#.", "......", "......", "......", "......"},
     3,
     1,
     kDown,
     1,
     2},
    {"up onto the nearest in x",
     kNormalMode,
     {"#....#", "......", "...#..", "......", "......", "......"},
     4,
     3,
     kUp,
     6,
     1},
    {"up at the top row stays",
     kNormalMode,
     {"######", "######", "......", "......", "......", "......"},
     2,
     1,
     kUp,
     2,
     1},
    {"down with no square below stays",
     kNormalMode,
     {"######", "......", "......", "......", "......", "......"},
     2,
     1,
     kDown,
     2,
     1},
    {"the bottom row's corner stays",
     kNormalMode,
     {"......", "......", "......", "......", "......", "######"},
     6,
     6,
     kDown,
     6,
     6},
    {"variant: down meets two as near, the left one",
     kVariantMode,
     {"######", "######", "......", "......", "......", "......"},
     3,
     1,
     kDown,
     3,
     2},
    {"variant: up meets two as near, the left one",
     kVariantMode,
     {"######", "######", "......", "......", "......", "......"},
     3,
     2,
     kUp,
     2,
     1},
    {"variant: the shifted row's square is nearer",
     kVariantMode,
     {".#....", "#.#...", "......", "......", "......", "......"},
     2,
     1,
     kDown,
     3,
     2},
    {"normal: the same board is a tie, the left one",
     kNormalMode,
     {".#....", "#.#...", "......", "......", "......", "......"},
     2,
     1,
     kDown,
     1,
     2},
    {"variant: two rows down the shift is a whole square",
     kVariantMode,
     {"#.....", "......", "##....", "......", "......", "......"},
     1,
     1,
     kDown,
     2,
     3},
    {"variant: up from the bottom row's first square",
     kVariantMode,
     {"......", "......", "......", "......", "######", "#....."},
     1,
     6,
     kUp,
     1,
     5},
    {"variant: right along a shifted row",
     kVariantMode,
     {"......", "......", "......", "#.#...", "......", "......"},
     1,
     4,
     kRight,
     3,
     4},
};

TEST(BoardCursor, MovesToTheNextSquareShownAsDrawn) {
  for (const CursorMove& move : kCursorMoves) {
    SCOPED_TRACE(move.rule);
    const auto squares = DrawnBoard(move.board, move.mode);
    const int from = CellIndexOf(move.fromX, move.fromY);
    ASSERT_TRUE(squares[from].visible);
    const int to = CursorStep(squares, from, move.direction);
    EXPECT_EQ(ColumnOf(to), move.toX);
    EXPECT_EQ(RowOf(to), move.toY);
  }
}

TEST(BoardCursor, NeverStandsOnAHiddenSquare) {
  // Any walk over a board with holes, in both modes, stays on shown squares.
  const Rows board = {"#.#.##", "......", ".##.#.", "#....#", "..#...", "##.#.#"};
  for (std::int32_t mode : {kNormalMode, kVariantMode}) {
    const auto squares = DrawnBoard(board, mode);
    int k = 0;
    const CursorDirection walk[] = {kRight, kDown, kDown, kLeft, kDown, kRight, kRight, kUp,
                                    kDown,  kDown, kLeft, kUp,   kUp,   kUp,    kRight, kDown};
    for (int round = 0; round < 3; ++round) {
      for (CursorDirection d : walk) {
        k = CursorStep(squares, k, d);
        ASSERT_TRUE(squares[k].visible) << "mode " << mode << " square " << k;
      }
    }
  }
}

// A play fixture with the window's commands and keys.
class Keys : public testing::PlayFixture {
 protected:
  Keys() : editor(game), commands(game, editor), input(game, editor, commands) {}

  const BoardCursorState& Cursor() const { return game.form.Cursor; }
  // The cursor on square k, aiming at it.
  BoardCursorState At(int k, bool shown) const {
    return BoardCursorState{k, shown, CursorAimOf(game.form.Image1, k)};
  }
  void Press(Form1Key key) { input.Key(key); }
  // A key as the window runs it, with the hint's marks kept or dropped after it.
  void Event(const std::function<void()>& handler) {
    const Form1State before = game.form;
    handler();
    AfterEvent(before, game.form);
  }
  // Moves the cursor, shown, onto square k by arrow keys.
  void MoveTo(int k) {
    if (!Cursor().shown) Press(Form1Key::Left);
    for (int i = 0; i < 12 && RowOf(Cursor().cell) != RowOf(k); ++i)
      Press(RowOf(Cursor().cell) < RowOf(k) ? Form1Key::Down : Form1Key::Up);
    for (int i = 0; i < 12 && Cursor().cell != k; ++i)
      Press(ColumnOf(Cursor().cell) < ColumnOf(k) ? Form1Key::Right : Form1Key::Left);
    ASSERT_EQ(Cursor().cell, k);
  }

  StageEditor editor;
  Form1Commands commands;
  Form1Input input;
};

// A chain of two jumps solves it: A over B to C, on over D to E; F below A.
const Rows kChain = {"321210", "100000", "000000", "000000", "000000", "000000"};

TEST_F(Keys, TheFirstArrowShowsTheCursorOnTheSelectedPieceOrOnAAndShowStageHidesIt) {
  Show({"001321", "000000", "000000", "000000", "000000", "000000"});
  EXPECT_FALSE(Cursor().shown);
  const Form1State before = game.form;
  Press(Form1Key::Right);
  EXPECT_TRUE(Cursor().shown);
  EXPECT_EQ(Cursor().cell, Named("A"));
  // Nothing else on the window changes.
  Form1State others = game.form;
  others.Cursor = before.Cursor;
  EXPECT_EQ(others, before);
  Press(Form1Key::Right);
  EXPECT_EQ(Cursor().cell, Named("B"));

  game.ShowStage();
  EXPECT_EQ(Cursor(), BoardCursorState{});
  Click(Named("C"));  // selected by a click the cursor does not see
  ASSERT_EQ(game.play.PieceSelected, 1);
  Press(Form1Key::Down);
  EXPECT_TRUE(Cursor().shown);
  EXPECT_EQ(Cursor().cell, Named("C"));
}

TEST_F(Keys, PressIsAClickOnTheSquareUnderTheCursor) {
  Show(kChain);
  // Hidden, it only shows the cursor.
  Press(Form1Key::Press);
  EXPECT_TRUE(Cursor().shown);
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(game.play.PieceSelected, 0);

  // An empty square with nothing selected beeps; a piece that cannot jump says so.
  MoveTo(Named("F"));
  Press(Form1Key::Press);
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].kind, HostEvent::Beep);
  MoveTo(Named("B"));
  Press(Form1Key::Press);
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0],
            TwoLines("この駒は他の駒を飛び越せません", "飛び越せる駒を選んで下さい"));

  // A over B to C and on to E: solved, with the record, and the cursor stays on E.
  MoveTo(Named("A"));
  Press(Form1Key::Press);
  EXPECT_EQ(game.play.PieceSelected, 1);
  MoveTo(Named("C"));
  Press(Form1Key::Press);
  EXPECT_EQ(game.play.JumpCount, 1);
  Press(Form1Key::Press);  // the piece that landed, selected to go on
  EXPECT_EQ(game.play.PieceSelected, 1);
  MoveTo(Named("E"));
  Press(Form1Key::Press);
  EXPECT_EQ(game.play.Solved, 1);
  EXPECT_EQ(game.data.MyMoves(1), 1);
  EXPECT_EQ(game.data.MyJumps(1), 2);
  EXPECT_EQ(game.data.MySolution(1, 1), "A-CE");
  EXPECT_EQ(Cursor(), At(Named("E"), true));
}

TEST_F(Keys, AMouseClickMovesTheCursorAndHidesItUntilTheNextKey) {
  Show(kChain);
  MoveTo(Named("B"));
  input.ClickSquare(Named("A"));
  EXPECT_EQ(Cursor(), At(Named("A"), false));
  EXPECT_EQ(game.play.PieceSelected, 1);
  Press(Form1Key::Right);  // shows it where it is
  EXPECT_EQ(Cursor(), At(Named("A"), true));
  // Tab away hides it; back on the board it shows where it was.
  input.BoardLeft();
  EXPECT_FALSE(Cursor().shown);
  input.BoardFocused();
  EXPECT_EQ(Cursor(), At(Named("A"), true));
}

TEST_F(Keys, TheCommandKeysDoWhatTheirControlsDo) {
  Show(kChain);
  Jump(Named("A"), Named("C"));
  Press(Form1Key::Undo);
  EXPECT_EQ(game.play.JumpCount, 0);
  Jump(Named("A"), Named("C"));
  MoveTo(Named("B"));
  Press(Form1Key::Restart);
  EXPECT_EQ(game.play.JumpCount, 0);
  EXPECT_EQ(Cursor(), BoardCursorState{});  // the stage is shown afresh
  Press(Form1Key::Next);
  EXPECT_EQ(game.play.CurrentStage, 1);  // a set of one stage
  Press(Form1Key::Back);
  EXPECT_EQ(game.play.CurrentStage, 1);
  EXPECT_EQ(game.data.StageLevel(1), 1);
  Press(Form1Key::Level);  // the level is the editor's only
  EXPECT_EQ(game.data.StageLevel(1), 1);
  EXPECT_TRUE(host.events.empty());
}

TEST_F(Keys, InTheEditorThePlayKeysDoNothingAndTheCursorGoesOverEveryCell) {
  Show(kChain);
  Jump(Named("A"), Named("C"));
  Click(Named("D"));  // selected when the editor opens
  commands.MenuEditor();
  ASSERT_EQ(game.play.EditorActive, 1);
  const PlayState play = game.play;
  const Form1State form = game.form;
  for (Form1Key key : {Form1Key::Undo, Form1Key::Restart, Form1Key::Back, Form1Key::Next}) {
    Press(key);
    EXPECT_EQ(game.play.JumpCount, play.JumpCount);
    EXPECT_EQ(game.play.CurrentStage, play.CurrentStage);
    EXPECT_EQ(game.form, form);
  }
  // The cursor starts on the board's first cell, whatever was selected, and reaches a corner
  // that has no square yet; Press cycles it.
  Press(Form1Key::Down);
  EXPECT_EQ(Cursor().cell, 0);
  MoveTo(CellIndexOf(6, 6));
  Press(Form1Key::Press);
  Press(Form1Key::Press);
  EXPECT_EQ(game.data.StageCells(game.play.CurrentStage, 6, 6), CellBellyUp);
  EXPECT_EQ(game.form.Image1[CellIndexOf(6, 6)].picture, CellBellyUp);
  for (int level : {2, 3, 4, 5, 1}) {
    Press(Form1Key::Level);
    EXPECT_EQ(game.data.StageLevel(game.play.CurrentStage), level);
  }
  EXPECT_TRUE(host.events.empty());
  // Leaving the editor shows a stage: the cursor is hidden, and comes back on A.
  editor.Command2Click();
  EXPECT_FALSE(Cursor().shown);
  Press(Form1Key::Up);
  EXPECT_EQ(Cursor().cell, Named("A"));
}

// Up and Down aim at the column where the last Left, Right or click left the cursor, as text
// editors do: Down then Up, and Up then Down, come back to the square they left from, on both
// lattices, over holes, and in the editor where every cell shows. On the variant mode's shifted
// rows a walk down no longer drifts left: it comes back up the way it went.
TEST_F(Keys, DownThenUpAndUpThenDownComeBackToTheSameSquare) {
  const Rows kFull = {"111111", "111111", "111111", "111111", "111111", "111111"};
  const Rows kHoles = {"101011", "001000", "111100", "010101", "110011", "100010"};
  struct Board {
    const char* name;
    Rows rows;
    std::int32_t mode;
    bool editor;
  };
  const Board boards[] = {
      {"full, normal", kFull, kNormalMode, false},
      {"full, variant", kFull, kVariantMode, false},
      {"holes, normal", kHoles, kNormalMode, false},
      {"holes, variant", kHoles, kVariantMode, false},
      {"the editor, variant", kHoles, kVariantMode, true},
  };
  for (const Board& b : boards) {
    SCOPED_TRACE(b.name);
    Show(b.rows, b.mode);
    if (b.editor) commands.MenuEditor();
    for (int k = 0; k < kCellCount; ++k) {
      if (!game.form.Image1[k].visible) continue;
      for (const auto& [there, back] :
           {std::pair{Form1Key::Down, Form1Key::Up}, std::pair{Form1Key::Up, Form1Key::Down}}) {
        input.ClickSquare(k);  // sets the column, as Left and Right do
        Press(there);          // shows the cursor where it is
        ASSERT_EQ(Cursor().cell, k);
        // Out as far as the board goes, and back as many steps.
        std::vector<int> way{k};
        for (int step = 0; step < kBoardSize; ++step) {
          Press(there);
          if (Cursor().cell != way.back()) way.push_back(Cursor().cell);
        }
        for (std::size_t step = 1; step < way.size(); ++step) {
          Press(back);
          EXPECT_EQ(Cursor().cell, way[way.size() - 1 - step]) << "from " << k;
        }
      }
    }
    host.Clear();
    if (b.editor) editor.Command2Click();
  }
  // Left and Right set the column anew: down from the third square of row 1 of the variant
  // lattice to row 2, Right twice, and Up goes above the square Right reached, not back.
  Show(kFull, kVariantMode);
  input.ClickSquare(CellIndexOf(3, 1));
  Press(Form1Key::Down);  // shows it
  Press(Form1Key::Down);
  ASSERT_EQ(Cursor().cell, CellIndexOf(3, 2));  // of (3, 2) and (4, 2), as near, the left one
  Press(Form1Key::Right);
  Press(Form1Key::Right);
  Press(Form1Key::Up);
  EXPECT_EQ(Cursor().cell, CellIndexOf(4, 1));
}

TEST_F(Keys, ABoardWithoutSquaresHasNoCursor) {
  Show({"000000", "000000", "000000", "000000", "000000", "000000"});
  for (Form1Key key : {Form1Key::Left, Form1Key::Down, Form1Key::Press}) Press(key);
  EXPECT_EQ(Cursor(), BoardCursorState{});
  EXPECT_TRUE(host.events.empty());
}

TEST_F(Keys, TheHintMarksItsMoveUntilAnythingElseChanges) {
  Show(kChain);
  Event([this] { commands.MenuHint(); });
  ASSERT_EQ(host.Messages().size(), 1u);
  // Its box goes over the records, right of the board in either mode.
  const HostEvent& box = host.events.back();
  EXPECT_EQ(box.area, kHintBoxArea);
  EXPECT_GE(box.area.left, 3480 + 5 * 1080 + 975);
  EXPECT_EQ(box.area.left + box.area.width, 15240);
  // The marks show once the box is closed: the piece, then each landing square.
  EXPECT_TRUE(box.windowThen.HintMarks.empty());
  const std::vector<int> marks = {Named("A"), Named("C"), Named("E")};
  EXPECT_EQ(game.form.HintMarks, marks);

  // Moving the cursor and a click that only beeps change nothing; a selection does.
  Event([this] { MoveTo(Named("F")); });
  Event([this] { input.Key(Form1Key::Press); });
  ASSERT_EQ(host.Count(HostEvent::Beep), 1);
  EXPECT_EQ(game.form.HintMarks, marks);
  Event([this] { input.ClickSquare(Named("A")); });
  EXPECT_TRUE(game.form.HintMarks.empty());

  // Asked again, the move goes on from C; ShowStage takes the marks away.
  Event([this] { Click(Named("C")); });
  Event([this] { commands.MenuHint(); });
  EXPECT_EQ(host.Messages().back(),
            TwoLines("次の一手：続けて C-E", "最善に進めると 1 手 2 ジャンプで解けます"));
  EXPECT_EQ(game.form.HintMarks, (std::vector<int>{Named("C"), Named("E")}));
  Event([this] { game.Label19Click(); });
  EXPECT_TRUE(game.form.HintMarks.empty());

  // No marks where the hint names no move.
  Show({"300000", "000000", "000000", "000000", "000000", "000000"});
  Event([this] { commands.MenuHint(); });
  EXPECT_EQ(host.Messages().back(), "もう解けています");
  EXPECT_TRUE(game.form.HintMarks.empty());
}

TEST(HintedMoveSquares, ThePieceThenEachLandingOfTheFirstMove) {
  EXPECT_TRUE(HintedMoveSquares({}).empty());
  EXPECT_EQ(HintedMoveSquares({Jump{0, 2}}), (std::vector<int>{0, 2}));
  // A move that comes back to where it started names the square twice; the next move is not
  // part of it.
  EXPECT_EQ(HintedMoveSquares({Jump{0, 2}, Jump{2, 14}, Jump{14, 0}, Jump{7, 9}}),
            (std::vector<int>{0, 2, 14, 0}));
}

}  // namespace
}  // namespace rirezur2
