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
#include "model/resume_position.h"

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

  // ---- Redo, lines of jumps and the position kept between runs ----
  // １手進める: makes the first jump of the redo line again, as the clicks on its piece and its
  // landing square make it (a selected piece is dropped first), the rest of the line staying to
  // redo. Nothing in the editor or with nothing to redo.
  void RedoJump();
  // Makes `jump` on the board of the jumps made, with no piece selected, as a jump of play moves
  // and turns the pieces, logs it and shows the counter, but with no solved test's records: for a
  // line that was played before or is replayed. False, with nothing changed, for a jump the rules
  // do not allow there, with a piece selected, or past the 99th jump.
  bool PlayLineJump(const Jump& jump);
  // Takes back the last step, a jump or the selection's slot, as １手戻し does, and nothing else:
  // no redo line, no result texts. Nothing at the start.
  void StepBack();
  // Whether the stage of `slot` has a recorded solution of the player to replay.
  bool HasRecordedSolution(std::int32_t slot) const;
  // The menu items of redo and the replays, greyed where they have nothing to do: in the editor,
  // with nothing to redo, on a stage without a recorded solution.
  void ShowPlayCommands();
  // While 行き先を表示 is checked and a piece is selected, its landing squares are marked.
  void ShowLandingMarks();
  // The position to keep for the next run: the mode, the stage shown, the jumps made (a selected
  // piece taken as not selected) and the redo line. None while the editor is open, and none on
  // a set without stages.
  std::optional<ResumePosition> PositionToResume() const;
  // Shows a kept position: its mode and stage with the jumps made and the redo line, no result
  // texts. False, with nothing changed, for a position that no longer fits: its stage changed
  // or gone, a jump the rules do not allow, more than kMaxLineJumps jumps.
  bool Resume(const ResumePosition& position);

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
  // The click handler of play, before the landing marks are drawn.
  void PlayClick(int k);
  // The jump chosen, From* and To* with DirX, DirY: the piece moves, the pieces jumped over turn,
  // the jump is logged and the selection is over.
  void JumpPiece();
  // Whether `jump` is one the rules allow on the current board.
  bool IsJumpAllowed(const Jump& jump) const;

  Host& host_;
  Persistence& persistence_;
  SquareEditor* squareEditor_ = nullptr;
};

}  // namespace rirezur2
