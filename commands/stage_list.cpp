/*
 * Builds the rows of the stage list once, in the constructor, and answers the caption, the current
 * row and OK from those rows alone. The kept data is not held on to, so a list made before a
 * record changes goes on showing the old one. Rows count from 0 while slots start at FirstSlot of
 * the mode: CurrentRow turns a slot into a row, OkClick a row into a slot.
 */
#include "commands/stage_list.h"

#include <algorithm>

#include "core/stage_texts.h"
#include "model/number_text.h"

namespace rirezur2 {

namespace {

// "moves / jumps", or empty where a field holds no record.
std::string RecordText(std::int32_t moves, std::int32_t jumps) {
  // One missing half empties the whole text, and SpokenRecord takes the empty text as having no
  // record.
  if (moves == kNoRecord || jumps == kNoRecord) return {};
  return PlainNumber(moves) + " / " + PlainNumber(jumps);
}

// "BEST 3 / 5", or "BEST なし" for an empty record.
std::string SpokenRecord(const char* header, const std::string& record) {
  return std::string(header) + " " + (record.empty() ? "なし" : record);
}

std::array<std::string, kStageListColumns> Spoken(const StageListRow& row, std::int32_t level) {
  // Clamped for speech: a level of 7 is read as 5, and one of 0 or below as なし.
  const int stars = std::clamp<std::int32_t>(level, 0, 5);
  return {std::string(kStageListHeaders[0]) + " " + row.number,
          std::string(kStageListHeaders[1]) + " " + (stars == 0 ? "なし" : PlainNumber(stars)),
          row.cleared.empty() ? "未クリア" : "クリア済み",
          SpokenRecord(kStageListHeaders[3], row.best),
          SpokenRecord(kStageListHeaders[4], row.mine)};
}

}  // namespace

Form6Logic::Form6Logic(const KeptData& data, std::int32_t mode, std::int32_t currentStage)
    : mode_(mode), currentStage_(currentStage) {
  // A count read from a file is kept within the slots of its mode.
  const int count = std::clamp<std::int32_t>(StageCount(data, mode), 0, MaxStages(mode));
  const std::int32_t first = FirstSlot(mode);
  rows_.reserve(static_cast<std::size_t>(count));
  for (std::int32_t slot = first; slot < first + count; ++slot) {
    StageListRow row;
    row.slot = slot;
    row.number = PlainNumber(ShownStageNumber(slot, mode));
    row.level = LevelStars(data.StageLevel(slot));
    // The mark and the count come from the same test, so the caption's clear count agrees with the
    // rows.
    if (data.StageCleared(slot) == 1) {
      row.cleared = "○";
      ++cleared_;
    }
    row.best = RecordText(data.BestMoves(slot), data.BestJumps(slot));
    row.mine = RecordText(data.MyMoves(slot), data.MyJumps(slot));
    // Comes after the other fields, because Spoken reads the number, the mark and both records
    // from the row. The level is passed as a number, since row.level holds stars.
    row.spoken = Spoken(row, data.StageLevel(slot));
    rows_.push_back(std::move(row));
  }
}

std::string Form6Logic::Label1Caption() const {
  return std::string(ModeName(mode_)) + "　クリア " + PlainNumber(cleared_) + " / " +
         PlainNumber(static_cast<std::int32_t>(rows_.size()));
}

int Form6Logic::CurrentRow() const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].slot == currentStage_) return static_cast<int>(i);
  }
  return -1;
}

std::optional<std::int32_t> Form6Logic::OkClick(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return std::nullopt;
  return rows_[static_cast<std::size_t>(row)].slot;
}

}  // namespace rirezur2
