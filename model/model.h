#pragma once

// The puzzle's model: cell codes, board geometry, modes and stage slots, picture numbers, record
// values and the ranking of results. What the six files keep is model/kept_data.h; what a player
// is doing now, core's play state (core/play_state.h).

#include <cstdint>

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
// its limit are below; its counts are kept data (model/kept_data.h).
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

// ---- The set of a mode ------------------------------------------------------------------------
// The first slot of a mode's set: 1 or 201.
constexpr std::int32_t FirstSlot(std::int32_t mode) {
  return mode == kNormalMode ? 1 : 201;
}
// The most stages a mode's set may hold: 200 or 100.
constexpr std::int32_t MaxStages(std::int32_t mode) {
  return mode == kNormalMode ? kMaxNormalStages : kMaxVariantStages;
}

}  // namespace rirezur2
