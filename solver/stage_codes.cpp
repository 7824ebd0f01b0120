/*
 * Converts between kept stage slots, cell-code arrays and the solver's bit masks, where index k of
 * the array is bit k of each mask.
 */
#include "solver/stage_codes.h"

namespace rirezur2::solver {

Stage StageFromCodes(const StageCodes& codes, std::int32_t mode) {
  Stage stage;
  stage.mode = mode;
  for (int k = 0; k < kCellCount; ++k) {
    const std::int32_t code = codes[k];
    const std::uint64_t bit = std::uint64_t{1} << k;
    // A piece's cell is also a square, so bellyUp stays within pieces and pieces within squares;
    // CellShellUp sets squares and pieces only.
    if (code == CellEmpty || code == CellBellyUp || code == CellShellUp) stage.squares |= bit;
    if (code == CellBellyUp || code == CellShellUp) stage.start.pieces |= bit;
    if (code == CellBellyUp) stage.start.bellyUp |= bit;
  }
  return stage;
}

StageCodes CodesOfSlot(const KeptData& data, std::int32_t slot) {
  StageCodes codes{};
  for (int k = 0; k < kCellCount; ++k) codes[k] = data.StageCells(slot, ColumnOf(k), RowOf(k));
  return codes;
}

std::vector<StageCodes> StagesOfSet(const KeptData& data, std::int32_t mode) {
  std::vector<StageCodes> stages;
  // LastSlot is inclusive; if it lies below FirstSlot, the result is empty.
  for (std::int32_t slot = FirstSlot(mode); slot <= LastSlot(data, mode); ++slot)
    stages.push_back(CodesOfSlot(data, slot));
  return stages;
}

}  // namespace rirezur2::solver
