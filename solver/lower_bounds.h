#pragma once

// Lower bounds on what a board still needs to be solved, for leaving out the boards that cannot
// be on a best play (point 10 of the argument at the top of solver.cpp).
//
// A belly-up piece on a square of JumpTable::neverJumpedOver is "cornered": no jump can pass over
// it there, and it stays belly-up while it moves itself (only the pieces jumped over turn). So it
// must make a move of its own, and only after that can another piece turn it.
// - On a trap square (JumpTable::traps) it can never move either: the board is hopeless.
// - With k >= 1 cornered pieces a play needs at least k + 1 more moves: each of them makes a move
//   of its own, these are k different moves (a move is one piece's), and the one whose first
//   move comes last is still belly-up after it, so some later move turns it.
// - Those k + 1 moves are k + 1 jumps at least; and since a jump turns at most four pieces, a
//   board with B belly-up pieces needs at least B / 4 jumps, rounded up.
// Both bounds fall by at most one with each jump (a jump moves one piece, so at most one cornered
// piece leaves its square, and turns at most four), and MovesNeeded by at most one with each move
// too (a move is one piece's): a board reached from another by j jumps, or by m moves, needs at
// most j, or m, fewer than it.

#include <algorithm>
#include <bit>

#include "solver/jump_table.h"
#include "solver/solver.h"

namespace rirezur2::solver::detail {

// What a hopeless board needs: more than any play has, and room to add jumps to it.
inline constexpr unsigned kNeverSolved = 1u << 20;

inline bool IsHopeless(const JumpTable& table, const Board& b) {
  return (b.bellyUp & table.traps) != 0;
}

// The fewest moves that can solve the board, at least, the next move being a new one.
inline unsigned MovesNeeded(const JumpTable& table, const Board& b) {
  if (b.bellyUp == 0) return 0;
  if (IsHopeless(table, b)) return kNeverSolved;
  const auto cornered = static_cast<unsigned>(std::popcount(b.bellyUp & table.neverJumpedOver));
  return cornered + 1;
}

// The fewest jumps that can solve the board, at least.
inline unsigned JumpsNeeded(const JumpTable& table, const Board& b) {
  const unsigned moves = MovesNeeded(table, b);
  const auto turns = static_cast<unsigned>(std::popcount(b.bellyUp) + 3) / 4;
  return std::max(moves, turns);
}

}  // namespace rirezur2::solver::detail
