#pragma once

// The kept data: what the six files hold, the stage sets and the records of both modes. Storage
// reads and writes it, the solver and the tools read it, the stage list shows it, and the game
// changes it where the player registers a stage or improves a record. What a player is doing now
// lives apart, in core's play state (core/play_state.h).

#include <cstdint>

#include "model/fixed_array.h"
#include "model/model.h"
#include "model/solution_text.h"

namespace rirezur2 {

// Every number is a 32-bit signed integer; all start at 0 or empty. StageCells is indexed
// (slot, x, y) with index 0 of x and y never used.
struct KeptData {
  // The stage counts, two of the five values that the main window shares with the dialogs.
  std::int32_t NormalStageCount = 0;   // 0..200
  std::int32_t VariantStageCount = 0;  // 0..100

  // Stage sets and records, by slot 0..300.
  FixedArray<std::int32_t, kSlotCount, kBoardIndexes, kBoardIndexes> StageCells;  // (slot, x, y)
  FixedArray<std::int32_t, kSlotCount> StageLevel;    // 1..5 stars (as read)
  FixedArray<std::int32_t, kSlotCount> StageCleared;  // 1 once solved by the player
  FixedArray<std::int32_t, kSlotCount> BestMoves;     // kNoRecord = no record
  FixedArray<std::int32_t, kSlotCount> BestJumps;
  FixedArray<std::int32_t, kSlotCount> MyMoves;  // also the number of solution entries
  FixedArray<std::int32_t, kSlotCount> MyJumps;
  FixedArray<SolutionText, kSlotCount, kMaxSolutionEntries + 1> MySolution;  // (slot, 1..MyMoves)
  // The stages the player has solved, as the MYDATA files count them.
  std::int32_t NormalClearedCount = 0;
  std::int32_t VariantClearedCount = 0;
};

// ---- The counts and slots of a mode's set -----------------------------------------------------
// The fields that count a mode's set: its stages, and the stages the player has solved.
constexpr std::int32_t KeptData::*StageCountField(std::int32_t mode) {
  return mode == kNormalMode ? &KeptData::NormalStageCount : &KeptData::VariantStageCount;
}
constexpr std::int32_t KeptData::*ClearedCountField(std::int32_t mode) {
  return mode == kNormalMode ? &KeptData::NormalClearedCount : &KeptData::VariantClearedCount;
}
constexpr std::int32_t& StageCount(KeptData& data, std::int32_t mode) {
  return data.*StageCountField(mode);
}
constexpr std::int32_t StageCount(const KeptData& data, std::int32_t mode) {
  return data.*StageCountField(mode);
}
constexpr std::int32_t& ClearedCount(KeptData& data, std::int32_t mode) {
  return data.*ClearedCountField(mode);
}
constexpr std::int32_t ClearedCount(const KeptData& data, std::int32_t mode) {
  return data.*ClearedCountField(mode);
}
// The last slot of a mode's set, NormalStageCount or 200 + VariantStageCount: one below the
// first when the set is empty.
constexpr std::int32_t LastSlot(const KeptData& data, std::int32_t mode) {
  return FirstSlot(mode) + StageCount(data, mode) - 1;
}
// The slot after the last stage of a mode's set: where the next stage appended to it goes, and
// where the editor composes it.
constexpr std::int32_t NextSlot(const KeptData& data, std::int32_t mode) {
  return LastSlot(data, mode) + 1;
}
// Whether a mode's set holds as many stages as it may, so that no stage can be appended to it.
constexpr bool IsSetFull(const KeptData& data, std::int32_t mode) {
  return StageCount(data, mode) >= MaxStages(mode);
}

}  // namespace rirezur2
