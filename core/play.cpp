// Board clicks, the selection with its landing squares, the jump with its turning, and the jump
// history (undo, restart and the limit of 99 jumps).

#include "core/game.h"
#include "model/jump_rules.h"

namespace rirezur2 {

namespace {

constexpr const char* kCannotJump1 = "この駒は他の駒を飛び越せません";
constexpr const char* kCannotJump2 = "飛び越せる駒を選んで下さい";
constexpr const char* kNotThere1 = "この駒はそこには行けません";
constexpr const char* kNotThere2 = "他の駒を飛び越して下さい";
constexpr const char* kLimit1 = "いい加減にして";
constexpr const char* kLimit2 = "やり直して下さい！";

// A `for v = from To to Step step` loop over whole numbers, counting down for a negative step.
template <class Body>
void CountedLoop(std::int32_t& v, int from, int to, int step, Body body) {
  if (step == 0) return;  // a jump always has a direction; never loop forever on a bad one
  // v is a reference to a play state field, so body reads the position from ScanX or ScanY itself.
  // From 4 to 2 with step -1 it visits 4, 3, 2; when from already lies past to, body does not run.
  for (v = from; step > 0 ? v <= to : v >= to; v += step) body();
}

}  // namespace

// ---- Cell clicks -------------------------------------------------------------------------------

void Game::TakeClickedCell(int k) {
  play.CellIndex = k;
  play.CellX = ColumnOf(k);
  play.CellY = RowOf(k);
}

// PlayClick returns early in many places, so the marks and menu items are refreshed here, after
// whichever path it took. RedoJump also comes through here to repeat a jump as two clicks.
void Game::Image1Click(int k) {
  if (k < 0 || k >= kCellCount) return;
  PlayClick(k);
  ShowLandingMarks();
  ShowPlayCommands();
}

void Game::PlayClick(int k) {
  PlayState& m = play;
  TakeClickedCell(k);
  if (m.EditorActive == 1) {
    if (squareEditor_ != nullptr) squareEditor_->EditSquare(k, ClickButton::Left);
    return;
  }
  const std::int32_t c = m.Board(m.CellX, m.CellY);
  if (c == CellNone) return;
  if (c == CellEmpty && m.PieceSelected == 0) {
    host_.Beep();
    return;
  }
  // The refusals in FindTargets and CheckTarget lower JumpCount after this, so they show the
  // counter again themselves.
  ShowJumpCount();
  if (c != CellEmpty && m.PieceSelected == 0) {
    SelectPiece();
    FindTargets();
    return;
  }
  if (c != CellEmpty) {
    host_.Beep();  // a piece while one is selected, the selected one included
    return;
  }
  CheckTarget();
  if (m.JumpOK == 1 && m.PieceSelected == 1) {
    m.RedoLine.clear();  // a jump of the player's own: what was taken back is not its future
    MakeJump();
  }
  // A selection alone raises JumpCount but has returned above, and a refused landing has lowered
  // it again, so this fires only once the last jump is really made. Coming after MakeJump, it lets
  // a solve by that jump be recorded first.
  if (m.JumpCount == kJumpLimit) JumpLimit();
}

void Game::Image1RightClick(int k) {
  if (k < 0 || k >= kCellCount || play.EditorActive != 1) return;
  TakeClickedCell(k);
  if (squareEditor_ != nullptr) squareEditor_->EditSquare(k, ClickButton::Right);
}

// The board is pushed before the piece is marked, so the slot below keeps the unmarked position to
// go back to. JumpCount therefore already counts the coming jump while a piece is selected.
void Game::SelectPiece() {
  PlayState& m = play;
  PushBoard();
  m.Board(m.CellX, m.CellY) += 2;
  ShowSquarePicture(m.CellIndex, m.Board(m.CellX, m.CellY));
  m.FromCell = m.CellIndex;
  m.FromX = m.CellX;
  m.FromY = m.CellY;
}

// With 3 jumps made, slot 3 is copied to slot 4 and JumpCount becomes 4; later changes touch only
// slot 4.
void Game::PushBoard() {
  PlayState& m = play;
  for (int y = 1; y <= kBoardSize; ++y) {
    for (int x = 1; x <= kBoardSize; ++x) {
      m.BoardHistory(m.JumpCount + 1, x, y) = m.BoardHistory(m.JumpCount, x, y);
    }
  }
  m.JumpCount += 1;
}

// Needs the From fields set by SelectPiece. JumpOK carries the answer of each helper back to this
// loop, and PieceSelected becomes 1 only when at least one landing square was found.
void Game::FindTargets() {
  PlayState& m = play;
  m.TargetCount = 0;
  m.JumpOK = 0;
  for (int i = 1; i < kTargetEntries; ++i) m.TargetCells(i) = kNoCell;
  for (const Direction& d : kSearchOrder) {
    m.DirX = d.dx;
    m.DirY = d.dy;
    m.ScanX = m.FromX + m.DirX;
    m.ScanY = m.FromY + m.DirY;
    CheckNeighbour();
    if (m.JumpOK == 1 && IsDirectionOfMode(m.PlayMode, m.DirX, m.DirY)) ScanDirection();
  }
  if (m.TargetCount > 0) {
    m.PieceSelected = 1;
    return;
  }
  host_.MessageBox(TwoLines(kCannotJump1, kCannotJump2), kProgramTitle);
  DropSelection();
  // Lowered only after DropSelection, which must take the mark off in the pushed slot; the slot
  // below never had it.
  m.JumpCount -= 1;
  ShowJumpCount();
}

void Game::DropSelection() {
  PlayState& m = play;
  m.Board(m.FromX, m.FromY) -= 2;
  ShowSquarePicture(m.FromCell, m.Board(m.FromX, m.FromY));
  m.PieceSelected = 0;
}

void Game::CheckNeighbour() {
  const PlayState& m = play;
  const auto codeAt = [&m](int x, int y) { return m.Board(x, y); };
  play.JumpOK = IsPieceAt(codeAt, m.ScanX, m.ScanY) ? 1 : 0;
}

// Step counts squares from the piece to its landing square, 0 meaning none. From (2,3) in
// direction (1,0), step 3 lands on (5,3), over the squares (3,3) and (4,3).
void Game::ScanDirection() {
  PlayState& m = play;
  const auto codeAt = [&m](int x, int y) { return m.Board(x, y); };
  const int step = LandingStep(codeAt, m.FromX, m.FromY, m.DirX, m.DirY);
  if (step == 0) {
    m.JumpOK = 0;
    return;
  }
  m.ScanX = m.FromX + step * m.DirX;
  m.ScanY = m.FromY + step * m.DirY;
  m.JumpOK = 1;
  m.TargetCount += 1;
  m.TargetCells(m.TargetCount) = CellIndexOf(m.ScanX, m.ScanY);
  m.TargetDX(m.TargetCount) = m.DirX;
  m.TargetDY(m.TargetCount) = m.DirY;
}

void Game::CheckTarget() {
  PlayState& m = play;
  m.ToCell = m.CellIndex;
  m.ToX = m.CellX;
  m.ToY = m.CellY;
  m.JumpOK = 0;
  for (int i = 1; i <= m.TargetCount; ++i) {
    if (m.TargetCells(i) == m.ToCell) {
      m.JumpOK = 1;
      // The search left DirX and DirY at the last direction it tried, so the direction stored with
      // this landing square is restored; JumpPiece picks the line of pieces to turn by it.
      m.DirX = m.TargetDX(i);
      m.DirY = m.TargetDY(i);
      return;
    }
  }
  host_.MessageBox(TwoLines(kNotThere1, kNotThere2), kProgramTitle);
  // A wrong landing square also ends the selection, so the player has to choose a piece again.
  DropSelection();
  m.JumpCount -= 1;
  ShowJumpCount();
}

// ---- Jumps -------------------------------------------------------------------------------------

void Game::MakeJump() {
  // The move text and records belong here and not in JumpPiece, which PlayLineJump shares for
  // lines that must leave the records alone.
  PlayState& m = play;
  JumpPiece();
  TestSolved();
  if (m.Solved == 1) {
    BuildMoveText();
    RecordClear();
  }
}

void Game::JumpPiece() {
  PlayState& m = play;
  // Takes off the selection mark and is read before the square is emptied. The jumping piece keeps
  // its side; only those between turn.
  const std::int32_t moving = m.Board(m.FromX, m.FromY) - 2;
  m.Board(m.ToX, m.ToY) = moving;
  ShowSquarePicture(m.ToCell, moving);
  m.Board(m.FromX, m.FromY) = CellEmpty;
  ShowSquarePicture(m.FromCell, CellEmpty);
  if (m.DirY == 0) TurnRow();
  if (m.DirX == 0) TurnColumn();
  if (m.DirY != 0 && m.DirX != 0) TurnDiagonal();
  // PushBoard has already raised JumpCount, so the first jump is logged in row 1.
  m.JumpLog(m.JumpCount, 0) = m.FromCell;
  m.JumpLog(m.JumpCount, 1) = m.ToCell;
  m.PieceSelected = 0;
}

void Game::TurnRow() {
  PlayState& m = play;
  m.ScanY = m.FromY;
  // Both ends are left out: a jump from column 5 to column 2 turns columns 4 and 3.
  CountedLoop(m.ScanX, m.FromX + m.DirX, m.ToX - m.DirX, m.DirX, [this] { TurnPiece(); });
}

void Game::TurnColumn() {
  PlayState& m = play;
  m.ScanX = m.FromX;
  CountedLoop(m.ScanY, m.FromY + m.DirY, m.ToY - m.DirY, m.DirY, [this] { TurnPiece(); });
}

void Game::TurnDiagonal() {
  PlayState& m = play;
  int t = 1;
  // The loop drives only ScanX, while t gives the matching row. From (1,4) to (4,1) it turns
  // (2,3), then (3,2).
  CountedLoop(m.ScanX, m.FromX + m.DirX, m.ToX - m.DirX, m.DirX, [&] {
    m.ScanY = m.FromY + m.DirY * t;
    TurnPiece();
    ++t;
  });
}

void Game::TurnPiece() {
  PlayState& m = play;
  const std::int32_t turned = TurnedCode(m.Board(m.ScanX, m.ScanY));
  m.Board(m.ScanX, m.ScanY) = turned;
  ShowSquarePicture(CellIndexOf(m.ScanX, m.ScanY), turned);
}

void Game::TestSolved() {
  const PlayState& m = play;
  play.Solved = IsSolvedBoard([&m](int x, int y) { return m.Board(x, y); }) ? 1 : 0;
}

// ---- History -----------------------------------------------------------------------------------

void Game::Label18Click() {
  PlayState& m = play;
  if (m.JumpCount == 0) return;
  // With a piece selected, the step taken back is only the selection, which has no logged jump, so
  // the redo line stays as it is. Otherwise the log is read before StepBack lowers JumpCount.
  if (m.PieceSelected == 0) {
    // The jump taken back is the first to make again.
    m.RedoLine.insert(m.RedoLine.begin(),
                      Jump{m.JumpLog(m.JumpCount, 0), m.JumpLog(m.JumpCount, 1)});
    // Taking back the jump that solved the stage takes back what its solve showed; the clear mark
    // stays, as the stage has been cleared.
    if (IsSolvedBoard([&m](int x, int y) { return m.Board(x, y); })) {
      for (LabelState* label : {&form.Label21, &form.Label22, &form.Label23})
        label->caption.clear();
    }
  }
  StepBack();
  ShowLandingMarks();
  ShowPlayCommands();
}

void Game::StepBack() {
  PlayState& m = play;
  if (m.JumpCount == 0) return;
  // The earlier board still lies whole in its slot, so no turn has to be reversed; lowering the
  // count and redrawing is enough.
  m.JumpCount -= 1;
  m.PieceSelected = 0;
  ShowJumpCount();
  for (int k = 0; k < kCellCount; ++k) ShowSquarePicture(k, m.Board(ColumnOf(k), RowOf(k)));
}

void Game::Label19Click() {
  PlayState& m = play;
  // The whole line played so far can be made again from the start, jump by jump.
  std::vector<Jump> line = LoggedJumps(m, m.JumpCount - m.PieceSelected);
  // With 3 jumps made and 2 taken back, the line holds those 3, then the 2. It is gathered before
  // ShowStage, which starts the stage over and drops the redo line.
  line.insert(line.end(), m.RedoLine.begin(), m.RedoLine.end());
  ShowStage();
  m.RedoLine = std::move(line);
  ShowPlayCommands();
}

// Starting over puts JumpCount back to 0, by which RedoJump can tell that the rest of its line
// must not be restored.
void Game::JumpLimit() {
  host_.MessageBox(TwoLines(kLimit1, kLimit2), kProgramTitle);
  ShowStage();
}

}  // namespace rirezur2
