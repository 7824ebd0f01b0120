// Drawing a stage and its panels into the main window's control state.

#include "core/game.h"
#include "core/stage_texts.h"
#include "model/notation.h"
#include "model/number_text.h"

namespace rirezur2 {

// Redraws what depends on play.CurrentStage and play.PlayMode, so both must be set before the
// call. The pictures come from the stage as kept in the data, not from a board in play.
void Game::ShowStage() {
  // A stage shown afresh has no cursor until the next key, and no hint on its squares.
  form.Cursor = BoardCursorState{};
  form.HintMarks.clear();
  ShowModeName();
  ShowStageNumber();
  ResetPlay();
  PlaceSquares();
  ShowCellNames();
  for (int k = 0; k < kCellCount; ++k)
    ShowSquarePicture(k, data.StageCells(play.CurrentStage, ColumnOf(k), RowOf(k)));
  ShowLevel();
  ShowClearMark();
  ShowBestRecord();
  ShowMyRecord();
  ShowPlayCommands();
  ShowLandingMarks();
}

void Game::ShowSquarePicture(int k, std::int32_t code) {
  PictureState& image = form.Image1.at(static_cast<std::size_t>(k));
  // Only the visibility changes here; the picture number and the place stay as they were.
  if (code == CellNone) {
    image.visible = false;
    return;
  }
  image.picture = PictureOf(play.PieceSet, code);
  image.visible = true;
}

void Game::ShowModeName() {
  form.Label24.caption = ModeName(play.PlayMode);
  form.Label24.visible = true;
}

void Game::ShowStageNumber() {
  form.Label1.caption = SignedNumber(ShownStageNumber(play.CurrentStage, play.PlayMode));
  form.Label1.visible = true;
}

void Game::PlaceSquares() {
  for (int k = 0; k < kCellCount; ++k) {
    // Mode 1 makes the row term zero, giving a square grid. Mode 2 moves each row 540, half the
    // column pitch, further left than the one above: row 3, column 2 lands at 3480 - 1080 + 1080 =
    // 3480. The tops are not touched, as they are the same in both modes.
    const int left = 3480 - (play.PlayMode - 1) * (RowOf(k) - 1) * 540 + (ColumnOf(k) - 1) * 1080;
    form.Image1[k].place.left = left;
    form.Label2[k].place.left = left;
  }
}

void Game::ShowCellNames() {
  // The names are worked out for the stage as a whole, then handed out by cell index; a cell
  // without a square only has its label hidden.
  const SquareNames names = NameSquaresOfStage(data, play.CurrentStage);
  for (int k = 0; k < kCellCount; ++k) {
    LabelState& name = form.Label2[k];
    if (data.StageCells(play.CurrentStage, ColumnOf(k), RowOf(k)) != CellNone) {
      name.caption = names[static_cast<std::size_t>(k)];
      name.visible = true;
    } else {
      name.visible = false;
    }
  }
}

void Game::ShowJumpCount() {
  form.Label20.caption = PlainNumber(play.JumpCount);
  form.Label20.visible = true;
}

void Game::ShowLevel() {
  form.Label8.caption = LevelStars(data.StageLevel(play.CurrentStage));
  form.Label8.visible = true;
}

void Game::ShowClearMark() {
  // Any value other than 1 hides the mark.
  form.Image2.visible = data.StageCleared(play.CurrentStage) == 1;
}

void Game::ShowMyRecord() {
  const std::int32_t s = play.CurrentStage;
  // The captions are written whether or not the stage is cleared; the visibility set below decides
  // if they are seen.
  form.Label15.caption = PlainNumber(data.MyMoves(s));
  form.Label16.caption = PlainNumber(data.MyJumps(s));
  if (data.StageCleared(s) == 1) {
    form.Label15.visible = true;
    form.Label16.visible = true;
  }
  if (data.StageCleared(s) == 0) {
    form.Label15.visible = false;
    form.Label16.visible = false;
    return;
  }
  // The whole list is emptied first, so a shorter solution leaves no lines of a longer one behind
  // it.
  for (LabelState& label : form.Label17) {
    label.caption.clear();
    label.visible = false;
  }
  // Moves count from 1 and labels from 0, so move 1 goes to Label17[0]. Moves beyond
  // kSolutionListSize are not listed, though Label15 still gives the full number.
  for (int i = 1; i <= data.MyMoves(s); ++i) {
    if (i > kSolutionListSize) break;
    LabelState& label = form.Label17[static_cast<std::size_t>(i - 1)];
    label.caption = data.MySolution(s, i);
    label.visible = true;
  }
}

void Game::ShowBestRecord() {
  const std::int32_t s = play.CurrentStage;
  form.Label12.caption = PlainNumber(data.BestMoves(s));
  form.Label13.caption = PlainNumber(data.BestJumps(s));
  // Each label is judged by its own field, so one can show while the other is hidden. This differs
  // from the stage list, where one missing half empties the whole record.
  form.Label12.visible = data.BestMoves(s) != kNoRecord;
  form.Label13.visible = data.BestJumps(s) != kNoRecord;
}

}  // namespace rirezur2
