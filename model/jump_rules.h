#pragma once

// The rules of a jump, written once. The game's selection and jump procedures call them on the
// working board, and the solver calls them on its own compact boards: anything that gives the code
// of a square at (x, y) can be passed as `codeAt`.

#include <array>
#include <cstdint>
#include <optional>

#include "model/model.h"

namespace rirezur2 {

struct Direction {
  int dx;
  int dy;
};

// The nine pairs in the order the search examines them: dy in the outer loop, dx in the inner,
// each from -1 to +1. Landing squares are found and recorded in this order.
inline constexpr std::array<Direction, 9> kSearchOrder = {{
    {-1, -1},
    {0, -1},
    {1, -1},
    {-1, 0},
    {0, 0},
    {1, 0},
    {-1, 1},
    {0, 1},
    {1, 1},
}};

// Normal mode: every pair but (0, 0). Variant mode: every pair with dx + dy != 0, the six
// straight lines of the hexagonal lattice that the shifted rows draw.
constexpr bool IsDirectionOfMode(std::int32_t mode, int dx, int dy) {
  if (mode == kNormalMode) return dx != 0 || dy != 0;
  return dx + dy != 0;
}

// The neighbour test: the square is on the board and holds neither CellNone nor CellEmpty.
template <class CodeAt>
constexpr bool IsPieceAt(const CodeAt& codeAt, int x, int y) {
  if (!OnBoard(x, y)) return false;
  const std::int32_t code = codeAt(x, y);
  return code != CellNone && code != CellEmpty;
}

// Where a piece at (x, y) lands when it jumps in direction (dx, dy), as the distance of the landing
// square (2..5), or 0 when that direction gives no landing square. The piece jumps an unbroken run
// of one to four pieces and lands on the first square behind it, which must be empty; the board's
// edge or a cell without square behind the run stops the jump. The direction is not checked
// against the mode here; callers do that.
template <class CodeAt>
constexpr int LandingStep(const CodeAt& codeAt, int x, int y, int dx, int dy) {
  if (!IsPieceAt(codeAt, x + dx, y + dy)) return 0;
  for (int step = 2; step <= 5; ++step) {
    const int sx = x + step * dx;
    const int sy = y + step * dy;
    if (!OnBoard(sx, sy)) return 0;
    const std::int32_t code = codeAt(sx, sy);
    if (code == CellNone) return 0;
    if (code == CellEmpty) return step;
  }
  return 0;
}

// Turning a piece over: belly-up 2 and shell-up 3 change places.
constexpr std::int32_t TurnedCode(std::int32_t code) {
  return 5 - code;
}

// The direction of the mode in which the piece at (x, y) lands on (toX, toY), or none when it
// cannot land there: a jump the rules allow, in a direction of `mode`. (x, y) must hold a piece.
template <class CodeAt>
constexpr std::optional<Direction> DirectionOfJump(const CodeAt& codeAt, std::int32_t mode, int x,
                                                   int y, int toX, int toY) {
  if (!IsPieceAt(codeAt, x, y)) return std::nullopt;
  for (const Direction& d : kSearchOrder) {
    if (!IsDirectionOfMode(mode, d.dx, d.dy)) continue;
    const int step = LandingStep(codeAt, x, y, d.dx, d.dy);
    if (step != 0 && x + step * d.dx == toX && y + step * d.dy == toY) return d;
  }
  return std::nullopt;
}

// A board is solved when no square holds CellBellyUp; codes 4 and 5 do not count.
template <class CodeAt>
constexpr bool IsSolvedBoard(const CodeAt& codeAt) {
  for (int k = 0; k < kCellCount; ++k) {
    if (codeAt(ColumnOf(k), RowOf(k)) == CellBellyUp) return false;
  }
  return true;
}

}  // namespace rirezur2
