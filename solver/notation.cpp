// The notation of stages and plays: a stage as cell codes, the squares' names, and the move texts
// of a jump sequence, as the game writes them.

#include <string>
#include <vector>

#include "model/model.h"
#include "model/notation.h"
#include "solver/solver.h"

namespace rirezur2::solver {

// Cell k becomes bit k of each mask: a belly-up piece on cell 3 sets bit 3 in squares, pieces and
// bellyUp alike. So bellyUp stays within pieces and pieces within squares, and a code other than
// these three sets no bit and leaves a hole.
Stage StageFromCodes(const StageCodes& codes, std::int32_t mode) {
  Stage stage;
  stage.mode = mode;
  for (int k = 0; k < kCellCount; ++k) {
    const std::int32_t code = codes[k];
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (code == CellEmpty || code == CellBellyUp || code == CellShellUp) stage.squares |= bit;
    if (code == CellBellyUp || code == CellShellUp) stage.start.pieces |= bit;
    if (code == CellBellyUp) stage.start.bellyUp |= bit;
  }
  return stage;
}

// Undoes StageFromCodes for the cells, testing squares before pieces and pieces before the face.
// The mode has no place in the codes, so a caller must keep it apart.
StageCodes CodesOfStage(const Stage& stage) {
  StageCodes codes{};
  for (int k = 0; k < kCellCount; ++k) {
    const std::uint64_t bit = std::uint64_t{1} << k;
    if ((stage.squares & bit) == 0) {
      codes[k] = CellNone;
    } else if ((stage.start.pieces & bit) == 0) {
      codes[k] = CellEmpty;
    } else {
      codes[k] = (stage.start.bellyUp & bit) != 0 ? CellBellyUp : CellShellUp;
    }
  }
  return codes;
}

StageCodes CodesOfSlot(const GameModel& model, std::int32_t slot) {
  StageCodes codes{};
  for (int k = 0; k < kCellCount; ++k) codes[k] = model.StageCells(slot, ColumnOf(k), RowOf(k));
  return codes;
}

std::vector<StageCodes> StagesOfSet(const GameModel& model, std::int32_t mode) {
  std::vector<StageCodes> stages;
  // Both ends are included, so the result is empty when the last slot lies before the first.
  for (std::int32_t slot = FirstSlot(mode); slot <= LastSlot(model, mode); ++slot)
    stages.push_back(CodesOfSlot(model, slot));
  return stages;
}

std::array<std::string, 36> SquareNames(const Stage& stage) {
  // Names depend only on which cells are squares, so they hold through a whole play.
  return NameSquares([&stage](int k) { return ((stage.squares >> k) & 1) != 0; });
}

int CountMoves(const std::vector<Jump>& jumps) {
  // The qualifier reaches the outer namespace's function, not this one of the same name.
  return rirezur2::CountMoves(jumps);
}

std::vector<std::string> MoveTexts(const Stage& stage, const std::vector<Jump>& jumps) {
  return rirezur2::MoveTexts(SquareNames(stage), jumps);
}

}  // namespace rirezur2::solver
