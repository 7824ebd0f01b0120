#pragma once

// What the stage list Form6 shows and what its OK does, apart from its widgets: one row per stage
// of the current mode, in order, with its number, stars, cleared mark and both records.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/kept_data.h"

namespace rirezur2 {

inline constexpr int kStageListColumns = 5;

struct StageListRow {
  std::int32_t slot = 0;
  std::string number;   // 面: the stage number as the player sees it
  std::string level;    // 難易度: one ★ per level
  std::string cleared;  // クリア: ○ or empty
  std::string best;     // BEST: "3 / 5" (moves / jumps) or empty
  std::string mine;     // YOU
  // What a screen reader reads of each cell, left to right: the column, then what the cell shows,
  // in words where it shows a mark or nothing: "面 7", "難易度 3", "クリア済み" or "未クリア",
  // "BEST 3 / 5", "YOU なし".
  std::array<std::string, kStageListColumns> spoken;
};

// The columns' headers, left to right.
inline constexpr const char* kStageListHeaders[kStageListColumns] = {"面", "難易度", "クリア",
                                                                     "BEST", "YOU"};
inline constexpr const char* kStageListTitle = "面の一覧";

// The list reads the kept data alone; the mode and the stage shown come as values, and the stage
// chosen goes back as one.
class Form6Logic {
 public:
  Form6Logic(const KeptData& data, std::int32_t mode, std::int32_t currentStage);

  // 通常モード　クリア 37 / 120
  std::string Label1Caption() const;
  const std::vector<StageListRow>& Rows() const { return rows_; }
  // The row of the stage shown now, or -1 when it is not in the list.
  int CurrentRow() const;
  // OK: the slot of `row`, which becomes CurrentStage. Nothing for a row outside the list (an
  // empty set has none to choose), which changes nothing.
  std::optional<std::int32_t> OkClick(int row) const;

 private:
  std::int32_t mode_;
  std::int32_t currentStage_;
  std::vector<StageListRow> rows_;
  int cleared_ = 0;
};

}  // namespace rirezur2
