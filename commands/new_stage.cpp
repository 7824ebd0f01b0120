#include "commands/new_stage.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <random>

#include "commands/form1_commands.h"
#include "core/stage_texts.h"
#include "solver/stage_codes.h"

namespace rirezur2 {

NewStageSettings NewStageSettings::Default() {
  NewStageSettings settings;
  settings.seed = [] {
    std::random_device source;
    return std::uint64_t{source()} << 32 | source();
  };
  settings.threads = std::clamp(solver::UsableCores(), 1, 4);
  settings.memoryLimit = std::min<std::uint64_t>(std::uint64_t{256} << 20,
                                                 solver::DefaultMemoryLimit() / settings.threads);
  return settings;
}

solver::StageRequest NewStageRequest(const KeptData& data, std::int32_t mode, int level,
                                     const NewStageSettings& settings, std::uint64_t seed) {
  solver::StageRequest request;
  request.mode = mode;
  request.level = level;
  request.set = solver::StagesOfSet(data, mode);
  request.seed = seed;
  request.threads = settings.threads;
  request.memoryLimit = settings.memoryLimit;
  request.positionBudget = settings.positionBudget;
  request.timeLimit = settings.timeLimit;
  return request;
}

std::string NewStageTimeUpText(int level) {
  return TwoLines(LevelStars(level) + "の新しい面を時間内に作れませんでした",
                  "もう一度試すか、別の難易度を選んで下さい");
}

const char* const kNewStageFailedText =
    "新しい面を作れませんでした\r\n\r\n面も記録も変わっていません";

void Form1Commands::MenuNewStage() {
  if (!game_.form.Menu.NewStage.enabled || waiting_) return;
  PlayState& m = game_.play;
  Host& host = game_.host();
  if (!game_.RoomForStage()) return;
  const std::optional<int> chosen = host.ShowForm7(newStageLevel_);
  if (!chosen) return;
  newStageLevel_ = NewStageLevelAfter(newStageLevel_, *chosen);

  const Waiting waiting(waiting_);
  solver::MadeStage made;
  bool answered = false;
  bool failed = false;
  // Whatever the making throws, on its thread or in the host's waiting, ends here in a message,
  // and play goes on with nothing changed.
  try {
    solver::StageRequest request = NewStageRequest(game_.data, m.PlayMode, newStageLevel_,
                                                   newStageSettings_, newStageSettings_.seed());
    const auto& make = newStageSettings_.make;
    answered = host.Wait(WaitFor::NewStage,
                         [&request, &make, &made, &failed](const std::atomic<bool>& cancel) {
                           request.cancel = &cancel;
                           try {
                             made = make(request);
                           } catch (...) {
                             failed = true;
                           }
                         });
  } catch (const ProgramEnded&) {
    throw;
  } catch (...) {
    failed = true;
  }
  if (failed) {
    host.MessageBox(kNewStageFailedText, kProgramTitle);
    return;
  }
  if (!answered || made.outcome == solver::MadeStage::Outcome::Cancelled) return;
  if (made.outcome == solver::MadeStage::Outcome::TimeUp) {
    host.MessageBox(NewStageTimeUpText(newStageLevel_), kProgramTitle);
    return;
  }
  SaveAndShowNewStage(made.stage);
}

void Form1Commands::SaveAndShowNewStage(const solver::GeneratedStage& stage) {
  KeptData& data = game_.data;
  const std::int32_t slot = NextSlot(data, game_.play.PlayMode);
  for (int k = 0; k < kCellCount; ++k)
    data.StageCells(slot, ColumnOf(k), RowOf(k)) = stage.codes[static_cast<std::size_t>(k)];
  data.StageLevel(slot) = stage.level;
  game_.play.CurrentStage = game_.AppendStage({stage.result.moves, stage.result.jumps});
  game_.ShowStage();
}

}  // namespace rirezur2
