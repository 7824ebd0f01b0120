#pragma once

// The texts that show a stage's level and the mode, the same on the main window and in the stage
// list.

#include <algorithm>
#include <cstdint>
#include <string>

#include "model/model.h"

namespace rirezur2 {

// One ★ a level. A level read from a file may lie outside 1..5: above it shows five stars, below
// it none.
inline std::string LevelStars(std::int32_t level) {
  const int stars = std::clamp<std::int32_t>(level, 0, 5);
  std::string text;
  for (int i = 0; i < stars; ++i) text += "★";
  return text;
}

// 通常モード or 変形モード.
constexpr const char* ModeName(std::int32_t mode) {
  return mode == kNormalMode ? "通常モード" : "変形モード";
}

}  // namespace rirezur2
