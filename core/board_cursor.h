#pragma once

// The board cursor of the keyboard, and where its keys move it. The cursor stands only on a square
// that the board shows: never on a cell without a square, nor on one hidden. Left and Right go to
// the next shown square of the same row; Up and Down to the nearest row that way that shows a
// square, onto its square whose centre, as drawn, is nearest in x to the cursor's aim (the left
// one of two as near), which serves the variant mode's shifted rows as well. The aim is where the
// last Left, Right or click left the cursor, as in a text editor, so that Down and then Up come
// back to the same square on both lattices. At an edge the cursor stays.

#include <array>

#include "core/form1_state.h"
#include "core/play_state.h"
#include "model/model.h"

namespace rirezur2 {

enum class CursorDirection { Left, Right, Up, Down };

// The square one step from `from` in `direction` among the shown squares of `squares`, by their
// visibility and places; `from` itself where there is none that way.
int CursorStep(const std::array<PictureState, kCellCount>& squares, int from,
               CursorDirection direction);
// The same, Up and Down aiming at `aim` (twice an x in twips, as BoardCursorState::aim holds it)
// instead of the centre of `from`; BoardCursorState::kNoAim aims at that centre.
int CursorStep(const std::array<PictureState, kCellCount>& squares, int from,
               CursorDirection direction, int aim);

// The aim of a cursor left on square k: twice the x of its centre as drawn.
int CursorAimOf(const std::array<PictureState, kCellCount>& squares, int k);

// Where the cursor appears when it has no square: on the selected piece during play, else on the
// first shown square in naming order (A). kNoCell on a board that shows no square.
int CursorHome(const Form1State& form, const PlayState& play);

// The square under the cursor, shown or not: its own, or its home while it has none.
int CursorSquare(const Form1State& form, const PlayState& play);

// Shows the cursor on the square under it; nothing on a board without a shown square.
void ShowCursor(Form1State& form, const PlayState& play);

// An arrow key: a hidden cursor is shown where it stands and does not move; a shown one steps.
// Left and Right set the aim anew; Up and Down keep it.
void MoveCursor(Form1State& form, const PlayState& play, CursorDirection direction);

}  // namespace rirezur2
