#include "commands/stage_list.h"

#include <algorithm>

#include "core/stage_texts.h"
#include "model/number_text.h"

namespace rirezur2 {

namespace {

// "moves / jumps", or empty where a field holds no record.
std::string RecordText(std::int32_t moves, std::int32_t jumps) {
  if (moves == kNoRecord || jumps == kNoRecord) return {};
  return PlainNumber(moves) + " / " + PlainNumber(jumps);
}

// "BEST 3 / 5", or "BEST なし" for an empty record.
std::string SpokenRecord(const char* header, const std::string& record) {
  return std::string(header) + " " + (record.empty() ? "なし" : record);
}

std::array<std::string, kStageListColumns> Spoken(const StageListRow& row, std::int32_t level) {
  const int stars = std::clamp<std::int32_t>(level, 0, 5);
  return {std::string(kStageListHeaders[0]) + " " + row.number,
          std::string(kStageListHeaders[1]) + " " + (stars == 0 ? "なし" : PlainNumber(stars)),
          row.cleared.empty() ? "未クリア" : "クリア済み",
          SpokenRecord(kStageListHeaders[3], row.best),
          SpokenRecord(kStageListHeaders[4], row.mine)};
}

}  // namespace

Form6Logic::Form6Logic(GameModel& model) : model_(model) {
  // A count read from a file is kept within the slots of its mode.
  const int count =
      std::clamp<std::int32_t>(StageCount(model, model.PlayMode), 0, MaxStages(model.PlayMode));
  const std::int32_t first = FirstSlot(model.PlayMode);
  rows_.reserve(static_cast<std::size_t>(count));
  for (std::int32_t slot = first; slot < first + count; ++slot) {
    StageListRow row;
    row.slot = slot;
    row.number = PlainNumber(ShownStageNumber(slot, model.PlayMode));
    row.level = LevelStars(model.StageLevel(slot));
    if (model.StageCleared(slot) == 1) {
      row.cleared = "○";
      ++cleared_;
    }
    row.best = RecordText(model.BestMoves(slot), model.BestJumps(slot));
    row.mine = RecordText(model.MyMoves(slot), model.MyJumps(slot));
    row.spoken = Spoken(row, model.StageLevel(slot));
    rows_.push_back(std::move(row));
  }
}

std::string Form6Logic::Label1Caption() const {
  return std::string(ModeName(model_.PlayMode)) + "　クリア " + PlainNumber(cleared_) + " / " +
         PlainNumber(static_cast<std::int32_t>(rows_.size()));
}

int Form6Logic::CurrentRow() const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].slot == model_.CurrentStage) return static_cast<int>(i);
  }
  return -1;
}

bool Form6Logic::OkClick(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  model_.CurrentStage = rows_[static_cast<std::size_t>(row)].slot;
  return true;
}

}  // namespace rirezur2
