/*
 * Brings stages into a mode's set and takes them out, one at a time as a code on the clipboard or
 * many at once as a file. On the way in a stage is compared with the set by its canonical key,
 * needs room, and is then solved; only a solved stage is appended, with the solver's moves and
 * jumps as its best result. An import does this in steps: ProveImported searches away from the
 * window's thread and leaves its answer in the Import, and TakeImported counts it and appends the
 * stage. RunImport must fill the per-stage lists before the steps start, because both index them.
 */
#include "commands/stage_exchange.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "commands/form1_commands.h"
#include "commands/run_in_wait.h"
#include "core/stage_texts.h"
#include "solver/generator.h"
#include "solver/stage_codes.h"

namespace rirezur2 {

namespace {

constexpr const char* kNotAdded = "面は追加していません";

std::string Count(int n) {
  return std::to_string(n);
}

// The file's name alone, for a question that names it.
std::string FileNameOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  // A path that ends in a separator has no file name; the whole path is shown then.
  return name.empty() ? path : name;
}

// The stages of the normal set's slots of a stage set file read for an import.
std::vector<CodedStage> StagesOfFile(const KeptData& file) {
  std::vector<CodedStage> stages;
  // The normal mode is only a placeholder here: RunImport gives each stage the mode the player
  // chose before it makes a key or a question of it.
  for (std::int32_t slot = FirstSlot(kNormalMode); slot <= LastSlot(file, kNormalMode); ++slot)
    stages.push_back(CodedStageOfSlot(file, slot, kNormalMode));
  return stages;
}

}  // namespace

SearchQuestion QuestionOfStage(const CodedStage& stage) {
  SearchQuestion q;
  q.stage = solver::StageFromCodes(stage.cells, stage.mode);
  // Nothing has landed and no jump is made, so the search starts from the stage as it is set up.
  q.position = solver::Position{q.stage.start, -1, 0};
  q.squareNames = NameSquaresOfMask(q.stage.squares);
  return q;
}

std::optional<std::int32_t> SameStageSlot(const KeptData& data, const CodedStage& stage) {
  // Stages are the same when their keys are equal, and only the set of the stage's own mode is
  // looked through. When several slots match, the lowest is given.
  const std::string key = solver::CanonicalKey(stage.cells, stage.mode);
  for (std::int32_t slot = FirstSlot(stage.mode); slot <= LastSlot(data, stage.mode); ++slot) {
    if (solver::CanonicalKey(solver::CodesOfSlot(data, slot), stage.mode) == key) return slot;
  }
  return std::nullopt;
}

std::string CodeFaultText(StageCodeFault fault) {
  switch (fault) {
    case StageCodeFault::Damaged:
      return TwoLines("面のコードが壊れています（文字が違うか、足りません）",
                      "コピーし直すか、打ち間違いがないか確かめて下さい");
    case StageCodeFault::UnknownVersion:
      return TwoLines("この面のコードは、新しい版のゲームのものです", "この版では読めません");
    case StageCodeFault::OtherMode:
    case StageCodeFault::NotACode:
      break;
  }
  return TwoLines("クリップボードの文字は面のコードではありません",
                  "面のコードは RZ で始まる 22 文字の英数字です");
}

std::string SameStageText(std::int32_t shownNumber) {
  return "第 " + Count(shownNumber) + " 問と同じ面です";
}

std::optional<std::string> NotAddedText(const solver::Result& result) {
  // An empty answer is the go-ahead to append, and Solved alone gives it. A search that failed
  // comes from SolveInWait as BudgetExhausted and so gets the undecided text; a cancelled one has
  // already come back empty there.
  switch (result.outcome) {
    case solver::Outcome::Solved:
      return std::nullopt;
    case solver::Outcome::AlreadySolved:
      return TwoLines("裏返った駒がありません", kNotAdded);
    case solver::Outcome::Unsolvable:
      return TwoLines("この面は解けません", kNotAdded);
    case solver::Outcome::BeyondJumpLimit:
      return TwoLines("99 ジャンプ以内では解けません", kNotAdded);
    case solver::Outcome::BudgetExhausted:
    case solver::Outcome::Cancelled:
      break;
  }
  return TwoLines("この面は調べきれませんでした", kNotAdded);
}

std::string ImportSummaryText(const ImportTally& t, bool cancelled, bool stopped) {
  std::string first =
      "ファイルの " + Count(t.stages) + " 面のうち " + Count(t.added) + " 面を追加しました";
  if (cancelled) first = "キャンセルしました。" + first;
  if (stopped) first = "読み込みを続けられなくなりました。" + first;
  // The order here is the order in the message, and a count of zero gets no line. With stages 5,
  // added 3 and same 2, the first line says 3 of 5 were added and a single line follows, with the
  // 2 that were the same.
  const std::pair<int, const char*> reasons[] = {
      {t.same, "同じ面があるので飛ばした面："},
      {t.unsolvable, "解けないので飛ばした面："},
      {t.nothingBellyUp, "裏返った駒がないので飛ばした面："},
      {t.beyondJumps, "99 ジャンプ以内では解けないので飛ばした面："},
      {t.undecided, "調べきれなかったので飛ばした面："},
      {t.overLimit, "面の数が上限に達したので飛ばした面："},
      {t.notReached, "調べていない面："},
  };
  std::string lines;
  for (const auto& [count, words] : reasons) {
    if (count == 0) continue;
    if (!lines.empty()) lines += "\r\n";
    lines += words + Count(count);
  }
  return TwoLines(first, lines.empty() ? "飛ばした面はありません" : lines);
}

std::string ImportModeQuestion(const std::string& path, int stages) {
  return TwoLines("「" + FileNameOf(path) + "」の " + Count(stages) + " 面を読み込みます",
                  "どちらのモードの面として追加しますか");
}

std::string ImportRefusedText(const std::string& path, const std::string& reason) {
  return TwoLines("面のファイル「" + path + "」を読み込めません", reason);
}

std::string ExportDoneText(int stages, const std::string& path) {
  return TwoLines(Count(stages) + " 面を書き出しました", path);
}

std::string ExportFailedText(const std::string& path, const std::string& reason) {
  return TwoLines("「" + path + "」に書き出せませんでした", reason);
}

std::string ExportFileName(std::int32_t mode) {
  return mode == kNormalMode ? "MENDATA1.txt" : "MENDATA2.txt";
}

void Form1Commands::MenuCopyCode() {
  const PlayState& m = game_.play;
  // The stage at its start; in the editor, the board being composed in the new slot.
  const CodedStage stage = CodedStageOfSlot(game_.data, m.CurrentStage, m.PlayMode);
  game_.host().SetClipboardText(WriteStageCode(stage));
}

void Form1Commands::ShowSlotOfMode(std::int32_t mode, std::int32_t slot) {
  // As モード変更 switches: the mode, then a stage of its set shown.
  game_.play.PlayMode = mode;
  game_.play.CurrentStage = slot;
  game_.ShowStage();
}

std::int32_t Form1Commands::AppendCodedStage(const CodedStage& stage, PlayResult best) {
  // AppendStage is given no mode, so PlayMode is set first. The codes go into the next free slot
  // before AppendStage is called, and the slot it returns is the one callers show. PlayMode stays
  // changed afterwards.
  game_.play.PlayMode = stage.mode;
  PutCodedStage(game_.data, NextSlot(game_.data, stage.mode), stage);
  return game_.AppendStage(best);
}

void Form1Commands::MenuPasteCode() {
  if (!game_.form.Menu.Paste.enabled || waiting_) return;
  Host& host = game_.host();
  const StageCodeReading reading = ReadStageCode(TrimCodeText(host.ClipboardText()));
  if (reading.fault) {
    host.MessageBox(CodeFaultText(*reading.fault), kProgramTitle);
    return;
  }
  const CodedStage& stage = reading.stage;
  // Tested before the room in the set, so that a stage already there is shown even when the set is
  // full. Both tests come before the search, which may take long.
  if (const std::optional<std::int32_t> same = SameStageSlot(game_.data, stage)) {
    host.MessageBox(SameStageText(ShownStageNumber(*same, stage.mode)), kProgramTitle);
    ShowSlotOfMode(stage.mode, *same);
    return;
  }
  if (IsSetFull(game_.data, stage.mode)) {
    host.MessageBox(kFullSetMessage, kProgramTitle);
    return;
  }
  const Waiting waiting(waiting_);
  const std::optional<solver::Result> result = SolveInWait(
      host, WaitFor::Paste, QuestionOfStage(stage), searchPositionBudget_, questionSolver_);
  // The player cancelled, and neither the set nor the stage shown has changed.
  if (!result) return;
  if (const std::optional<std::string> refused = NotAddedText(*result)) {
    host.MessageBox(*refused, kProgramTitle);
    return;
  }
  ShowSlotOfMode(stage.mode, AppendCodedStage(stage, {result->moves, result->jumps}));
}

// The import's steps: each stage of the file that is new to the set and has room is proven away
// from the window's thread, then counted and, when solved, appended and saved before the next.
struct Form1Commands::Import {
  std::int32_t mode = kNormalMode;
  std::vector<CodedStage> stages;
  // stages, same and results go by the same index. same is complete before the first step and only
  // read after that.
  std::vector<bool> same;  // the same as a stage of the set or of the file before it
  std::vector<std::optional<solver::Result>> results;  // none: not searched, or it failed
  ImportTally tally;
  int seen = 0;                       // the steps counted so far
  std::int32_t firstAdded = kNoCell;  // the slot of the first stage appended
};

void Form1Commands::ProveImported(Import& run, int i, const std::atomic<bool>& cancel) const {
  // Such a stage needs no search; its result stays empty, and TakeImported finds the reason again
  // by the same two tests.
  if (run.same[i] || IsSetFull(game_.data, run.mode)) return;
  // An exception that left this method would end the whole import as Failed. Caught here, it costs
  // one stage, which is counted as undecided, and the next steps go on.
  try {
    run.results[i] =
        questionSolver_(QuestionOfStage(run.stages[i]), searchPositionBudget_, &cancel);
  } catch (...) {
    // The search failed (its memory, its threads): the stage was not decided.
  }
}

void Form1Commands::TakeImported(Import& run, int i) {
  ImportTally& t = run.tally;
  run.seen = i + 1;
  const std::optional<solver::Result>& result = run.results[i];
  // The first two tests must come before the one for an empty result: a repeated stage and one
  // without room were never searched, and would otherwise be counted as undecided. The set can
  // fill up during the import, as earlier steps append to it.
  if (run.same[i]) {
    ++t.same;
  } else if (IsSetFull(game_.data, run.mode)) {
    ++t.overLimit;
  } else if (!result) {
    ++t.undecided;
  } else if (result->outcome == solver::Outcome::Solved) {
    const std::int32_t slot = AppendCodedStage(run.stages[i], {result->moves, result->jumps});
    if (run.firstAdded == kNoCell) run.firstAdded = slot;
    ++t.added;
  } else if (result->outcome == solver::Outcome::AlreadySolved) {
    ++t.nothingBellyUp;
  } else if (result->outcome == solver::Outcome::Unsolvable) {
    ++t.unsolvable;
  } else if (result->outcome == solver::Outcome::BeyondJumpLimit) {
    ++t.beyondJumps;
  } else {
    ++t.undecided;
  }
}

void Form1Commands::MenuImportStages() {
  if (!game_.form.Menu.Import.enabled || waiting_) return;
  Host& host = game_.host();
  const std::optional<std::string> path = host.AskFile({kImportTitle, false, {}});
  if (!path) return;
  Import run;
  {
    // The file is read into data of its own, so a faulty file leaves the game's sets as they were.
    // Only the list of stages outlives this block.
    const auto file = std::make_unique<KeptData>();
    if (const std::optional<FileFault> fault =
            game_.persistence().ReadStageSetFileAt(*path, *file)) {
      host.MessageBox(ImportRefusedText(fault->path, fault->reason), kProgramTitle);
      return;
    }
    run.stages = StagesOfFile(*file);
  }
  const std::int32_t current = game_.play.PlayMode;
  const std::int32_t other = current == kNormalMode ? kVariantMode : kNormalMode;
  const std::optional<int> choice =
      host.AskChoice(kImportTitle, ImportModeQuestion(*path, static_cast<int>(run.stages.size())),
                     {ModeName(current), ModeName(other)});
  if (!choice) return;
  // The current mode is offered first, so choice 0 means it.
  run.mode = *choice == 0 ? current : other;
  if (IsSetFull(game_.data, run.mode)) {
    host.MessageBox(kFullSetMessage, kProgramTitle);
    return;
  }
  RunImport(run);
}

void Form1Commands::RunImport(Import& run) {
  Host& host = game_.host();
  const int count = static_cast<int>(run.stages.size());
  // One set of keys finds both kinds of repeat: it starts with the mode's stages and takes in each
  // stage of the file. If the file holds A, B, A and the set neither, same becomes false, false,
  // true, whatever the search later says of the first A.
  std::set<std::string> keys;
  for (const solver::StageCodes& codes : solver::StagesOfSet(game_.data, run.mode))
    keys.insert(solver::CanonicalKey(codes, run.mode));
  for (CodedStage& stage : run.stages) {
    stage.mode = run.mode;
    run.same.push_back(!keys.insert(solver::CanonicalKey(stage.cells, run.mode)).second);
  }
  run.results.resize(run.stages.size());
  run.tally.stages = count;
  const Waiting waiting(waiting_);
  const WorkEnd end = RunEachInWait(
      host, WaitFor::Import, count,
      [&](int i, const std::atomic<bool>& cancel) { ProveImported(run, i, cancel); },
      [&](int i) { TakeImported(run, i); });
  // If a file of 10 stages is stopped after 4 were counted, seen is 4 and 6 are reported as not
  // looked at.
  run.tally.notReached = count - run.seen;
  // Without an added stage the player stays at the mode and stage shown before.
  if (run.firstAdded != kNoCell) ShowSlotOfMode(run.mode, run.firstAdded);
  // Stages appended before a cancel or a failure stay in the set, so the tally is shown however
  // the wait ended.
  host.MessageBox(ImportSummaryText(run.tally, end == WorkEnd::Cancelled, end == WorkEnd::Failed),
                  kProgramTitle);
}

void Form1Commands::MenuExportStages() {
  if (!game_.form.Menu.Export.enabled || waiting_) return;
  Host& host = game_.host();
  const std::int32_t mode = game_.play.PlayMode;
  const std::optional<std::string> path = host.AskFile({kExportTitle, true, ExportFileName(mode)});
  if (!path) return;
  // A fault is reported with its own path and reason, and the message of success is then skipped.
  if (const std::optional<FileFault> fault =
          game_.persistence().WriteStageSetFileAt(*path, game_.data, mode)) {
    host.MessageBox(ExportFailedText(fault->path, fault->reason), kProgramTitle);
    return;
  }
  host.MessageBox(ExportDoneText(StageCount(game_.data, mode), *path), kProgramTitle);
}

}  // namespace rirezur2
