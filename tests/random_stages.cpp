/*
 * Makes random boards that can be solved, searches a board for a shortest solution, and writes
 * whole data folders of such stages. LandingSquares lists the jumps open to a piece and ApplyJump
 * makes one; the scrambler and the solver share both, so they follow the same rules.
 * WriteRandomSets takes a board from MakeRandomStage for each slot, adds records and then writes
 * the files of each mode. The random draws all come from the caller's generator, so adding or
 * reordering one changes what a given seed yields.
 */
#include "tests/random_stages.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "model/jump_rules.h"
#include "storage/data_files.h"

namespace rirezur2::testing {

namespace {

// Both bounds can be drawn, and low must not exceed high.
int Uniform(std::mt19937& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

}  // namespace

Landings LandingSquares(const std::array<std::int32_t, kCellCount>& board, std::int32_t mode,
                        int k) {
  Landings squares;
  const auto codeAt = [&board](int x, int y) {
    return board[static_cast<std::size_t>(CellIndexOf(x, y))];
  };
  const int x = ColumnOf(k);
  const int y = RowOf(k);
  if (!IsPieceAt(codeAt, x, y)) return squares;
  for (const Direction& d : kSearchOrder) {
    if (!IsDirectionOfMode(mode, d.dx, d.dy)) continue;
    // A step of 0 means no landing in this direction; otherwise it is the distance in squares from
    // the piece.
    if (const int step = LandingStep(codeAt, x, y, d.dx, d.dy)) {
      squares.squares[static_cast<std::size_t>(squares.count++)] =
          CellIndexOf(x + step * d.dx, y + step * d.dy);
    }
  }
  return squares;
}

void ApplyJump(std::array<std::int32_t, kCellCount>& board, Jump jump) {
  // Each comparison pair gives the sign of the difference: from column 2 to column 5 of one row,
  // dx is 1 - 0 = 1 and dy is 0, so columns 3 and 4 are turned.
  const int dx =
      (ColumnOf(jump.to) > ColumnOf(jump.from)) - (ColumnOf(jump.to) < ColumnOf(jump.from));
  const int dy = (RowOf(jump.to) > RowOf(jump.from)) - (RowOf(jump.to) < RowOf(jump.from));
  // Ends only on meeting jump.to exactly, so the target must lie in a straight or diagonal line
  // from the start.
  for (int x = ColumnOf(jump.from) + dx, y = RowOf(jump.from) + dy; CellIndexOf(x, y) != jump.to;
       x += dx, y += dy) {
    std::int32_t& over = board[static_cast<std::size_t>(CellIndexOf(x, y))];
    over = TurnedCode(over);
  }
  board[static_cast<std::size_t>(jump.to)] = board[static_cast<std::size_t>(jump.from)];
  board[static_cast<std::size_t>(jump.from)] = CellEmpty;
}

namespace {

// A board packed two bits a square (codes 0..3: no selection on a stage's boards), for the set
// of boards already seen.
struct PackedBoard {
  std::uint64_t low = 0, high = 0;
  bool operator==(const PackedBoard&) const = default;
};
// Unsigned overflow just wraps here, and two boards with one hash are still told apart by
// operator==.
struct PackedBoardHash {
  std::size_t operator()(const PackedBoard& b) const {
    return std::hash<std::uint64_t>()(b.low * 31 + b.high);
  }
};
PackedBoard Pack(const std::array<std::int32_t, kCellCount>& board) {
  PackedBoard packed;
  for (int k = 0; k < kCellCount; ++k) {
    // Squares 0 to 31 go in low and the rest in high, so 64 squares fit at most. Square 33, for
    // example, takes bits 2 and 3 of high.
    const auto code = static_cast<std::uint64_t>(board[static_cast<std::size_t>(k)] & 3);
    (k < 32 ? packed.low : packed.high) |= code << (2 * (k % 32));
  }
  return packed;
}

}  // namespace

std::optional<std::vector<Jump>> SolveWithin(const std::array<std::int32_t, kCellCount>& start,
                                             std::int32_t mode, int maxBoards) {
  using Board = std::array<std::int32_t, kCellCount>;
  struct Seen {
    std::size_t parent;
    Jump jump;
  };
  std::vector<Board> boards{start};
  // Runs parallel to boards: entry i holds the board that board i came from and the jump that made
  // it. Entry 0 is the start, whose jump is a placeholder and is never read.
  std::vector<Seen> seen{{0, {-1, -1}}};
  std::unordered_set<PackedBoard, PackedBoardHash> known{Pack(start)};
  // The list grows during the loop and may reallocate, hence the index and the copy in next.
  // Boards are stored in order of their distance from the start.
  for (std::size_t i = 0; i < boards.size(); ++i) {
    for (int k = 0; k < kCellCount; ++k) {
      for (int to : LandingSquares(boards[i], mode, k)) {
        Board next = boards[i];
        ApplyJump(next, {k, to});
        // Tested before the limit and the known set, so a solving jump from a stored board is
        // found even when no more boards can be stored.
        if (std::find(next.begin(), next.end(), CellBellyUp) == next.end()) {
          std::vector<Jump> jumps{{k, to}};
          // Walks the parents back to the start, putting each earlier jump in front.
          for (std::size_t at = i; at != 0; at = seen[at].parent)
            jumps.insert(jumps.begin(), seen[at].jump);
          return jumps;
        }
        // The limit is checked first, so once it is reached nothing more enters the known set.
        if (static_cast<int>(boards.size()) >= maxBoards || !known.insert(Pack(next)).second)
          continue;
        boards.push_back(next);
        seen.push_back({i, {k, to}});
      }
    }
  }
  return std::nullopt;
}

RandomStage MakeRandomStage(std::mt19937& rng, std::int32_t mode, int scramble) {
  RandomStage stage;
  const int squarePercent = Uniform(rng, 45, 100);
  const int piecePercent = Uniform(rng, 25, 70);
  for (std::int32_t& cell : stage.cells) {
    // A cell skipped here keeps the zero it was initialised with.
    if (Uniform(rng, 1, 100) > squarePercent) continue;
    cell = Uniform(rng, 1, 100) <= piecePercent ? CellShellUp : CellEmpty;
  }
  std::vector<Jump> scrambled;
  for (int n = 0; n < scramble; ++n) {
    std::vector<Jump> jumps;
    for (int k = 0; k < kCellCount; ++k) {
      for (int to : LandingSquares(stage.cells, mode, k)) jumps.push_back({k, to});
    }
    // Also keeps the draw below from getting an upper bound of -1.
    if (jumps.empty()) break;
    const Jump jump =
        jumps[static_cast<std::size_t>(Uniform(rng, 0, static_cast<int>(jumps.size()) - 1))];
    ApplyJump(stage.cells, jump);
    scrambled.push_back(jump);
  }
  // Jumps a to b, then c to d, become d to c, then b to a.
  for (auto jump = scrambled.rbegin(); jump != scrambled.rend(); ++jump)
    stage.solution.push_back({jump->to, jump->from});
  return stage;
}

std::map<int, std::vector<Jump>> WriteRandomSets(const DataFolder& folder, std::mt19937& rng,
                                                 int normal, int variant) {
  std::map<int, std::vector<Jump>> solutions;
  const auto data = std::make_unique<KeptData>();
  KeptData& m = *data;
  m.NormalStageCount = normal;
  m.VariantStageCount = variant;
  const auto fill = [&](std::int32_t mode) {
    for (int slot = FirstSlot(mode); slot <= LastSlot(m, mode); ++slot) {
      RandomStage stage = MakeRandomStage(rng, mode, Uniform(rng, 0, 6));
      for (int k = 0; k < kCellCount; ++k)
        m.StageCells(slot, ColumnOf(k), RowOf(k)) = stage.cells[static_cast<std::size_t>(k)];
      m.StageLevel(slot) = Uniform(rng, 1, 5);
      solutions[slot] = std::move(stage.solution);
      m.BestMoves(slot) = m.BestJumps(slot) = m.MyMoves(slot) = m.MyJumps(slot) = kNoRecord;
      // 0 and 1 leave the stage without records, 2 gives a best record alone, 3 gives both.
      const int kind = Uniform(rng, 0, 3);
      if (kind >= 2) {  // a best record from another player
        m.BestMoves(slot) = Uniform(rng, 1, 6);
        m.BestJumps(slot) = m.BestMoves(slot) + Uniform(rng, 0, 6);
      }
      if (kind == 3) {  // cleared by the player, no better than the best record
        m.StageCleared(slot) = 1;
        m.MyMoves(slot) = m.BestMoves(slot) + Uniform(rng, 0, 2);
        // On equal moves the jumps start from the best record's; with more moves they may be
        // fewer. Against a best of 3 moves and 5 jumps, 3 moves get 5 to 8 jumps and 4 moves get 4
        // to 10.
        m.MyJumps(slot) = m.MyMoves(slot) == m.BestMoves(slot)
                              ? m.BestJumps(slot) + Uniform(rng, 0, 3)
                              : m.MyMoves(slot) + Uniform(rng, 0, 6);
        for (int i = 1; i <= m.MyMoves(slot); ++i)
          m.MySolution(slot, i) =
              "A-" + std::string(static_cast<std::size_t>(Uniform(rng, 1, 4)), 'C');
      }
    }
  };
  fill(kNormalMode);
  fill(kVariantMode);
  for (std::int32_t mode : kModes) {
    const int first = FirstSlot(mode);
    const int count = StageCount(m, mode);
    // Counts through pointers, which relies on the cleared flags of a mode's slots lying next to
    // each other.
    const int cleared =
        static_cast<int>(std::count_if(&m.StageCleared(first), &m.StageCleared(first) + count,
                                       [](std::int32_t c) { return c == 1; }));
    ClearedCount(m, mode) = cleared;
    folder.Write(DataFileName(DataFile::StageSetFile, mode), FormatStageSetFile(m, mode));
    folder.Write(DataFileName(DataFile::BestFile, mode), FormatBestFile(m, mode));
    folder.Write(DataFileName(DataFile::MyDataFile, mode), FormatMyDataFile(m, mode));
  }
  return solutions;
}

}  // namespace rirezur2::testing
