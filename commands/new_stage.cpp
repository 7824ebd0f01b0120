#include "commands/new_stage.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <random>

#include "commands/form1_commands.h"
#include "commands/hint.h"
#include "core/stage_texts.h"
#include "editor/stage_editor.h"

namespace rirezur2 {

int Form7SelectedOption(const GameModel& model) {
  const std::int32_t level = model.NewStageLevel;
  return level >= 1 && level <= 5 ? level : kFirstNewStageLevel;
}

void Form7OkClick(GameModel& model, int checked) {
  if (checked >= 1 && checked <= 5) model.NewStageLevel = checked;
}

NewStageSettings NewStageSettings::Default() {
  NewStageSettings settings;
  settings.seed = [] {
    std::random_device source;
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
  const auto count = static_cast<std::uint64_t>(std::max(threads, 1));
  return std::min(kMostForOne, BackgroundMemoryLimit(kMostForOne * count) / count);
}

solver::StageRequest NewStageRequest(const GameModel& model, const NewStageSettings& settings,
                                     std::uint64_t seed) {
  solver::StageRequest request;
  request.mode = model.PlayMode;
  request.level = Form7SelectedOption(model);
  request.set = solver::StagesOfSet(model, model.PlayMode);
  request.seed = seed;
  request.threads = NewStageThreads(settings);
  request.memoryLimit = NewStageMemoryLimit(settings, request.threads);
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
  GameModel& m = game_.model;
  Host& host = game_.host();
  if (StageCount(m, m.PlayMode) >= MaxStages(m.PlayMode)) {
    host.MessageBox(kFullSetMessage, kProgramTitle);
    return;
  }
  if (!host.ShowDialog(Dialog::Form7)) return;

  const Waiting waiting(waiting_);
  solver::MadeStage made;
  bool answered = false;
  bool failed = false;
  // Whatever the making throws, on its thread or in the host's waiting, ends here in a message,
  // and play goes on with nothing changed.
  try {
    solver::StageRequest request = NewStageRequest(m, newStageSettings_, newStageSettings_.seed());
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
    host.MessageBox(NewStageTimeUpText(Form7SelectedOption(m)), kProgramTitle);
    return;
  }
  ShowNewStage(made.stage);
}

void Form1Commands::ShowNewStage(const solver::GeneratedStage& stage) {
  GameModel& m = game_.model;
  const std::int32_t slot = LastSlot(m, m.PlayMode) + 1;
  for (int k = 0; k < kCellCount; ++k)
    m.StageCells(slot, ColumnOf(k), RowOf(k)) = stage.codes[static_cast<std::size_t>(k)];
  m.StageLevel(slot) = stage.level;
  m.CurrentStage = AppendStage(game_, {stage.result.moves, stage.result.jumps});
  game_.ShowStage();
}

}  // namespace rirezur2
