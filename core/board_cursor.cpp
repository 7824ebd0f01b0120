/*
 * Decides where the keyboard cursor goes and keeps form.Cursor up to date. An arrow key enters at
 * MoveCursor: a cursor shown on a shown square steps through CursorStep, any other goes to
 * ShowCursor, which asks CursorSquare and, failing a square there, CursorHome. The squares are
 * judged by their present visibility and places, so they must be drawn and placed before a key is
 * handled.
 */
#include "core/board_cursor.h"

#include <cstdlib>

namespace rirezur2 {

namespace {

// The range is tested before the array is read, so an index outside the board, such as that of a
// cursor without a square, counts as not shown.
bool Shown(const std::array<PictureState, kCellCount>& squares, int k) {
  return k >= 0 && k < kCellCount && squares[static_cast<std::size_t>(k)].visible;
}

// Twice the centre's x, so that half a square's shift stays a whole number.
int DoubleCentreX(const PictureState& square) {
  // A square at left 3480 and 975 wide gives 7935; its true centre, 3967.5, would not fit an int.
  return 2 * square.place.left + square.place.width;
}

int StepInRow(const std::array<PictureState, kCellCount>& squares, int from, int dx) {
  const int y = RowOf(from);
  // Columns run from 1 to kBoardSize. Gaps are stepped over, so the cursor can cross cells that
  // show nothing.
  for (int x = ColumnOf(from) + dx; x >= 1 && x <= kBoardSize; x += dx) {
    if (Shown(squares, CellIndexOf(x, y))) return CellIndexOf(x, y);
  }
  return from;
}

int StepToRow(const std::array<PictureState, kCellCount>& squares, int from, int dy, int centre) {
  // A row without a shown square is passed over, and the search goes on to the next one that way.
  for (int y = RowOf(from) + dy; y >= 1 && y <= kBoardSize; y += dy) {
    int best = kNoCell;
    int bestDistance = 0;
    // Left to right, so that of two as near the left one stays.
    for (int x = 1; x <= kBoardSize; ++x) {
      const int k = CellIndexOf(x, y);
      if (!Shown(squares, k)) continue;
      const int distance = std::abs(DoubleCentreX(squares[static_cast<std::size_t>(k)]) - centre);
      // With each row shifted 540 to the left of the one above, going down from column 2 of row 1
      // has the aim 10095. Columns 2 and 3 of row 2 give 9015 and 11175, both 1080 away; the
      // strict comparison keeps column 2.
      if (best == kNoCell || distance < bestDistance) {
        best = k;
        bestDistance = distance;
      }
    }
    if (best != kNoCell) return best;
  }
  return from;
}

}  // namespace

int CursorStep(const std::array<PictureState, kCellCount>& squares, int from,
               CursorDirection direction) {
  return CursorStep(squares, from, direction, BoardCursorState::kNoAim);
}

int CursorStep(const std::array<PictureState, kCellCount>& squares, int from,
               CursorDirection direction, int aim) {
  if (!Shown(squares, from)) return from;
  // Only Up and Down use the aim; Left and Right go by column alone.
  if (aim == BoardCursorState::kNoAim) aim = CursorAimOf(squares, from);
  switch (direction) {
    case CursorDirection::Left:
      return StepInRow(squares, from, -1);
    case CursorDirection::Right:
      return StepInRow(squares, from, +1);
    case CursorDirection::Up:
      return StepToRow(squares, from, -1, aim);
    case CursorDirection::Down:
      return StepToRow(squares, from, +1, aim);
  }
  return from;
}

int CursorAimOf(const std::array<PictureState, kCellCount>& squares, int k) {
  if (k < 0 || k >= kCellCount) return BoardCursorState::kNoAim;
  return DoubleCentreX(squares[static_cast<std::size_t>(k)]);
}

int CursorHome(const Form1State& form, const PlayState& play) {
  // In the editor a selection left over from play means nothing.
  if (play.EditorActive != 1 && play.PieceSelected == 1 && Shown(form.Image1, play.FromCell))
    return play.FromCell;
  for (int k = 0; k < kCellCount; ++k) {
    if (Shown(form.Image1, k)) return k;
  }
  return kNoCell;
}

int CursorSquare(const Form1State& form, const PlayState& play) {
  // The cursor's own square may have been hidden since it was left there, so its visibility is
  // tested anew each time.
  return Shown(form.Image1, form.Cursor.cell) ? form.Cursor.cell : CursorHome(form, play);
}

void ShowCursor(Form1State& form, const PlayState& play) {
  const int k = CursorSquare(form, play);
  if (k == kNoCell) return;
  // A cursor that comes to a square of its own aims at it.
  if (k != form.Cursor.cell || form.Cursor.aim == BoardCursorState::kNoAim)
    form.Cursor.aim = CursorAimOf(form.Image1, k);
  // Stored only after the test above, which needs the old cell to tell whether the cursor has come
  // to another square.
  form.Cursor.cell = k;
  form.Cursor.shown = true;
}

void MoveCursor(Form1State& form, const PlayState& play, CursorDirection direction) {
  BoardCursorState& cursor = form.Cursor;
  // A cursor whose square has since been hidden is treated like a hidden one: this key only brings
  // it home, and the next one steps.
  if (cursor.shown && Shown(form.Image1, cursor.cell)) {
    cursor.cell = CursorStep(form.Image1, cursor.cell, direction, cursor.aim);
    // Up and Down leave the aim alone, so a run of them through shifted rows does not drift
    // sideways.
    if (direction == CursorDirection::Left || direction == CursorDirection::Right)
      cursor.aim = CursorAimOf(form.Image1, cursor.cell);
    return;
  }
  ShowCursor(form, play);
}

}  // namespace rirezur2
