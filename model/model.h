#pragma once

// The puzzle's model: cell codes, board geometry, stage slots, picture numbers, the five values
// shared with the dialogs and every array and field of the one game object.

#include <cstdint>
#include <string>

#include "model/fixed_array.h"
#include "model/solution_text.h"

namespace rirezur2 {

// ---- Cell codes -------------------------------------------------------------------------------
// Codes 0..3 occur in stage sets and working boards; 4 and 5 only on working boards while a piece
// is selected (selecting adds 2, dropping the selection takes 2 away). Turning is c -> 5 - c.
enum CellCode : std::int32_t {
  CellNone = 0,             // no square: not part of the stage, hidden during play
  CellEmpty = 1,            // an empty square
  CellBellyUp = 2,          // a piece lying belly-up: must be turned before the stage is solved
  CellShellUp = 3,          // a piece lying shell-up
  CellBellyUpSelected = 4,  // a belly-up piece while selected
  CellShellUpSelected = 5,  // a shell-up piece while selected
};

// ---- Board geometry ---------------------------------------------------------------------------
// Columns x and rows y run 1..6; cell index k = (y - 1) * 6 + (x - 1) runs 0..35 and is also the
// index of the square's controls Image1(k) and Label2(k). Board arrays are indexed (x, y), each
// 0..6, with index 0 never used.
inline constexpr int kBoardSize = 6;
inline constexpr int kBoardIndexes = kBoardSize + 1;  // 0..6 in x and in y
inline constexpr int kCellCount = 36;

// The cell index of (x, y): k = (y - 1) * 6 + (x - 1), which the game's procedures write as
// x + 6 * y - 7.
constexpr int CellIndexOf(int x, int y) {
  return (y - 1) * kBoardSize + (x - 1);
}
constexpr int ColumnOf(int k) {
  return k % kBoardSize + 1;
}
constexpr int RowOf(int k) {
  return k / kBoardSize + 1;
}
constexpr bool OnBoard(int x, int y) {
  return x >= 1 && x <= kBoardSize && y >= 1 && y <= kBoardSize;
}

// ---- Modes and stage slots --------------------------------------------------------------------
// The mode is the value of PlayMode, and it names the mode's own stage set as well: the normal set
// in slots 1..NormalStageCount, the variant set in slots 201..200 + VariantStageCount. It is also
// the digit of the set's files (MENDATA1.txt, MENDATA2.txt). The slots of a set, its counts and
// its limit are below the game object's data.
inline constexpr std::int32_t kNormalMode = 1;   // square grid, eight directions
inline constexpr std::int32_t kVariantMode = 2;  // hexagonal lattice, six directions
inline constexpr std::int32_t kModes[] = {kNormalMode, kVariantMode};

inline constexpr int kSlotCount = 301;         // slots 0..300; slot 0 is never used
inline constexpr int kMaxNormalStages = 200;   // normal stages live in slots 1..200
inline constexpr int kMaxVariantStages = 100;  // variant stages live in slots 201..300

// The stage number shown to the player: slot - PlayMode * 200 + 200.
constexpr std::int32_t ShownStageNumber(std::int32_t slot, std::int32_t mode) {
  return slot - mode * 200 + 200;
}

// ---- Pictures of the picture list コマ ---------------------------------------------------------
// Pictures 1..5 are the turtle set, 6..10 the black-and-white disc set, 11 the grey square that the
// editor shows for a cell without square. In play a cell of code c (1..5) shows picture
// PieceSet * 5 + c - 5.
inline constexpr int kPictureCount = 11;
inline constexpr int kPictureNoSquare = 11;
inline constexpr std::int32_t kTurtles = 1;
inline constexpr std::int32_t kDiscs = 2;

constexpr int PictureOf(std::int32_t pieceSet, std::int32_t code) {
  return pieceSet * 5 + code - 5;
}

// ---- Play and records -------------------------------------------------------------------------
inline constexpr std::int32_t kNoRecord = 99;    // a record field holding 99 means no record
inline constexpr std::int32_t kNoCell = -1;      // TargetCells and JumpLog: none
inline constexpr int kJumpLimit = 99;            // the 99th jump of a play ends it
inline constexpr int kMaxSolutionEntries = 100;  // MySolution(s, 1..100) and MoveText(1..100)
inline constexpr int kSolutionListSize = 30;     // Label17(0..29)
inline constexpr int kCellNameCount = 52;        // CellNames(0..51)
// BoardHistory(0..300): board 0 is the stage's start, 1.. the boards pushed by selections. Play
// stops at the 99th jump, so only 0..99 are ever used.
inline constexpr int kHistoryBoards = 301;
inline constexpr int kJumpLogRows = 101;  // JumpLog(0..100): row j is jump j; row 0 is not used
// TargetCells, TargetDX and TargetDY (0..8): entries 1..8, one a direction; entry 0 is not used.
inline constexpr int kTargetEntries = 9;

// A result of a play, or of the solver: its moves and its jumps. Results rank by moves first and
// then by jumps, fewer being better.
struct PlayResult {
  std::int32_t moves = 0;
  std::int32_t jumps = 0;
  friend bool operator==(const PlayResult&, const PlayResult&) = default;
};
constexpr bool IsBetterResult(PlayResult result, PlayResult than) {
  return result.moves < than.moves || (result.moves == than.moves && result.jumps < than.jumps);
}

// ---- The game object's data -------------------------------------------------------------------
// Every number is a 32-bit signed integer and every text a UTF-8 string; all start at 0 or empty.
// Board arrays are indexed (x, y) with index 0 of both dimensions never used.
struct GameModel {
  // The five values of Module1, shared with the dialogs Form2..Form5.
  std::int32_t NormalStageCount = 0;   // 0..200
  std::int32_t VariantStageCount = 0;  // 0..100
  std::int32_t CurrentStage = 0;       // slot of the stage shown and played, 1..300
  std::int32_t PieceSet = 0;           // 1 turtles, 2 black and white discs
  std::int32_t PlayMode = 0;           // 1 normal, 2 variant
  // The level the new-stage dialog Form7 chose last in this run, 1..5, 6 for ★★★★★（達人）; 0
  // before the first.
  std::int32_t NewStageLevel = 0;

  // Stage sets and records, by slot 0..300.
  FixedArray<std::int32_t, kSlotCount, kBoardIndexes, kBoardIndexes> StageCells;  // (slot, x, y)
  FixedArray<std::int32_t, kSlotCount> StageLevel;    // 1..5 stars (as read)
  FixedArray<std::int32_t, kSlotCount> StageCleared;  // 1 once solved by the player
  FixedArray<std::int32_t, kSlotCount> BestMoves;     // 99 = no record
  FixedArray<std::int32_t, kSlotCount> BestJumps;
  FixedArray<std::int32_t, kSlotCount> MyMoves;  // also the number of solution entries
  FixedArray<std::int32_t, kSlotCount> MyJumps;
  FixedArray<SolutionText, kSlotCount, kMaxSolutionEntries + 1> MySolution;  // (slot, 1..MyMoves)
  std::int32_t NormalClearedCount = 0;
  std::int32_t VariantClearedCount = 0;

  // Play.
  FixedArray<std::string, kCellNameCount> CellNames;  // "A".."Z", "a".."z"
  FixedArray<std::int32_t, kHistoryBoards, kBoardIndexes, kBoardIndexes> BoardHistory;  // (j, x, y)
  FixedArray<std::int32_t, kJumpLogRows, 2> JumpLog;          // (j, 0) origin, (j, 1) landing
  FixedArray<std::string, kMaxSolutionEntries + 1> MoveText;  // 1..MoveCount: the solve just made
  FixedArray<std::int32_t, kTargetEntries> TargetCells;       // 1..TargetCount: landing squares
  FixedArray<std::int32_t, kTargetEntries> TargetDX;
  FixedArray<std::int32_t, kTargetEntries> TargetDY;

  std::int32_t MoveCount = 0;
  std::int32_t JumpCount = 0;      // index of the current working board
  std::int32_t PieceSelected = 0;  // 1 while a piece waits for its landing square
  std::int32_t Solved = 0;
  std::int32_t EditorActive = 0;

  // The clicked square (and the counter of board-wide loops).
  std::int32_t CellIndex = 0, CellX = 0, CellY = 0;
  // The selected piece, the chosen landing square and the direction under examination.
  std::int32_t FromCell = 0, FromX = 0, FromY = 0;
  std::int32_t ToCell = 0, ToX = 0, ToY = 0;
  std::int32_t DirX = 0, DirY = 0;
  std::int32_t TargetCount = 0;
  std::int32_t JumpOK = 0;
  std::int32_t ScanX = 0, ScanY = 0, ScanStep = 0;

  // The current working board's code at (x, y).
  std::int32_t& Board(int x, int y) { return BoardHistory(JumpCount, x, y); }
  std::int32_t Board(int x, int y) const { return BoardHistory(JumpCount, x, y); }
};

// ---- The set of a mode ------------------------------------------------------------------------
// The first slot of a mode's set: 1 or 201.
constexpr std::int32_t FirstSlot(std::int32_t mode) {
  return mode == kNormalMode ? 1 : 201;
}
// The most stages a mode's set may hold: 200 or 100.
constexpr std::int32_t MaxStages(std::int32_t mode) {
  return mode == kNormalMode ? kMaxNormalStages : kMaxVariantStages;
}
// The fields that count a mode's set: its stages, and the stages the player has solved.
constexpr std::int32_t GameModel::*StageCountField(std::int32_t mode) {
  return mode == kNormalMode ? &GameModel::NormalStageCount : &GameModel::VariantStageCount;
}
constexpr std::int32_t GameModel::*ClearedCountField(std::int32_t mode) {
  return mode == kNormalMode ? &GameModel::NormalClearedCount : &GameModel::VariantClearedCount;
}
constexpr std::int32_t& StageCount(GameModel& model, std::int32_t mode) {
  return model.*StageCountField(mode);
}
constexpr std::int32_t StageCount(const GameModel& model, std::int32_t mode) {
  return model.*StageCountField(mode);
}
constexpr std::int32_t& ClearedCount(GameModel& model, std::int32_t mode) {
  return model.*ClearedCountField(mode);
}
constexpr std::int32_t ClearedCount(const GameModel& model, std::int32_t mode) {
  return model.*ClearedCountField(mode);
}
// The last slot of a mode's set, NormalStageCount or 200 + VariantStageCount: one below the
// first when the set is empty.
constexpr std::int32_t LastSlot(const GameModel& model, std::int32_t mode) {
  return FirstSlot(mode) + StageCount(model, mode) - 1;
}

}  // namespace rirezur2
