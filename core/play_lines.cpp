// Lines of jumps beside the clicks: redo, the jumps of a line played before (a replay, a position
// kept from the last run), and the menu items and marks that follow the play state.

#include "core/game.h"
#include "model/jump_rules.h"

namespace rirezur2 {

namespace {

bool IsCell(int k) {
  return k >= 0 && k < kCellCount;
}

int Sign(int v) {
  return (v > 0) - (v < 0);
}

}  // namespace

bool Game::IsJumpAllowed(const Jump& jump) const {
  if (!IsCell(jump.from) || !IsCell(jump.to)) return false;
  const PlayState& m = play;
  const auto codeAt = [&m](int x, int y) { return m.Board(x, y); };
  const std::int32_t piece = m.Board(ColumnOf(jump.from), RowOf(jump.from));
  if (piece != CellBellyUp && piece != CellShellUp) return false;
  return DirectionOfJump(codeAt, m.PlayMode, ColumnOf(jump.from), RowOf(jump.from),
                         ColumnOf(jump.to), RowOf(jump.to))
      .has_value();
}

void Game::RedoJump() {
  PlayState& m = play;
  if (m.EditorActive == 1 || m.RedoLine.empty()) return;
  if (m.PieceSelected == 1) StepBack();
  const Jump next = m.RedoLine.front();
  // The line always goes on from the jumps made; one that does not is dropped, never half made.
  if (!IsJumpAllowed(next)) {
    m.RedoLine.clear();
    ShowPlayCommands();
    return;
  }
  std::vector<Jump> rest(m.RedoLine.begin() + 1, m.RedoLine.end());
  const std::int32_t jumpsBefore = m.JumpCount;
  // The clicks the jump was made with: its solve, its records and the jump limit as for any jump.
  Image1Click(next.from);
  if (m.PieceSelected == 1) Image1Click(next.to);
  // The 99th jump started the stage over, and with it dropped the line.
  if (m.JumpCount == jumpsBefore + 1 && m.PieceSelected == 0) m.RedoLine = std::move(rest);
  ShowPlayCommands();
}

bool Game::PlayLineJump(const Jump& jump) {
  PlayState& m = play;
  if (m.PieceSelected == 1 || m.JumpCount >= kJumpLimit || !IsJumpAllowed(jump)) return false;
  m.FromCell = jump.from;
  m.FromX = ColumnOf(jump.from);
  m.FromY = RowOf(jump.from);
  m.ToCell = jump.to;
  m.ToX = ColumnOf(jump.to);
  m.ToY = RowOf(jump.to);
  // An allowed jump is a straight line: its steps give its direction.
  m.DirX = Sign(m.ToX - m.FromX);
  m.DirY = Sign(m.ToY - m.FromY);
  PushBoard();
  m.Board(m.FromX, m.FromY) += 2;  // as selected, which the jump takes off again
  JumpPiece();
  TestSolved();
  ShowJumpCount();
  return true;
}

bool Game::HasRecordedSolution(std::int32_t slot) const {
  return data.StageCleared(slot) == 1 && data.MyMoves(slot) >= 1 &&
         data.MyMoves(slot) <= kMaxSolutionEntries;
}

void Game::ShowPlayCommands() {
  const bool inPlay = play.EditorActive == 0;
  form.Menu.Redo.enabled = inPlay && !play.RedoLine.empty();
  form.Menu.ReplayMine.enabled = inPlay && HasRecordedSolution(play.CurrentStage);
  form.Menu.ReplayBest.enabled = inPlay;
}

void Game::ShowLandingMarks() {
  form.LandingMarks.clear();
  if (!form.Menu.Landings.checked || play.EditorActive == 1 || play.PieceSelected != 1) return;
  for (int i = 1; i <= play.TargetCount && i < kTargetEntries; ++i)
    form.LandingMarks.push_back(play.TargetCells(i));
}

std::optional<ResumePosition> Game::PositionToResume() const {
  const PlayState& m = play;
  // In the editor, or on an empty set, no stage of the set is shown.
  if (m.EditorActive == 1 || m.CurrentStage < FirstSlot(m.PlayMode) ||
      m.CurrentStage > LastSlot(data, m.PlayMode))
    return std::nullopt;
  ResumePosition position;
  position.mode = m.PlayMode;
  position.slot = m.CurrentStage;
  for (int k = 0; k < kCellCount; ++k)
    position.stage[static_cast<std::size_t>(k)] =
        data.StageCells(m.CurrentStage, ColumnOf(k), RowOf(k));
  position.jumps = LoggedJumps(m, m.JumpCount - m.PieceSelected);
  position.redo = m.RedoLine;
  return position;
}

bool Game::Resume(const ResumePosition& position) {
  const std::int32_t mode = position.mode;
  if (mode != kNormalMode && mode != kVariantMode) return false;
  if (position.slot < FirstSlot(mode) || position.slot > LastSlot(data, mode)) return false;
  for (int k = 0; k < kCellCount; ++k) {
    if (position.stage[static_cast<std::size_t>(k)] !=
        data.StageCells(position.slot, ColumnOf(k), RowOf(k)))
      return false;
  }
  if (position.jumps.size() + position.redo.size() > static_cast<std::size_t>(kMaxLineJumps))
    return false;
  const PlayState playBefore = play;
  const Form1State formBefore = form;
  play.PlayMode = mode;
  play.CurrentStage = position.slot;
  ShowStage();
  bool fits = true;
  for (const Jump& jump : position.jumps) fits = fits && PlayLineJump(jump);
  // The redo line must go on from there: it is played, then taken back.
  const std::int32_t made = play.JumpCount;
  const LabelState counter = form.Label20;
  for (const Jump& jump : position.redo) fits = fits && PlayLineJump(jump);
  if (!fits) {
    play = playBefore;
    form = formBefore;
    return false;
  }
  while (play.JumpCount > made) StepBack();
  TestSolved();
  form.Label20 = counter;
  play.RedoLine = position.redo;
  ShowPlayCommands();
  return true;
}

}  // namespace rirezur2
