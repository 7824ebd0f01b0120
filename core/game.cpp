/*
 * Starts the game, resets the play state of a stage and passes every load and save through one
 * fault check. Start-up names the squares and loads the files before it picks a stage and shows
 * it. A fault is shown in a box and then ends the program by an exception, so the steps after a
 * save run only when it succeeded.
 */
#include "core/game.h"

#include <utility>

#include "model/notation.h"

namespace rirezur2 {

Game::Game(Host& host, Persistence& persistence) : host_(host), persistence_(persistence) {}

void Game::Form1Load() {
  InitCellNames();
  model.PieceSet = kTurtles;
  LoadData();
  model.PlayMode = kNormalMode;
  model.CurrentStage = 1;
  ShowStage();
  // The start-up draws the squares and their names once more; it changes nothing on screen.
  PlaceSquares();
  ShowCellNames();
}

void Game::InitCellNames() {
  for (int n = 0; n < kCellNameCount; ++n) model.CellNames(n) = SquareName(n);
}

// Board 0 of the history becomes a copy of the stage, so play and undo work on the copy and leave
// StageCells as it was.
void Game::ResetPlay() {
  GameModel& m = model;
  m.MoveCount = 0;
  m.JumpCount = 0;
  m.PieceSelected = 0;
  for (int y = 1; y <= kBoardSize; ++y) {
    for (int x = 1; x <= kBoardSize; ++x)
      m.BoardHistory(0, x, y) = m.StageCells(m.CurrentStage, x, y);
  }
  for (int j = 1; j < kHistoryBoards; ++j) {
    for (int y = 1; y <= kBoardSize; ++y) {
      for (int x = 1; x <= kBoardSize; ++x) m.BoardHistory(j, x, y) = 0;
    }
  }
  // Targets and logged jumps are numbered from 1, so entry 0 is skipped.
  for (int i = 1; i < kTargetEntries; ++i) m.TargetCells(i) = kNoCell;
  for (int side = 0; side <= 1; ++side) {
    for (int j = 1; j < kJumpLogRows; ++j) m.JumpLog(j, side) = kNoCell;
  }
  for (LabelState& label : form.Label17) {
    label.caption.clear();
    label.visible = false;
  }
  for (LabelState* label : {&form.Label20, &form.Label21, &form.Label22, &form.Label23}) {
    label->caption.clear();
    label->visible = true;
  }
}

void Game::StopOnFault(const std::optional<FileFault>& fault) {
  if (!fault) return;
  host_.MessageBox(fault->Message() + "\r\nプログラムを終了します。", kProgramTitle);
  // EndProgram throws, so control never returns to the caller after a fault.
  EndProgram(host_, 1);
}

void Game::LoadData() {
  StopOnFault(persistence_.LoadData(model));
}

void Game::SaveStageSets() {
  StopOnFault(persistence_.SaveStageSets(model));
}

void Game::SaveBest() {
  StopOnFault(persistence_.SaveBest(model));
}

void Game::SaveMyData() {
  StopOnFault(persistence_.SaveMyData(model));
}

}  // namespace rirezur2
