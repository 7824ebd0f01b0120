#pragma once

// The names of a board's squares and the move notation of a jump sequence, for the records, the
// board's name labels, the hint and the solver's tools alike.
//
// The existing squares of a stage are named "A".."Z", "a".."z" in cell-index order. A move is a
// run of jumps of one piece: a jump that starts on the square where the jump before it landed goes
// on with that move. Only the squares are compared, never the pieces: after a jump the piece that
// landed is the only one on its square, so a jump from there is the same piece going on. A move's
// text names the square where it starts, then "-", then every square it lands on in turn, with no
// separator: A-C for one jump, A-CE for two, A-CA for a piece that jumps there and back.

#include <array>
#include <string>
#include <vector>

#include "model/model.h"

namespace rirezur2 {

// One jump by cell index (0..35): where it starts and where it lands.
struct CellJump {
  int from = kNoCell;
  int to = kNoCell;
};

// The names of a board's squares by cell index; a cell without square has an empty name.
using SquareNames = std::array<std::string, kCellCount>;

// The name of the n-th square of a board, n = 0..51.
inline std::string SquareName(int n) {
  return std::string(1, static_cast<char>(n < 26 ? 'A' + n : 'a' + (n - 26)));
}

// The names of the squares of a board on which `isSquare(k)` says whether cell k is a square.
template <class IsSquare>
SquareNames NameSquares(const IsSquare& isSquare) {
  SquareNames names;
  int n = 0;
  for (int k = 0; k < kCellCount; ++k) {
    if (isSquare(k)) names[static_cast<std::size_t>(k)] = SquareName(n++);
  }
  return names;
}

// The names of the squares of the stage in `slot`, as its board shows them.
inline SquareNames NameSquaresOfStage(const GameModel& model, std::int32_t slot) {
  return NameSquares(
      [&](int k) { return model.StageCells(slot, ColumnOf(k), RowOf(k)) != CellNone; });
}

// The name of a cell; empty for a cell without square and for an index off the board.
inline std::string NameOfCell(const SquareNames& names, int cell) {
  return cell >= 0 && cell < kCellCount ? names[static_cast<std::size_t>(cell)] : std::string();
}

// Whether a jump from `from` goes on with the move whose last jump landed on `landing` (kNoCell
// while no move is under way).
constexpr bool GoesOnWithMove(int from, int landing) {
  return landing != kNoCell && from == landing;
}

// The jumps 1..count of the game's jump log, in order.
inline std::vector<CellJump> LoggedJumps(const GameModel& model, int count) {
  std::vector<CellJump> jumps;
  for (int j = 1; j <= count; ++j)
    jumps.push_back(CellJump{model.JumpLog(j, 0), model.JumpLog(j, 1)});
  return jumps;
}

// The moves of a sequence of jumps (anything with `from` and `to`), the first of which may go on
// with a move under way whose last jump landed on `landing`.
template <class Jumps>
int CountMoves(const Jumps& jumps, int landing = kNoCell) {
  int moves = 0;
  for (const auto& jump : jumps) {
    if (!GoesOnWithMove(jump.from, landing)) ++moves;
    landing = jump.to;
  }
  return moves;
}

// The texts of the moves of a sequence of jumps, one a move, in the order they were made.
template <class Jumps>
std::vector<std::string> MoveTexts(const SquareNames& names, const Jumps& jumps) {
  std::vector<std::string> texts;
  int landing = kNoCell;
  for (const auto& jump : jumps) {
    if (GoesOnWithMove(jump.from, landing)) {
      texts.back() += NameOfCell(names, jump.to);
    } else {
      texts.push_back(NameOfCell(names, jump.from) + "-" + NameOfCell(names, jump.to));
    }
    landing = jump.to;
  }
  return texts;
}

}  // namespace rirezur2
