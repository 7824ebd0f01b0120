#pragma once

// What the six files must hold after stages were appended to a set, written out line by line from
// the files before and the stages, without the game's writers: so a test compares the game's files
// byte for byte with text made another way. And a stage's optimum from a fresh solve.

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/model.h"
#include "model/stage_code.h"
#include "solver/generator.h"
#include "solver/solver.h"
#include "solver/stage_codes.h"

namespace rirezur2::testing {

// The proven optimum of a stage at its start, from a search of its own.
inline PlayResult FreshOptimum(const CodedStage& stage) {
  const solver::Result r = solver::Solve(solver::StageFromCodes(stage.cells, stage.mode));
  return r.outcome == solver::Outcome::Solved ? PlayResult{r.moves, r.jumps}
                                              : PlayResult{kNoRecord, kNoRecord};
}

// `count` stages of `mode` that the game can solve, each with a piece belly-up, none the same
// under the board's symmetries as another or as a stage of `set`; of levels 1..5 in turn. Each is
// a few pieces on a small region of squares, proven in no time.
inline std::vector<CodedStage> NewSolvableStages(std::mt19937& rng, std::int32_t mode, int count,
                                                 const std::vector<solver::StageCodes>& set = {}) {
  const auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::set<std::string> keys;
  for (const solver::StageCodes& codes : set) keys.insert(solver::CanonicalKey(codes, mode));
  std::vector<CodedStage> stages;
  while (static_cast<int>(stages.size()) < count) {
    CodedStage stage{mode, 1 + static_cast<std::int32_t>(stages.size() % 5), {}};
    const int w = 3 + below(3), h = 2 + below(3), left = below(7 - w), top = below(7 - h);
    std::vector<std::size_t> squares;
    for (int y = top; y < top + h; ++y) {
      for (int x = left; x < left + w; ++x) {
        if (below(10) < 9) squares.push_back(static_cast<std::size_t>(y * kBoardSize + x));
      }
    }
    for (const std::size_t k : squares) stage.cells[k] = CellEmpty;
    const int pieces = std::min(2 + below(5), static_cast<int>(squares.size()) - 1);
    for (int i = 0; i < pieces; ++i) {
      std::swap(squares[static_cast<std::size_t>(i)],
                squares[static_cast<std::size_t>(i + below(static_cast<int>(squares.size()) - i))]);
      stage.cells[squares[static_cast<std::size_t>(i)]] =
          i == 0 || below(2) == 0 ? CellBellyUp : CellShellUp;
    }
    if (FreshOptimum(stage).moves == kNoRecord) continue;
    if (keys.insert(solver::CanonicalKey(stage.cells, mode)).second) stages.push_back(stage);
  }
  return stages;
}

// `file` with its first line, a number, raised by `by`.
inline std::string WithCountRaised(const std::string& file, int by) {
  const std::size_t end = file.find("\r\n");
  return std::to_string(std::stoi(file.substr(0, end)) + by) + file.substr(end);
}

// The six files (in the order of kDataFiles) after `stages` were appended to the set of `mode`
// with their best records and no record of the player: each stage's level and six rows at the end
// of the set's MENDATA file, its best record at the end of its BEST file, a block of 99,99,0 and
// 99 empty strings at the end of its MYDATA file, the stage count at the head of the first two
// raised; every other file and line as it was.
inline std::array<std::string, 6> FilesWithAppended(
    std::array<std::string, 6> files, std::int32_t mode,
    const std::vector<std::pair<CodedStage, PlayResult>>& stages) {
  const std::size_t set = mode == kNormalMode ? 0 : 1;
  std::string& mendata = files[set];
  std::string& best = files[2 + set];
  std::string& mydata = files[4 + set];
  const int n = static_cast<int>(stages.size());
  mendata = WithCountRaised(mendata, n);
  best = WithCountRaised(best, n);
  for (const auto& [stage, record] : stages) {
    mendata += std::to_string(stage.level) + "\r\n";
    for (int y = 0; y < kBoardSize; ++y) {
      for (int x = 0; x < kBoardSize; ++x) {
        mendata += std::to_string(stage.cells[static_cast<std::size_t>(y * kBoardSize + x)]);
        mendata += x < kBoardSize - 1 ? "," : "\r\n";
      }
    }
    best += std::to_string(record.moves) + "," + std::to_string(record.jumps) + "\r\n";
    mydata += "99,99,0\r\n";
    for (int i = 0; i < kNoRecord; ++i) mydata += "\"\"\r\n";
  }
  return files;
}

}  // namespace rirezur2::testing
