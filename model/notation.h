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
#include <cstdint>
#include <string>
#include <vector>

#include "model/kept_data.h"
#include "model/model.h"

namespace rirezur2 {

// One jump by cell index (0..35): where it starts and where it lands. The game's jump log, the
// solver's solutions and the hint's moves are all sequences of these.
struct Jump {
  int from = kNoCell;
  int to = kNoCell;
  friend bool operator==(const Jump&, const Jump&) = default;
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
inline SquareNames NameSquaresOfStage(const KeptData& data, std::int32_t slot) {
  return NameSquares(
      [&](int k) { return data.StageCells(slot, ColumnOf(k), RowOf(k)) != CellNone; });
}

// The names of the squares of a board whose squares are the set bits of `squares` (bit k for
// cell k), as the solver keeps a stage.
inline SquareNames NameSquaresOfMask(std::uint64_t squares) {
  return NameSquares([squares](int k) { return ((squares >> k) & 1) != 0; });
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

// The moves of a sequence of jumps, the first of which may go on with a move under way whose last
// jump landed on `landing`.
inline int CountMoves(const std::vector<Jump>& jumps, int landing = kNoCell) {
  int moves = 0;
  for (const auto& jump : jumps) {
    if (!GoesOnWithMove(jump.from, landing)) ++moves;
    landing = jump.to;
  }
  return moves;
}

// The texts of the moves of a sequence of jumps, one a move, in the order they were made.
inline std::vector<std::string> MoveTexts(const SquareNames& names,
                                          const std::vector<Jump>& jumps) {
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
