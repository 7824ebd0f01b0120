// The new stage (メニュー新しい面, Form7's decisions), without a display: a stage of each level of
// both modes, proven and stored as the editor's 登録 stores a stage, the other stages and records
// byte for byte; the full set, キャンセル in the dialog and in the wait, the time limit, a making
// that fails, and when the command does nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "commands/form1_commands.h"
#include "commands/new_stage.h"
#include "core/game.h"
#include "core/stage_texts.h"
#include "editor/stage_editor.h"
#include "solver/generator.h"
#include "solver/stage_codes.h"
#include "storage/data_files.h"
#include "tests/command_session.h"
#include "tests/memory_files.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using testing::HostEvent;
using testing::RecordingHost;

// A set of `count` stages: a lesson of the generator's, which the new stage must differ from,
// then copies of a one-jump stage, the first of them cleared with records.
void WriteSet(testing::MemoryFiles& files, std::int32_t mode, int count) {
  const std::string set = mode == kNormalMode ? "1" : "2";
  const solver::StageCodes lesson = solver::LessonStages(mode).front();
  std::string stages = std::to_string(count) + "\r\n";
  std::string best = std::to_string(count) + "\r\n";
  for (int i = 0; i < count; ++i) {
    stages += "1\r\n";
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) {
        const int code = i == 0   ? lesson[static_cast<std::size_t>(y * 6 + x)]
                         : y == 0 ? "321000"[x] - '0'
                                  : 0;
        stages += std::to_string(code) + (x < 5 ? "," : "\r\n");
      }
    }
    best += i == 1 ? "1,1\r\n" : "99,99\r\n";
  }
  std::string mine = "1\r\n";
  for (int i = 0; i < count; ++i) {
    mine += i == 1 ? "1,1,1\r\n\"A-C\"\r\n" : testing::EmptyMyDataBlocks(1);
  }
  files.Write("MENDATA" + set + ".txt", stages);
  files.Write("BEST" + set + ".txt", best);
  files.Write("MYDATA" + set + ".txt", mine);
}

// The transpose (x, y) -> (y, x) of a stage's cells, a symmetry of both lattices.
solver::StageCodes Transposed(const solver::StageCodes& codes) {
  solver::StageCodes out{};
  for (int k = 0; k < kCellCount; ++k)
    out[static_cast<std::size_t>((k % 6) * 6 + k / 6)] = codes[k];
  return out;
}

using Session = testing::CommandSession;

// A game on files in memory, with the window's commands; the player chooses `level` in Form7, or
// leaves it when `level` is 0. Seeds count up from 1.
class NewStage : public ::testing::Test {
 protected:
  NewStage() {
    host.window = nullptr;
    host.answerForm7 = [this](int) -> std::optional<int> {
      if (level == 0) return std::nullopt;
      return level;
    };
    settings.seed = [this] { return seed++; };
    settings.threads = 2;
    settings.positionBudget = 100'000;  // many stages are made
  }

  // A new game on sets of `normalStages` and `variantStages`, in `mode`, with the one-jump stage
  // shown and its piece selected.
  void Start(int normalStages, int variantStages, std::int32_t mode = kNormalMode) {
    s = std::make_unique<Session>(host);
    host.window = &s->game.form;
    s->commands.SetNewStageSettings(settings);
    WriteSet(s->files, kNormalMode, normalStages);
    WriteSet(s->files, kVariantMode, variantStages);
    try {
      s->game.Form1Load();
    } catch (const ProgramEnded&) {
      FAIL() << host.Messages().front();
    }
    s->game.play.PlayMode = mode;
    s->game.play.CurrentStage = FirstSlot(mode) + 1;
    s->game.ShowStage();
    s->game.Image1Click(0);  // the new stage starts with nothing selected
    host.Clear();
  }

  solver::StageCodes CodesOf(std::int32_t slot) const {
    return solver::CodesOfSlot(s->game.data, slot);
  }

  // Everything that must stay as it was when no stage is made.
  void ExpectNothingChanged(const std::array<std::string, 6>& filesBefore,
                            const Form1State& windowBefore, std::int32_t stageBefore) {
    EXPECT_EQ(s->files.ReadAll(), filesBefore);
    EXPECT_EQ(s->game.form, windowBefore);
    EXPECT_EQ(s->game.play.CurrentStage, stageBefore);
    EXPECT_EQ(s->game.play.PieceSelected, 1);
  }

  RecordingHost host;
  std::unique_ptr<Session> s;
  NewStageSettings settings;
  int level = 3;
  std::uint64_t seed = 1;
};

// A stage of every level of both modes: its level is the chosen one (達人 kept with five stars),
// its best record a fresh solve's optimum, it is stored in the next slot as 登録 stores a stage,
// and it is shown ready to play; every other stage and record of both sets stays byte for byte.
TEST_F(NewStage, EachLevelOfBothModesIsProvenAndAppendedAsRegisteredStagesAre) {
  for (std::int32_t mode : kModes) {
    for (level = 1; level <= kNewStageOptions; ++level) {
      const int stars = std::min(level, 5);
      SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(level));
      Start(4, 3, mode);
      const KeptData& data = s->game.data;
      const PlayState& play = s->game.play;
      const Form1State& f = s->game.form;
      const testing::MemoryFiles& files = s->files;
      const std::string set = mode == kNormalMode ? "1" : "2";
      const std::string other = mode == kNormalMode ? "2" : "1";
      const std::string stagesBefore = files.Read("MENDATA" + set + ".txt");
      const std::string bestBefore = files.Read("BEST" + set + ".txt");
      const std::string mineBefore = files.Read("MYDATA" + set + ".txt");
      const std::string otherStages = files.Read("MENDATA" + other + ".txt");
      const std::string otherBest = files.Read("BEST" + other + ".txt");
      const std::string otherMine = files.Read("MYDATA" + other + ".txt");
      const int count = mode == kNormalMode ? 4 : 3;

      s->commands.MenuNewStage();
      ASSERT_EQ(host.Messages(), std::vector<std::string>{});
      ASSERT_EQ(host.Waits(), std::vector<WaitFor>{WaitFor::NewStage});
      const std::int32_t slot = FirstSlot(mode) + count;
      ASSERT_EQ(StageCount(data, mode), count + 1);
      EXPECT_EQ(play.CurrentStage, slot);
      EXPECT_EQ(data.StageLevel(slot), stars);

      const solver::Result fresh = solver::Solve(solver::StageFromCodes(CodesOf(slot), mode));
      ASSERT_EQ(fresh.outcome, solver::Outcome::Solved);
      EXPECT_EQ(data.BestMoves(slot), fresh.moves);
      EXPECT_EQ(data.BestJumps(slot), fresh.jumps);
      solver::Options asGenerated;
      asGenerated.storeLastLayer = true;
      EXPECT_TRUE(solver::FitsLevel(
          solver::Solve(solver::StageFromCodes(CodesOf(slot), mode), asGenerated), mode, level));

      // Appended: the files as 登録 writes them, the new stage and its records at their ends.
      const std::string stages = files.Read("MENDATA" + set + ".txt");
      EXPECT_EQ(stages, FormatStageSetFile(data, mode));
      EXPECT_EQ(stages.substr(0, 3), std::to_string(count + 1) + "\r\n");
      EXPECT_EQ(stages.substr(3, stagesBefore.size() - 3), stagesBefore.substr(3));
      EXPECT_EQ(files.Read("BEST" + set + ".txt"),
                std::to_string(count + 1) + bestBefore.substr(1) + std::to_string(fresh.moves) +
                    "," + std::to_string(fresh.jumps) + "\r\n");
      EXPECT_EQ(files.Read("MYDATA" + set + ".txt"),
                mineBefore + "99,99,0\r\n" + testing::Repeat("\"\"\r\n", 99));
      EXPECT_EQ(files.Read("MENDATA" + other + ".txt"), otherStages);
      EXPECT_EQ(files.Read("BEST" + other + ".txt"), otherBest);
      EXPECT_EQ(files.Read("MYDATA" + other + ".txt"), otherMine);

      // Shown from its start, ready to play, with its best record and none of the player's.
      EXPECT_EQ(play.PieceSelected, 0);
      EXPECT_EQ(play.JumpCount, 0);
      EXPECT_EQ(f.Label1.caption, " " + std::to_string(count + 1));
      EXPECT_EQ(f.Label8.caption, LevelStars(stars));
      EXPECT_EQ(f.Label12.caption, std::to_string(fresh.moves));
      EXPECT_TRUE(f.Label12.visible);
      EXPECT_FALSE(f.Label15.visible);
      EXPECT_FALSE(f.Image2.visible);
      EXPECT_EQ(data.StageCleared(slot), 0);
    }
  }
}

TEST_F(NewStage, DiffersFromAStageOfTheSetThatIsItsTwin) {
  Start(4, 3);
  s->commands.MenuNewStage();
  ASSERT_EQ(s->game.data.NormalStageCount, 5);
  const solver::StageCodes made = CodesOf(5);

  // Again, from the same seed, on a set that holds the stage transposed in its place.
  Start(4, 3);
  const solver::StageCodes twin = Transposed(made);
  for (int k = 0; k < kCellCount; ++k)
    s->game.data.StageCells(4, ColumnOf(k), RowOf(k)) = twin[static_cast<std::size_t>(k)];
  ASSERT_EQ(solver::CanonicalKey(twin, kNormalMode), solver::CanonicalKey(made, kNormalMode));
  seed = 1;
  s->commands.MenuNewStage();
  ASSERT_EQ(s->game.data.NormalStageCount, 5);
  const std::string key = solver::CanonicalKey(CodesOf(5), kNormalMode);
  for (std::int32_t slot = 1; slot <= 4; ++slot)
    EXPECT_NE(key, solver::CanonicalKey(CodesOf(slot), kNormalMode)) << slot;
  EXPECT_EQ(s->game.data.StageLevel(5), 3);
}

TEST_F(NewStage, TwoRequestsGiveTwoStagesAndTheDialogKeepsTheLastChoice) {
  Start(2, 2);
  KeptData& data = s->game.data;
  PlayState& play = s->game.play;
  // The levels Form7 opened on, in order.
  const auto openings = [this] {
    std::vector<int> levels;
    for (const HostEvent& e : host.events) {
      if (e.kind == HostEvent::Dialog && e.dialog == Dialog::Form7)
        levels.push_back(e.checkedLevel);
    }
    return levels;
  };
  level = 1;
  s->commands.MenuNewStage();
  s->commands.MenuNewStage();
  ASSERT_EQ(data.NormalStageCount, 4);
  EXPECT_NE(solver::CanonicalKey(CodesOf(3), kNormalMode),
            solver::CanonicalKey(CodesOf(4), kNormalMode));
  EXPECT_EQ(play.CurrentStage, 4);
  EXPECT_EQ(openings(), (std::vector<int>{kFirstNewStageLevel, 1}));
  // キャンセル keeps the choice as it was, and so does an answer that is no level, with which the
  // stage is made at the level chosen before.
  host.Clear();
  level = 0;
  s->commands.MenuNewStage();
  level = kNewStageOptions + 1;
  s->commands.MenuNewStage();
  ASSERT_EQ(data.NormalStageCount, 5);
  EXPECT_EQ(data.StageLevel(5), 1);
  level = 0;
  s->commands.MenuNewStage();
  EXPECT_EQ(openings(), (std::vector<int>{1, 1, 1}));
}

// The wait says how many candidates the making has tried: those it solved or began to solve,
// not those left for being a stage of the set again. 達人 is remembered as the other levels are.
TEST_F(NewStage, TheWaitSaysHowManyCandidatesWereTried) {
  solver::MadeStage made;
  settings.make = [&made](const solver::StageRequest& request) {
    made = solver::GenerateStage(request);
    return made;
  };
  level = kNewStageOptions;
  Start(4, 3);
  s->commands.MenuNewStage();
  ASSERT_EQ(made.outcome, solver::MadeStage::Outcome::Made);
  ASSERT_EQ(host.Waits(), std::vector<WaitFor>{WaitFor::NewStage});
  EXPECT_GT(made.drawn, 1);
  EXPECT_EQ(host.events[1].text, "試した候補：" + std::to_string(made.drawn - made.twins) + " 面");
  EXPECT_EQ(s->game.data.StageLevel(5), 5);
  host.Clear();
  level = 0;
  s->commands.MenuNewStage();
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].checkedLevel, kNewStageOptions);
}

TEST_F(NewStage, AFullSetShowsTheEditorsMessageAndChangesNothing) {
  for (std::int32_t mode : kModes) {
    Start(mode == kNormalMode ? 200 : 5, mode == kNormalMode ? 5 : 100, mode);
    const auto filesBefore = s->files.ReadAll();
    const Form1State windowBefore = s->game.form;
    const std::int32_t stage = s->game.play.CurrentStage;
    s->commands.MenuNewStage();
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].kind, HostEvent::Message);
    EXPECT_EQ(host.events[0].text, "これ以上面を作れません");
    EXPECT_EQ(host.events[0].title, "RIREZUR2");
    ExpectNothingChanged(filesBefore, windowBefore, stage);
  }
}

// キャンセル in Form7, キャンセル while the stage is being made, no stage of the level within the
// time limit, and a making that fails, wherever it fails: each leaves the stages, the records,
// the files and the play as they were; the last two say so.
TEST_F(NewStage, CancelTimeUpAndFailureChangeNothing) {
  const std::string failed = TwoLines("新しい面を作れませんでした", "面も記録も変わっていません");
  struct Case {
    const char* name;
    std::function<void(NewStageSettings&)> arrange;
    std::vector<HostEvent::Kind> events;
    std::string message;
    int level = 3;
  };
  const Case cases[] = {
      {"キャンセル in Form7", [this](NewStageSettings&) { level = 0; }, {HostEvent::Dialog}, ""},
      {"キャンセル in the wait",
       [this](NewStageSettings&) { host.cancelWaits = true; },
       {HostEvent::Dialog, HostEvent::Wait},
       ""},
      {"time up",
       [](NewStageSettings& late) { late.timeLimit = std::chrono::milliseconds(0); },
       {HostEvent::Dialog, HostEvent::Wait, HostEvent::Message},
       TwoLines("★★★の新しい面を時間内に作れませんでした",
                "もう一度試すか、別の難易度を選んで下さい")},
      {"time up for 達人",
       [](NewStageSettings& late) { late.timeLimit = std::chrono::milliseconds(0); },
       {HostEvent::Dialog, HostEvent::Wait, HostEvent::Message},
       TwoLines("★★★★★（達人）の新しい面を時間内に作れませんでした",
                "もう一度試すか、別の難易度を選んで下さい"),
       kNewStageOptions},
      {"no seed",
       [](NewStageSettings& broken) {
         broken.seed = []() -> std::uint64_t { throw std::runtime_error("no random source"); };
       },
       {HostEvent::Dialog, HostEvent::Wait, HostEvent::Message},
       failed},
      {"no memory for the making",
       [](NewStageSettings& broken) {
         broken.make = [](const solver::StageRequest&) -> solver::MadeStage {
           throw std::bad_alloc();
         };
       },
       {HostEvent::Dialog, HostEvent::Wait, HostEvent::Message},
       failed},
      {"something else thrown in the making",
       [](NewStageSettings& broken) {
         broken.make = [](const solver::StageRequest&) -> solver::MadeStage { throw 7; };
       },
       {HostEvent::Dialog, HostEvent::Wait, HostEvent::Message},
       failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    level = c.level;
    host.cancelWaits = false;
    Start(4, 3);
    NewStageSettings arranged = settings;
    c.arrange(arranged);
    s->commands.SetNewStageSettings(arranged);
    const auto filesBefore = s->files.ReadAll();
    const Form1State windowBefore = s->game.form;
    const auto cellsBefore = s->game.data.StageCells;
    const std::int32_t stageBefore = s->game.play.CurrentStage;
    s->commands.MenuNewStage();
    std::vector<HostEvent::Kind> kinds;
    for (const HostEvent& e : host.events) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, c.events);
    if (!c.message.empty()) {
      EXPECT_EQ(host.events.back().text, c.message);
      EXPECT_EQ(host.events.back().title, "RIREZUR2");
    }
    ExpectNothingChanged(filesBefore, windowBefore, stageBefore);
    EXPECT_EQ(s->game.data.NormalStageCount, 4);
    EXPECT_TRUE(s->game.data.StageCells == cellsBefore);
  }
}

// What the host's waiting throws (say its thread could not start) ends in the failure's message.
TEST_F(NewStage, AWaitThatThrowsEndsInTheFailuresMessage) {
  struct ThrowingHost : RecordingHost {
    bool Wait(WaitFor, const std::function<void(const std::atomic<bool>&)>&) override {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
  } throwing;
  throwing.answerDialog = [](Dialog) { return true; };
  Session other(throwing);
  WriteSet(other.files, kNormalMode, 3);
  WriteSet(other.files, kVariantMode, 3);
  other.game.Form1Load();
  const auto before = other.files.ReadAll();
  throwing.Clear();
  other.commands.MenuNewStage();
  EXPECT_EQ(throwing.Messages(), std::vector<std::string>{TwoLines("新しい面を作れませんでした",
                                                                   "面も記録も変わっていません")});
  EXPECT_EQ(other.files.ReadAll(), before);
  EXPECT_EQ(other.game.data.NormalStageCount, 3);
}

// Greyed while the editor is open, and nothing while a hint searches.
TEST_F(NewStage, DoesNothingInTheEditorOrWhileAHintSearches) {
  Start(4, 3);
  s->commands.MenuEditor();
  EXPECT_FALSE(s->game.form.Menu.NewStage.enabled);
  host.Clear();
  s->commands.MenuNewStage();
  EXPECT_TRUE(host.events.empty());
  s->editor.Command2Click();
  EXPECT_TRUE(s->game.form.Menu.NewStage.enabled);

  // The player picks the item while the host waits for the hint: a host whose waiting runs the
  // command before the work.
  struct ImpatientHost : RecordingHost {
    std::function<void()> meanwhile;
    bool Wait(WaitFor what, const std::function<void(const std::atomic<bool>&)>& work) override {
      if (const auto once = std::exchange(meanwhile, nullptr)) once();
      return RecordingHost::Wait(what, work);
    }
  } impatient;
  Session other(impatient);
  other.commands.SetNewStageSettings(settings);
  WriteSet(other.files, kNormalMode, 3);
  WriteSet(other.files, kVariantMode, 3);
  other.game.Form1Load();
  impatient.meanwhile = [&other] { other.commands.MenuNewStage(); };
  impatient.Clear();
  other.commands.MenuHint();
  EXPECT_EQ(impatient.Count(HostEvent::Dialog), 0);
  EXPECT_EQ(impatient.Count(HostEvent::Wait), 1);
  EXPECT_EQ(impatient.Count(HostEvent::Message), 1);  // the hint's
  EXPECT_EQ(other.game.data.NormalStageCount, 3);
  // Once the hint has answered, the item works again.
  impatient.meanwhile = nullptr;
  other.commands.MenuNewStage();
  EXPECT_EQ(impatient.Count(HostEvent::Dialog), 1);
  EXPECT_EQ(other.game.data.NormalStageCount, 4);
}

// The hint and ＢＡＣＫ/ＮＥＸＴ treat the new stage as any other: the hint's totals are its best
// record, and the set's ends wrap round to it.
TEST_F(NewStage, TheHintAndTheSidesTreatItAsAnyStage) {
  Start(4, 3);
  level = 4;
  s->commands.MenuNewStage();
  const KeptData& data = s->game.data;
  const PlayState& play = s->game.play;
  ASSERT_EQ(play.CurrentStage, 5);
  host.Clear();
  s->commands.MenuHint();
  ASSERT_EQ(host.Messages().size(), 1u);
  const std::string totals = "最善に進めると " + std::to_string(data.BestMoves(5)) + " 手 " +
                             std::to_string(data.BestJumps(5)) + " ジャンプで解けます";
  EXPECT_NE(host.Messages().front().find(totals), std::string::npos) << host.Messages().front();
  s->commands.Label6Click();
  EXPECT_EQ(play.CurrentStage, 1);
  s->commands.Label5Click();
  EXPECT_EQ(play.CurrentStage, 5);
}

}  // namespace
}  // namespace rirezur2
