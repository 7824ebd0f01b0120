#pragma once

// Random stages with a known solution, and data folders full of them, for the soak and the save
// crash test.

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "model/model.h"
#include "model/notation.h"
#include "tests/test_support.h"

namespace rirezur2::testing {

// The starting board of a stage as codes by cell index, and jumps that solve it.
struct RandomStage {
  std::array<std::int32_t, kCellCount> cells{};
  std::vector<Jump> solution;
};

// A board of squares with shell-up pieces, scrambled by `scramble` random jumps of the mode (fewer
// when the pieces get stuck). A jump taken back the other way turns the same pieces again, so the
// scramble's jumps reversed, in reverse order, solve the stage.
RandomStage MakeRandomStage(std::mt19937& rng, std::int32_t mode, int scramble);

// The landing squares (cell indexes) of the piece on square k of `board`, in the given mode: at
// most one a direction. Kept off the heap, as the solver asks for them by the million.
struct Landings {
  std::array<int, 8> squares{};
  int count = 0;
  const int* begin() const { return squares.data(); }
  const int* end() const { return squares.data() + count; }
  bool empty() const { return count == 0; }
};
Landings LandingSquares(const std::array<std::int32_t, kCellCount>& board, std::int32_t mode,
                        int k);

// Makes a jump on `board`: the piece moves, the pieces between are turned. The jump must be one
// of LandingSquares.
void ApplyJump(std::array<std::int32_t, kCellCount>& board, Jump jump);

// The fewest jumps that solve `board` in the mode, found breadth first among at most `maxBoards`
// boards; nothing when there is none within them. A board with no belly-up piece needs one jump
// that leaves none.
std::optional<std::vector<Jump>> SolveWithin(const std::array<std::int32_t, kCellCount>& board,
                                             std::int32_t mode, int maxBoards);

// A data folder with `normal` and `variant` random stages and records as the game keeps them: a
// stage is uncleared with no player record (its best record may stand), or cleared with both
// records and a solution of as many moves. Returns the known solutions by slot.
std::map<int, std::vector<Jump>> WriteRandomSets(const DataFolder& folder, std::mt19937& rng,
                                                 int normal, int variant);

}  // namespace rirezur2::testing
