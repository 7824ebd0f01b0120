// The notation of stages and plays: a stage as cell codes, the squares' names, and the move texts
// of a jump sequence, as the game writes them.

#include <string>

#include "model/model.h"
#include "solver/solver.h"

namespace rirezur2::solver {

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

std::array<std::string, 36> SquareNames(const Stage& stage) {
  std::array<std::string, 36> names;
  int n = 0;
  for (int k = 0; k < kCellCount; ++k) {
    if (((stage.squares >> k) & 1) == 0) continue;
    names[k] = std::string(1, static_cast<char>(n < 26 ? 'A' + n : 'a' + (n - 26)));
    ++n;
  }
  return names;
}

int CountMoves(const std::vector<Jump>& jumps) {
  int moves = 0;
  for (std::size_t j = 0; j < jumps.size(); ++j) {
    if (j == 0 || jumps[j].from != jumps[j - 1].to) ++moves;
  }
  return moves;
}

std::vector<std::string> MoveTexts(const Stage& stage, const std::vector<Jump>& jumps) {
  const auto names = SquareNames(stage);
  std::vector<std::string> texts;
  for (std::size_t j = 0; j < jumps.size(); ++j) {
    if (j == 0 || jumps[j].from != jumps[j - 1].to) {
      texts.push_back(names[jumps[j].from] + "-" + names[jumps[j].to]);
    } else {
      texts.back() += names[jumps[j].to];
    }
  }
  return texts;
}

}  // namespace rirezur2::solver
