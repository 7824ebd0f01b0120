#include "commands/new_stage.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <random>

#include "commands/form1_commands.h"
#include "core/stage_texts.h"
#include "editor/stage_editor.h"

namespace rirezur2 {

int Form7SelectedOption(const GameModel& model) {
  const std::int32_t level = model.NewStageLevel;
  return level >= 1 && level <= kNewStageOptions ? level : kFirstNewStageLevel;
}

void Form7OkClick(GameModel& model, int checked) {
  if (checked >= 1 && checked <= kNewStageOptions) model.NewStageLevel = checked;
}

std::string NewStageLevelCaption(int level) {
  return level == solver::kMasterLevel ? LevelStars(5) + "（達人）" : LevelStars(level);
}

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

solver::StageRequest NewStageRequest(const GameModel& model, const NewStageSettings& settings,
                                     std::uint64_t seed) {
  solver::StageRequest request;
  request.mode = model.PlayMode;
  request.level = Form7SelectedOption(model);
  request.set = solver::StagesOfSet(model, model.PlayMode);
  request.seed = seed;
  request.threads = settings.threads;
  request.memoryLimit = settings.memoryLimit;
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
    std::atomic<int> tried{0};
    request.tried = &tried;
    const auto& make = newStageSettings_.make;
    answered = host.WaitWithStatus(
        WaitFor::NewStage,
        [&request, &make, &made, &failed](const std::atomic<bool>& cancel) {
          request.cancel = &cancel;
          try {
            made = make(request);
          } catch (...) {
            failed = true;
          }
        },
        [&tried] { return NewStageTriedText(tried.load()); });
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
