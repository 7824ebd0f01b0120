#pragma once

// What the two tools share: the stages of a set as the solver sees them, the text of a result, the
// six files of a generated folder, and a progress line on stderr.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/kept_data.h"
#include "solver/generator.h"
#include "solver/solver.h"

namespace rirezur2::tools {

// "normal" or "variant": the set of a mode.
constexpr const char* SetName(std::int32_t mode) {
  return mode == kNormalMode ? "normal" : "variant";
}

// "3 moves 5 jumps: A-CE F-D G-B", "cannot be solved", ... for one stage's result.
std::string DescribeResult(const solver::StageCodes& codes, std::int32_t mode,
                           const solver::Result& result, std::uint64_t budget);

// The kept data of two generated sets with empty records: MENDATA, BEST (the proven optima) and
// MYDATA (nothing cleared) of both.
std::unique_ptr<KeptData> KeptDataOfGeneratedSets(
    const std::vector<solver::GeneratedStage>& normal,
    const std::vector<solver::GeneratedStage>& variant);

// Writes a progress line to stderr at most every two seconds.
class Progress {
 public:
  explicit Progress(std::string tool) : tool_(std::move(tool)) {}
  void Report(const std::string& text, bool force = false);

 private:
  std::string tool_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace rirezur2::tools
