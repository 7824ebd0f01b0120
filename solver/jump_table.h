#pragma once

// The jump rules as the solver plays them: every jump of a stage tabulated once, so that the jumps
// of a piece come from a few table reads and bit operations on a board.

#include <array>
#include <bit>
#include <cstdint>

#include "model/model.h"
#include "solver/solver.h"

namespace rirezur2::solver::detail {

// A cell as the tables below keep it in a byte, and as a kept value keeps its landing square in six
// bits: 63 for no cell, where an int holds kNoCell. No mask of the board has bit 63, so a mask
// shifted by it reads 0, and the jumps need no test for a step past the board's edge.
constexpr std::uint8_t kNoCellByte = 63;
static_assert(kNoCellByte >= kCellCount);

constexpr std::uint8_t CellByteOf(int cell) {
  return cell == kNoCell ? kNoCellByte : static_cast<std::uint8_t>(cell);
}
constexpr int CellOfByte(unsigned byte) {
  return byte == kNoCellByte ? kNoCell : static_cast<int>(byte);
}

// Every jump a piece can make in one direction from one square, tabulated by the pieces on the
// five squares ahead of it. The table is filled by asking the game's LandingStep for each of the 32
// patterns, so the solver plays exactly the game's rule.
struct Ray {
  std::array<std::uint8_t, 6>
      cells{};  // cells[s]: the cell at step s, or kNoCellByte (also cells[0])
  std::array<std::uint8_t, 32> landingStep{};  // 0 or 2..5, by the pieces at steps 1..5 (bit s - 1)
  std::array<std::uint64_t, 6> over{};         // over[s]: the cells at steps 1..s - 1
};

struct JumpTable {
  std::array<std::array<Ray, 8>, kCellCount> rays{};
  std::array<std::uint8_t, kCellCount> rayCount{};
  // The first squares of a cell's rays: a piece none of whose neighbours there holds a piece
  // cannot jump.
  std::array<std::uint64_t, kCellCount> neighbours{};
  // rayAt[k][n - k + 7]: the ray of cell k whose first square is n. The search order takes dy
  // first and dx second, each rising, so it is the order of n - k = 6 dy + dx: the rays of a cell
  // come in the order of their first squares' indexes.
  std::array<std::array<std::uint8_t, 15>, kCellCount> rayAt{};
  // The lines of the mode through each square: the squares at steps 1 to 4 either way (index 0
  // unused), kNoCellByte past the board's edge or at a hole.
  struct Line {
    std::array<std::uint8_t, 5> plus{};
    std::array<std::uint8_t, 5> minus{};
  };
  std::array<std::array<Line, 4>, kCellCount> lines{};
  std::array<std::uint8_t, kCellCount> lineCount{};
  // The squares that no jump can ever pass over, whatever the pieces: every line through them
  // lacks a square on one side (CanBeJumpedOver with no piece fixed). A piece there keeps its face
  // until it moves away.
  std::uint64_t neverJumpedOver = 0;
  // Those of them that no piece can ever jump from either (no ray of theirs has a landing square):
  // a piece there stays there, with its face, for good.
  std::uint64_t traps = 0;
};

// The jump table of a stage.
JumpTable BuildJumpTable(const Stage& stage);

struct JumpTo {
  int to;
  std::uint64_t over;  // the cells jumped over
};

// Writes every jump of the piece on `cell` into `out`, in the game's search order, and returns
// their number. Only the rays whose first square holds a piece are looked at, and a ray without
// landing square is dropped by not counting it rather than by a branch: which rays land is as
// good as random.
inline int JumpsFrom(const JumpTable& table, std::uint64_t pieces, int cell,
                     std::array<JumpTo, 8>& out) {
  int found = 0;
  for (std::uint64_t first = table.neighbours[cell] & pieces; first != 0; first &= first - 1) {
    const Ray& ray = table.rays[cell][table.rayAt[cell][std::countr_zero(first) - cell + 7]];
    const unsigned pattern = 1u | static_cast<unsigned>((pieces >> ray.cells[2]) & 1) << 1 |
                             static_cast<unsigned>((pieces >> ray.cells[3]) & 1) << 2 |
                             static_cast<unsigned>((pieces >> ray.cells[4]) & 1) << 3 |
                             static_cast<unsigned>((pieces >> ray.cells[5]) & 1) << 4;
    const unsigned step = ray.landingStep[pattern];
    out[found] = {ray.cells[step], ray.over[step]};
    found += step != 0 ? 1 : 0;
  }
  return found;
}

// Whether a jump could pass over the piece on `cell` while the pieces `fixed` stay where they
// are: along some line, the run of fixed pieces that holds it is at most four long and has a
// square without a fixed piece at each end (where the jumping piece stands, and where it lands).
inline bool CanBeJumpedOver(const JumpTable& table, int cell, std::uint64_t fixed) {
  for (int l = 0; l < table.lineCount[cell]; ++l) {
    const JumpTable::Line& line = table.lines[cell][l];
    int run = 1;
    int s = 1;
    while (s <= 4 && line.plus[s] != kNoCellByte && ((fixed >> line.plus[s]) & 1) != 0) ++s;
    if (s > 4 || line.plus[s] == kNoCellByte) continue;
    run += s - 1;
    s = 1;
    while (s <= 4 && line.minus[s] != kNoCellByte && ((fixed >> line.minus[s]) & 1) != 0) ++s;
    if (s > 4 || line.minus[s] == kNoCellByte) continue;
    run += s - 1;
    if (run <= 4) return true;
  }
  return false;
}

// The piece moves with its face; every piece jumped over turns (belly-up and shell-up change
// places, as TurnedCode does on codes).
inline Board Jumped(const Board& b, int from, int to, std::uint64_t over) {
  const std::uint64_t fromBit = std::uint64_t{1} << from;
  const std::uint64_t toBit = std::uint64_t{1} << to;
  Board next;
  next.pieces = b.pieces ^ fromBit ^ toBit;
  const std::uint64_t moving = (b.bellyUp >> from) & 1;
  next.bellyUp = ((b.bellyUp & ~fromBit) | (moving << to)) ^ over;
  return next;
}

// No code 2 left, as IsSolvedBoard tests on codes.
inline bool IsSolved(const Board& b) {
  return b.bellyUp == 0;
}

}  // namespace rirezur2::solver::detail
