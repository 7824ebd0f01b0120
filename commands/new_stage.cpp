/*
 * Makes a new stage for the level chosen in Form7 and adds it to the set of the current mode.
 * MenuNewStage asks for the level, runs the generator off the window's thread through RunInWait,
 * and reports a failure or a timeout. The stage set changes only in SaveAndShowNewStage, after a
 * successful run. Thread count and memory limit come from the settings, where 0 means that they
 * are worked out here.
 */
#include "commands/new_stage.h"

#include <algorithm>
#include <atomic>
#include <random>

#include "commands/form1_commands.h"
#include "commands/position_search.h"
#include "commands/run_in_wait.h"
#include "core/stage_texts.h"
#include "solver/stage_codes.h"

namespace rirezur2 {

std::string NewStageLevelCaption(int level) {
  return level == solver::kMasterLevel ? LevelStars(5) + "（達人）" : LevelStars(level);
}

NewStageSettings NewStageSettings::Default() {
  NewStageSettings settings;
  settings.seed = [] {
    std::random_device source;
    // One draw gives 32 bits, so two are joined. The widening comes before the shift, since a
    // 32-bit value cannot be shifted by 32.
    return std::uint64_t{source()} << 32 | source();
  };
  return settings;
}

int NewStageThreads(const NewStageSettings& settings) {
  // The waiting thread starts the makers and waits for them.
  return settings.threads != 0 ? settings.threads : BackgroundThreads(1);
}

std::uint64_t NewStageMemoryLimit(const NewStageSettings& settings, int threads) {
  if (settings.memoryLimit != 0) return settings.memoryLimit;
  // Every thread searches a candidate of its own at once: they share the hint's memory.
  constexpr std::uint64_t kMostForOne = std::uint64_t{256} << 20;
  // At least 1, because the limit is divided by it below.
  const auto count = static_cast<std::uint64_t>(std::max(threads, 1));
  // For 4 threads 1024 MiB are asked for: if 600 MiB are granted, each gets 150 MiB, and if all
  // are, each gets the full 256 MiB.
  return std::min(kMostForOne, BackgroundMemoryLimit(kMostForOne * count) / count);
}

solver::StageRequest NewStageRequest(const KeptData& data, std::int32_t mode, int level,
                                     const NewStageSettings& settings, std::uint64_t seed) {
  solver::StageRequest request;
  request.mode = mode;
  request.level = level;
  request.set = solver::StagesOfSet(data, mode);
  request.seed = seed;
  request.threads = NewStageThreads(settings);
  // The memory share depends on the thread count, so request.threads has to be set first.
  request.memoryLimit = NewStageMemoryLimit(settings, request.threads);
  request.positionBudget = settings.positionBudget;
  request.timeLimit = settings.timeLimit;
  return request;
}

std::string NewStageTimeUpText(int level) {
  return TwoLines(NewStageLevelCaption(level) + "の新しい面を時間内に作れませんでした",
                  "もう一度試すか、別の難易度を選んで下さい");
}

const char* const kNewStageFailedText =
    "新しい面を作れませんでした\r\n\r\n面も記録も変わっていません";

std::string NewStageTriedText(int tried) {
  return "試した候補：" + std::to_string(tried) + " 面";
}

void Form1Commands::MenuNewStage() {
  if (!game_.form.Menu.NewStage.enabled || waiting_) return;
  PlayState& m = game_.play;
  Host& host = game_.host();
  // Room is checked before Form7 opens, so no level is chosen and no search run for a stage that
  // has no slot.
  if (!game_.RoomForStage()) return;
  const std::optional<int> chosen = host.ShowForm7(newStageLevel_);
  if (!chosen) return;
  // The level is remembered before the making starts, so Form7 offers it again even after a
  // cancelled or failed run.
  newStageLevel_ = NewStageLevelAfter(newStageLevel_, *chosen);

  const Waiting waiting(waiting_);
  solver::MadeStage made;
  const NewStageSettings& settings = newStageSettings_;
  const std::int32_t mode = m.PlayMode;
  const KeptData& data = game_.data;
  // Atomic, because the progress text reads it while the makers count up. Like made, it is
  // captured by reference, so the work must be over before this method returns.
  std::atomic<int> tried{0};
  // The seed (the system's random source) is taken on the way, so that its failure is the
  // making's. The kept data is not changed while the wait holds the window's input back.
  const WorkEnd end = RunInWait(
      host, WaitFor::NewStage,
      [&](const std::atomic<bool>& cancel) {
        solver::StageRequest request =
            NewStageRequest(data, mode, newStageLevel_, settings, settings.seed());
        request.cancel = &cancel;
        request.tried = &tried;
        made = settings.make(request);
      },
      [&tried] { return NewStageTriedText(tried.load()); });
  // Failure is tested before made is read: after it, made may never have been assigned.
  if (end == WorkEnd::Failed) {
    host.MessageBox(kNewStageFailedText, kProgramTitle);
    return;
  }
  if (end == WorkEnd::Cancelled || made.outcome == solver::MadeStage::Outcome::Cancelled) return;
  if (made.outcome == solver::MadeStage::Outcome::TimeUp) {
    host.MessageBox(NewStageTimeUpText(newStageLevel_), kProgramTitle);
    return;
  }
  SaveAndShowNewStage(made.stage);
}

void Form1Commands::SaveAndShowNewStage(const solver::GeneratedStage& stage) {
  KeptData& data = game_.data;
  // The slot is taken before the append, and its cells and level are filled in first, because
  // AppendStage saves the set.
  const std::int32_t slot = NextSlot(data, game_.play.PlayMode);
  for (int k = 0; k < kCellCount; ++k)
    data.StageCells(slot, ColumnOf(k), RowOf(k)) = stage.codes[static_cast<std::size_t>(k)];
  data.StageLevel(slot) = stage.level;
  // The generator's own solution supplies the stage's best moves and jumps.
  game_.play.CurrentStage = game_.AppendStage({stage.result.moves, stage.result.jumps});
  game_.ShowStage();
}

}  // namespace rirezur2
