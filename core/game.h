#pragma once

// The one game object: the kept data, the play state and the main window's control state, and the
// procedures of start-up, display, play, history and records. The procedures carry the names of
// the game's design and share their work through the play state's fields as it names them; what
// comes from outside the object, such as the square a click hit, comes as an argument, and what
// another layer needs back, as a return value.

#include <optional>
#include <string>

#include "core/form1_state.h"
#include "core/host.h"
#include "core/persistence.h"
#include "core/play_state.h"
#include "model/kept_data.h"

namespace rirezur2 {

// The mouse button of a board click, or the key that stands for it.
enum class ClickButton { Left, Right };

// The stage editor takes board clicks while it is open.
class SquareEditor {
 public:
  virtual ~SquareEditor() = default;
  // A click of `button` on square k, 0..35.
  virtual void EditSquare(int k, ClickButton button) = 0;
};

// The message of a set that holds as many stages as its mode allows.
inline constexpr const char* kFullSetMessage = "これ以上面を作れません";

class Game {
 public:
  // `persistence` keeps the six files: it is read at start-up and written on every change.
  Game(Host& host, Persistence& persistence);

  KeptData data;  // read at start-up, saved on every change
  PlayState play;
  Form1State form = Form1State::AtStart();

  Host& host() { return host_; }
  // Where the six files are kept; it also reads and writes the stage set files the player names.
  Persistence& persistence() { return persistence_; }
  void SetSquareEditor(SquareEditor* editor) { squareEditor_ = editor; }

  // ---- Start-up and play state ----
  void Form1Load();  // the start-up sequence
  void ResetPlay();
  // Reads the six files; on a fault shows it and ends the program.
  void LoadData();
  // Rewrite a pair of files; on a failure show it and end the program.
  void SaveStageSets();
  void SaveBest();
  void SaveMyData();

  // ---- The stage sets ----
  // Whether the set of the current mode has room for one more stage; when it is full, says so
  // (kFullSetMessage) first.
  bool RoomForStage();
  // Appends the stage in the set's next slot (NextSlot: its cells and level written there) to the
  // set of the current mode: the count goes up by one, the stage gets `best` as its best record
  // and no record of the player, not cleared, and the stage set, MYDATA and BEST files are
  // rewritten, in this order. Returns the slot. A failed save is shown and ends the program. The
  // set must have room (RoomForStage).
  std::int32_t AppendStage(PlayResult best);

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
