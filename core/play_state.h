#pragma once

// The play state: what the player is doing now, owned by the game object (core/game.h) and never
// kept in a file. The stage sets and the records are the kept data (model/kept_data.h).

#include <cstdint>
#include <string>
#include <vector>

#include "model/fixed_array.h"
#include "model/model.h"
#include "model/notation.h"

namespace rirezur2 {

// BoardHistory(0..300): board 0 is the stage's start, 1.. the boards pushed by selections. Play
// stops at the 99th jump, so only 0..99 are ever used.
inline constexpr int kHistoryBoards = 301;
inline constexpr int kJumpLogRows = 101;  // JumpLog(0..100): row j is jump j; row 0 is not used
// TargetCells, TargetDX and TargetDY (0..8): entries 1..8, one a direction; entry 0 is not used.
inline constexpr int kTargetEntries = 9;

// Every number is a 32-bit signed integer and every text a UTF-8 string; all start at 0 or empty.
// Board arrays are indexed (x, y) with index 0 of both dimensions never used.
struct PlayState {
  // Three of the five values that the main window shares with the dialogs Form2..Form5 (the stage
  // counts are kept data).
  std::int32_t CurrentStage = 0;  // slot of the stage shown and played, 1..300
  std::int32_t PieceSet = 0;      // 1 turtles, 2 black and white discs
  std::int32_t PlayMode = 0;      // 1 normal, 2 variant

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

  // The clicked square, from the click to the procedures of play that act on it.
  std::int32_t CellIndex = 0, CellX = 0, CellY = 0;
  // The selected piece, the chosen landing square and the direction under examination.
  std::int32_t FromCell = 0, FromX = 0, FromY = 0;
  std::int32_t ToCell = 0, ToX = 0, ToY = 0;
  std::int32_t DirX = 0, DirY = 0;
  std::int32_t TargetCount = 0;
  std::int32_t JumpOK = 0;
  // The square under examination while the landing squares are found and the pieces turned.
  std::int32_t ScanX = 0, ScanY = 0;

  // The jumps that １手戻し took back, the next to make again first: １手進める makes them again
  // one by one. A jump the player makes drops them, a stage shown afresh too; やり直し puts the
  // whole line played so far here. They always go on from the board of the jumps made.
  std::vector<Jump> RedoLine;

  // The current working board's code at (x, y).
  std::int32_t& Board(int x, int y) { return BoardHistory(JumpCount, x, y); }
  std::int32_t Board(int x, int y) const { return BoardHistory(JumpCount, x, y); }

  bool operator==(const PlayState&) const = default;
};

// The jumps 1..count of the jump log, in order.
inline std::vector<Jump> LoggedJumps(const PlayState& play, int count) {
  std::vector<Jump> jumps;
  for (int j = 1; j <= count; ++j) jumps.push_back(Jump{play.JumpLog(j, 0), play.JumpLog(j, 1)});
  return jumps;
}

}  // namespace rirezur2
