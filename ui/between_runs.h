#pragma once

// What the game keeps from one run to the next besides its six files: the two options of the
// オプション menu (前回の続きから始める and 行き先を表示), and, while the first is on, the position
// in play at the end of a run. The program keeps the options with QSettings and the position in the
// player's state folder (storage/resume_file.h); the tests keep them in memory.

#include <optional>
#include <string>

#include "model/resume_position.h"

namespace rirezur2 {

struct PlayOptions {
  bool resume = false;    // 前回の続きから始める
  bool landings = false;  // 行き先を表示
};

class BetweenRuns {
 public:
  virtual ~BetweenRuns() = default;
  virtual PlayOptions LoadOptions() = 0;
  virtual void SaveOptions(const PlayOptions& options) = 0;
  // The position kept at the end of the last run; nothing when none is kept or it cannot be read.
  virtual std::optional<ResumePosition> LoadPosition() = 0;
  // Keeps `position` for the next run, or keeps none.
  virtual void SavePosition(const std::optional<ResumePosition>& position) = 0;
};

// The program's: QSettings (~/.config/rirezur2/rirezur2.conf) and the state folder's resume.txt.
class SettingsAndStateFolder : public BetweenRuns {
 public:
  // `stateFolder` empty: no position is kept.
  explicit SettingsAndStateFolder(std::string stateFolder) : stateFolder_(std::move(stateFolder)) {}
  PlayOptions LoadOptions() override;
  void SaveOptions(const PlayOptions& options) override;
  std::optional<ResumePosition> LoadPosition() override;
  void SavePosition(const std::optional<ResumePosition>& position) override;

 private:
  std::string stateFolder_;
};

}  // namespace rirezur2
