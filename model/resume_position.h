#pragma once

// A position in play kept from one run of the game to the next, so that the next start can show
// it instead of the first stage: the mode, the stage shown and what was played on it. It is no
// part of the six files (model/kept_data.h); the player's state folder keeps it
// (storage/resume_file.h), and the game takes it only while the stage is as it was.

#include <array>
#include <cstdint>
#include <vector>

#include "model/model.h"
#include "model/notation.h"

namespace rirezur2 {

struct ResumePosition {
  std::int32_t mode = kNormalMode;               // the mode in play, kNormalMode or kVariantMode
  std::int32_t slot = 1;                         // the stage shown, a slot of the mode's set
  std::array<std::int32_t, kCellCount> stage{};  // its cell codes (0..3) by cell index, as played
  std::vector<Jump> jumps;                       // the jumps made from its start, in order
  std::vector<Jump> redo;  // the jumps that １手進める would make again, the next first
  friend bool operator==(const ResumePosition&, const ResumePosition&) = default;
};

// The most jumps a position in play holds, made and to redo together: the 99th jump of a play
// starts the stage over, so a line played on one stage never has more.
inline constexpr int kMaxLineJumps = kJumpLimit - 1;

}  // namespace rirezur2
