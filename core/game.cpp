#include "core/game.h"

namespace rirezur2 {

Game::Game(Host& host, Persistence& persistence) : host_(host), persistence_(persistence) {}

void Game::Form1Load() {
  // The squares' names are a rule (model/notation.h), not a table to fill first.
  play.PieceSet = kTurtles;
  LoadData();
  play.PlayMode = kNormalMode;
  play.CurrentStage = 1;
  ShowStage();
  // The start-up draws the squares and their names once more; it changes nothing on screen.
  PlaceSquares();
  ShowCellNames();
}

void Game::ResetPlay() {
  PlayState& m = play;
  m.MoveCount = 0;
  m.JumpCount = 0;
  m.PieceSelected = 0;
  m.RedoLine.clear();
  for (int y = 1; y <= kBoardSize; ++y) {
    for (int x = 1; x <= kBoardSize; ++x)
      m.BoardHistory(0, x, y) = data.StageCells(m.CurrentStage, x, y);
  }
  for (int j = 1; j < kHistoryBoards; ++j) {
    for (int y = 1; y <= kBoardSize; ++y) {
      for (int x = 1; x <= kBoardSize; ++x) m.BoardHistory(j, x, y) = 0;
    }
  }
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
  StopOnFault(persistence_.LoadData(data));
}

void Game::SaveStageSets() {
  StopOnFault(persistence_.SaveStageSets(data));
}

void Game::SaveBest() {
  StopOnFault(persistence_.SaveBest(data));
}

void Game::SaveMyData() {
  StopOnFault(persistence_.SaveMyData(data));
}

bool Game::RoomForStage() {
  if (!IsSetFull(data, play.PlayMode)) return true;
  host_.MessageBox(kFullSetMessage, kProgramTitle);
  return false;
}

std::int32_t Game::AppendStage(PlayResult best) {
  const std::int32_t s = NextSlot(data, play.PlayMode);
  StageCount(data, play.PlayMode) += 1;
  data.BestMoves(s) = best.moves;
  data.BestJumps(s) = best.jumps;
  data.MyMoves(s) = kNoRecord;
  data.MyJumps(s) = kNoRecord;
  data.StageCleared(s) = 0;
  // The MYDATA block of a stage without a record holds kNoRecord solution lines, all empty.
  for (int i = 1; i <= kNoRecord; ++i) data.MySolution(s, i).clear();
  SaveStageSets();
  // The BEST files go last: their count is the one in force at start-up, and a MYDATA file must
  // hold a block for each stage it counts. Stopped after any one file (the machine going down,
  // a failed write), the folder then still loads: without the new stage, or with it whole.
  SaveMyData();
  SaveBest();
  return s;
}

}  // namespace rirezur2
