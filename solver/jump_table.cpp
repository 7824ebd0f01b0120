/*
 * Tabulates the jumps of a stage so that a search can read them instead of asking the game's rules
 * on each board. BuildJumpTable works in three passes: the rays of each square, then the lines
 * through it, then the masks of squares that are never jumped over, which need the results of the
 * first two. The table depends on the squares and the mode alone, so one table serves every board
 * of a stage. ApplyJump plays a single jump through the same table.
 */
#include "solver/jump_table.h"

#include <stdexcept>

#include "model/jump_rules.h"

namespace rirezur2::solver {

namespace detail {

JumpTable BuildJumpTable(const Stage& stage) {
  JumpTable table;
  for (int k = 0; k < kCellCount; ++k) {
    if (((stage.squares >> k) & 1) == 0) continue;
    const int x = ColumnOf(k);
    const int y = RowOf(k);
    for (const Direction& d : kSearchOrder) {
      if (!IsDirectionOfMode(stage.mode, d.dx, d.dy)) continue;
      Ray ray;
      // JumpsFrom reads this slot when the landing step is 0, before it drops the ray, so it must
      // name no cell.
      ray.cells[0] = kNoCellByte;
      for (int s = 1; s <= 5; ++s) {
        const int sx = x + s * d.dx;
        const int sy = y + s * d.dy;
        ray.cells[s] =
            OnBoard(sx, sy) ? static_cast<std::uint8_t>(CellIndexOf(sx, sy)) : kNoCellByte;
      }
      // A neighbour that is no square can never be jumped: leave the direction out.
      if (ray.cells[1] == kNoCellByte || ((stage.squares >> ray.cells[1]) & 1) == 0) continue;
      bool any = false;
      for (unsigned pattern = 0; pattern < 32; ++pattern) {
        // The pattern records only where pieces stand, not their faces, so each piece is shown to
        // the rule shell-up.
        const auto codeAt = [&](int cx, int cy) -> std::int32_t {
          if (cx == x && cy == y) return CellShellUp;
          for (int s = 1; s <= 5; ++s) {
            if (cx == x + s * d.dx && cy == y + s * d.dy) {
              const int cell = CellIndexOf(cx, cy);
              if (((stage.squares >> cell) & 1) == 0) return CellNone;
              return ((pattern >> (s - 1)) & 1) != 0 ? CellShellUp : CellEmpty;
            }
          }
          return CellNone;
        };
        const int step = LandingStep(codeAt, x, y, d.dx, d.dy);
        ray.landingStep[pattern] = static_cast<std::uint8_t>(step);
        any = any || step != 0;
      }
      if (!any) continue;
      // A landing at step 4 reads over[4], which holds the cells at steps 1, 2 and 3.
      for (int s = 2; s <= 5; ++s) {
        ray.over[s] = ray.over[s - 1];
        if (ray.cells[s - 1] != kNoCellByte) ray.over[s] |= std::uint64_t{1} << ray.cells[s - 1];
      }
      // Indexes differ by 6 dy + dx, from -7 to 7, hence the 7 added: the neighbour at dx = 1, dy
      // = 0 gets slot 8. Slots of directions left out stay 0, which is also a real ray's number,
      // so look up only cells in `neighbours`.
      table.rayAt[k][ray.cells[1] - k + 7] = table.rayCount[k];
      table.rays[k][table.rayCount[k]++] = ray;
      table.neighbours[k] |= std::uint64_t{1} << ray.cells[1];
    }
  }
  // The lines: one direction of each opposite pair.
  for (int k = 0; k < kCellCount; ++k) {
    if (((stage.squares >> k) & 1) == 0) continue;
    for (const Direction& d : kSearchOrder) {
      if (!IsDirectionOfMode(stage.mode, d.dx, d.dy) || d.dy < 0 || (d.dy == 0 && d.dx < 0))
        continue;
      JumpTable::Line line;
      for (int s = 0; s <= 4; ++s) {
        const auto cellAt = [&](int sx, int sy) -> std::uint8_t {
          // Unlike in a ray, a hole reads as no cell here, so CanBeJumpedOver needs one test for
          // both hole and edge.
          if (s == 0 || !OnBoard(sx, sy)) return kNoCellByte;
          const int cell = CellIndexOf(sx, sy);
          return ((stage.squares >> cell) & 1) != 0 ? static_cast<std::uint8_t>(cell) : kNoCellByte;
        };
        line.plus[s] = cellAt(ColumnOf(k) + s * d.dx, RowOf(k) + s * d.dy);
        line.minus[s] = cellAt(ColumnOf(k) - s * d.dx, RowOf(k) - s * d.dy);
      }
      table.lines[k][table.lineCount[k]++] = line;
    }
  }
  for (int k = 0; k < kCellCount; ++k) {
    // With no piece fixed, this asks only for a line with a square directly on both sides.
    if (((stage.squares >> k) & 1) == 0 || CanBeJumpedOver(table, k, 0)) continue;
    table.neverJumpedOver |= std::uint64_t{1} << k;
    if (table.rayCount[k] == 0) table.traps |= std::uint64_t{1} << k;
  }
  return table;
}

}  // namespace detail

using detail::BuildJumpTable;
using detail::Jumped;
using detail::JumpsFrom;
using detail::JumpTable;
using detail::JumpTo;

Board ApplyJump(const Stage& stage, const Board& board, const Jump& jump) {
  // The range is tested first, because the shift is undefined for a negative cell.
  if (jump.from < 0 || jump.from >= kCellCount || ((board.pieces >> jump.from) & 1) == 0) {
    throw std::invalid_argument("solver: no piece where the jump starts");
  }
  const JumpTable table = BuildJumpTable(stage);
  std::array<JumpTo, 8> jumps;
  const int count = JumpsFrom(table, board.pieces, jump.from, jumps);
  for (int j = 0; j < count; ++j) {
    // jump.to needs no range check: it is only compared with landings from the table.
    if (jumps[j].to == jump.to) return Jumped(board, jump.from, jump.to, jumps[j].over);
  }
  throw std::invalid_argument("solver: the piece cannot land there");
}

}  // namespace rirezur2::solver
