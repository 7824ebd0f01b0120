#pragma once

// The one game object: the model, the main window's control state, and the procedures of start-up,
// display, play, history and records. Procedures take no arguments and share their inputs and
// results through the model's fields, as the game's design names them.

#include <optional>
#include <string>

#include "core/form1_state.h"
#include "core/host.h"
#include "core/persistence.h"
#include "model/model.h"

namespace rirezur2 {

// The mouse button of a board click, or the key that stands for it.
enum class ClickButton { Left, Right };

// The stage editor takes board clicks while it is open.
class SquareEditor {
 public:
  virtual ~SquareEditor() = default;
  virtual void EditSquare(ClickButton button) = 0;
};

class Game {
 public:
  // `persistence` keeps the six files: it is read at start-up and written on every change.
  Game(Host& host, Persistence& persistence);

  GameModel model;
  Form1State form = Form1State::AtStart();

  Host& host() { return host_; }
  void SetSquareEditor(SquareEditor* editor) { squareEditor_ = editor; }

  // ---- Start-up and play state ----
  void Form1Load();  // the start-up sequence
  void InitCellNames();
  void ResetPlay();
  // Reads the six files; on a fault shows it and ends the program.
  void LoadData();
  // Rewrite a pair of files; on a failure show it and end the program.
  void SaveStageSets();
  void SaveBest();
  void SaveMyData();

  // ---- Display ----
  void ShowStage();
  void ShowModeName();
  void ShowStageNumber();
  void PlaceSquares();
  void ShowCellNames();
  void ShowJumpCount();
  void ShowLevel();
  void ShowClearMark();
  void ShowMyRecord();
  void ShowBestRecord();
  // Image1(k) shows the play picture of a code (hidden for CellNone).
  void ShowSquarePicture(int k, std::int32_t code);

  // ---- Cell clicks, selection and targets ----
  void Image1Click(int k);
  // The right button on a square: only the editor has a use for it; in play it does nothing.
  void Image1RightClick(int k);
  void SelectPiece();
  void PushBoard();
  void FindTargets();
  void DropSelection();
  void CheckNeighbour();
  void ScanDirection();
  void CheckTarget();

  // ---- Jumps ----
  void MakeJump();
  void TurnRow();
  void TurnColumn();
  void TurnDiagonal();
  void TurnPiece();
  void TestSolved();

  // ---- History ----
  void Label18Click();  // １手戻し
  void Label19Click();  // やり直し
  void JumpLimit();

  // ---- Move notation and records ----
  // The move texts of the jumps made (model/notation.h), named as the stage's board names its
  // squares.
  void BuildMoveText();
  void RecordClear();
  void NewBest();
  void NewMyRecord();
  void CountCleared();

  // Shows a file fault, if there is one, and ends the program.
  void StopOnFault(const std::optional<FileFault>& fault);

 private:
  // CellIndex, CellX and CellY of the square clicked.
  void TakeClickedCell(int k);

  Host& host_;
  Persistence& persistence_;
  SquareEditor* squareEditor_ = nullptr;
};

}  // namespace rirezur2
