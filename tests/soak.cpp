// Random play of the whole game, without a display: thousands of runs of the game, each from its
// start-up on a data folder to the quit command or to the machine stopping (the game is dropped),
// with random board clicks, １手戻し, １手進める, やり直し, ＢＡＣＫ, ＮＥＸＴ, the menu commands,
// answers in the dialogs (the stage list's choices among them), hints now and then followed or
// cancelled, new stages of a level made or left, replays of the player's and the best solution
// stepped by their keys, the landing marks turned on and off, and the stage editor with both
// mouse buttons and its check. A quit keeps the position in play, as 前回の続きから始める does,
// and the next run on the folder starts on it. The
// folders hold the shipped sets, random
// stages of the soak's own with records as the game keeps them, or random stages with odd records
// that the readers accept all the same (extreme and negative numbers, flags other than 0 and 1, odd
// texts, a stage set file whose count differs from its BEST file's); they live on from run to run.
// After every event it checks what the game promises:
//
// - the pieces on every board of the history are those of the stage, on the same squares;
//   JumpCount is 0..99 (at most 98 with no piece selected), and a selected code (4, 5) is on the
//   board exactly while a piece is selected;
// - the window shows the current board, the editor's board or the jump count as they stand;
// - no stage of a set changes, no record gets worse, and a set grows only by a registered stage or
//   a new stage made, which is of the level chosen, new to its set under the symmetries, and has
//   its proven optimum as its best record;
// - no message speaks of a data file, and the program ends only by the quit command;
// - a hint changes nothing, says one of its messages (at once, with no search, only along the
//   last hint's best play), and on a shipped stage at its start names the totals of the best
//   record; 面の一覧 plays the chosen stage from its start, or changes
//   nothing when it is left;
// - the editor's check (調べる) changes and writes nothing but marks and names its first move,
//   leaves the editor open and says what the solver says of the composed board; a right click in
//   play does nothing;
// - a redo makes the jump at the head of the redo line; a replay changes no record and writes no
//   file, and its end, by Escape or by any other command, puts back the play state and the window
//   as they were before it, byte for byte; a broken recorded solution says so once, and changes
//   nothing;
// - the position kept at a quit comes back at the next start, as it was, while its stage is;
// - whenever a file on disk changed, it is what memory holds, the others agree with memory, and
//   all load again; at the end of each run memory and disk agree, and the next start-up loads
//   exactly what is on disk. (Agree: the same, but for the cleared flag that a solve sets without
//   beating a record, which reaches the file with the next save; with records as the game keeps
//   them that never happens.)
//
//   rirezur2_soak [--seed N] [--runs N] [--events N] [--seconds N] [--sets
//   shipped|random|odd|mixed]
//
// --events is the typical length of a run; one run in five is up to five times longer, and one in
// ten a player who keeps on jumping for 200 to 500 events. With --seconds no new run starts after
// that time, which bounds a run in CI whatever the size of the shipped sets. The same options give
// the same play, as far as it gets.

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

#include "commands/dialog_logic.h"
#include "commands/form1_commands.h"
#include "commands/form1_input.h"
#include "commands/new_stage.h"
#include "commands/stage_exchange.h"
#include "commands/stage_list.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "model/stage_code.h"
#include "solver/generator.h"
#include "solver/stage_codes.h"
#include "storage/data_files.h"
#include "storage/resume_file.h"
#include "tests/check_words.h"
#include "tests/random_stages.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2::soak {
namespace {

using testing::DataFolder;
using testing::HostEvent;
using testing::RecordingHost;
using Board = std::array<std::int32_t, kCellCount>;

// A broken promise, with what was seen.
struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The text of a fault is only made when the check fails: the checks run after every event.
#define SOAK_REQUIRE(holds, what)    \
  do {                               \
    if (!(holds)) throw Fault(what); \
  } while (false)

enum class Sets { Shipped, Random, Odd, Mixed };

struct Options {
  std::uint32_t seed = 1;
  int runs = 1000;
  int events = 60;
  int seconds = 0;  // no new run starts after this long (0: no limit)
  Sets sets = Sets::Mixed;
};

enum class Kind {
  PlayClick,
  AnySquare,
  Undo,
  Restart,
  Back,
  Next,
  Level,
  First,
  Continue,
  ChooseStage,
  Mode,
  Pieces,
  Rules,
  Version,
  Editor,
  Quit,
  Register,
  Cancel,
  KnownSolution,
  Hint,
  StageList,
  Key,
  RightSquare,
  Check,
  NewStage,
  Redo,
  ReplayMine,
  ReplayBest,
  ReplayStep,
  Landings,
  Copy,
  Paste,
  kCount
};

constexpr const char* kKindNames[] = {
    "play click", "square",       "１手戻し",         "やり直し",
    "ＢＡＣＫ",   "ＮＥＸＴ",     "難易度",           "最初の面",
    "続きの面",   "面を選択",     "モード変更",       "駒の変更",
    "ルール",     "バージョン",   "面エディタ",       "終了",
    "登録",       "取消",         "known solution",   "ヒント",
    "面の一覧",   "key",          "right click",      "調べる",
    "新しい面",   "１手進める",   "自分の解答を再生", "最善の解答を再生",
    "replay key", "行き先を表示", "コピー",           "貼り付け"};

struct Stats {
  long runs = 0, events = 0, jumps = 0, solves = 0, newBest = 0, newMine = 0, saves = 0,
       registered = 0;
  long limitRestarts = 0, stagesAccepted = 0, stagesRefused = 0, quits = 0, worlds = 0,
       flagsAwaitingSave = 0, hintsSolvable = 0, hintsOther = 0, hintsCancelled = 0,
       listChoices = 0, listLeft = 0, checks = 0, checksCancelled = 0, newStages = 0,
       newStagesLeft = 0, redos = 0, replays = 0, replaySteps = 0, replaysUnplayable = 0,
       resumed = 0, pasted = 0, pastesRefused = 0;
  std::array<long, static_cast<int>(Kind::kCount)> byKind{};
};

// Tells which files of a folder were written or swapped in since it last asked: one read when
// nothing happened.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 ||
        inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE) < 0) {
      throw Fault("cannot watch " + folder);
    }
  }
  ~FolderWatch() { close(fd_); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  std::set<std::string> Changed() {
    std::set<std::string> names;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) names.insert(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd_;
};

// A data folder and what the soak knows of it.
enum class WorldKind { Shipped, Random, Odd };

struct World {
  DataFolder folder;
  FolderWatch watch{folder.Path()};
  WorldKind kind = WorldKind::Random;
  std::map<int, std::vector<Jump>> solutions;  // by slot
  // Files the game would write as they are: false for a stage set file whose count is not the
  // one in force, until the game rewrites it.
  std::array<bool, 6> asWritten{true, true, true, true, true, true};
  int runsLeft = 0;
  // The position kept at the last quit, for the next run to start on.
  std::optional<ResumePosition> kept;
};

constexpr const char* kWorldNames[] = {"shipped", "random", "odd"};

// A board of 7 x 7 codes indexed (x, y), as the game keeps it, by cell index. The checks run
// after every event over up to a hundred boards; going through the array's checked accessor for
// each square would make the sanitizer build's soak several times slower.
Board ByCellIndex(const std::int32_t* board7x7) {
  Board board{};
  for (int k = 0; k < kCellCount; ++k)
    board[static_cast<std::size_t>(k)] = board7x7[ColumnOf(k) * 7 + RowOf(k)];
  return board;
}

Board BoardOf(const PlayState& m, int j) {
  return ByCellIndex(&m.BoardHistory(j, 0, 0));
}
Board StageOf(const KeptData& m, int slot) {
  return ByCellIndex(&m.StageCells(slot, 0, 0));
}

// The six files as the game would write them from memory, in the order of kDataFiles.
std::array<std::string, 6> FilesFromMemory(const KeptData& data) {
  std::array<std::string, 6> files;
  std::size_t i = 0;
  for (DataFile file : {DataFile::StageSetFile, DataFile::BestFile, DataFile::MyDataFile}) {
    for (std::int32_t mode : kModes) {
      files[i++] = file == DataFile::StageSetFile ? FormatStageSetFile(data, mode)
                   : file == DataFile::BestFile   ? FormatBestFile(data, mode)
                                                  : FormatMyDataFile(data, mode);
    }
  }
  return files;
}

bool IsMyDataFile(std::size_t i) {
  return i >= 4;
}
std::int32_t ModeOfFile(std::size_t i) {
  return i % 2 == 0 ? kNormalMode : kVariantMode;
}

// Whether a MYDATA file on disk agrees with memory: the same, but for cleared flags that memory
// has set to 1 since.
// `scratch` is any kept data; the reader fills what the comparison reads.
bool MyDataAgrees(const std::string& disk, const KeptData& m, std::int32_t mode,
                  KeptData& scratch) {
  const std::string held = FormatMyDataFile(m, mode);
  if (disk == held) return true;
  KeptData* const read = &scratch;
  read->NormalStageCount = m.NormalStageCount;
  read->VariantStageCount = m.VariantStageCount;
  if (ReadMyDataFile(disk, mode, *read)) return false;
  for (int slot = FirstSlot(mode); slot <= LastSlot(m, mode); ++slot) {
    if (read->StageCleared(slot) == m.StageCleared(slot)) continue;
    if (m.StageCleared(slot) != 1) return false;
    read->StageCleared(slot) = 1;
  }
  return FormatMyDataFile(*read, mode) == held;
}

// The saved part of the kept data, to compare one event's end with the next.
struct Saved {
  std::int32_t normal = 0, variant = 0;
  FixedArray<std::int32_t, kSlotCount, 7, 7> cells;
  FixedArray<std::int32_t, kSlotCount> level, cleared, bestMoves, bestJumps, myMoves, myJumps;

  explicit Saved(const KeptData& m)
      : normal(m.NormalStageCount),
        variant(m.VariantStageCount),
        cells(m.StageCells),
        level(m.StageLevel),
        cleared(m.StageCleared),
        bestMoves(m.BestMoves),
        bestJumps(m.BestJumps),
        myMoves(m.MyMoves),
        myJumps(m.MyJumps) {}
  bool operator==(const Saved&) const = default;
};

// The positions a hint of the soak may search: most stages of the shipped sets are decided
// within it from their start.
constexpr std::uint64_t kSoakHintBudget = 20'000;
// The positions a candidate for a new stage may take: enough for stages of every level, few
// enough that the new stages take the sanitizer build's soak a few seconds in all.
constexpr std::uint64_t kSoakNewStageBudget = 5'000;

class Soak {
 public:
  explicit Soak(const Options& options) : options_(options), rng_(options.seed) {}

  // Runs everything; false after a fault, which has been reported.
  bool Run() {
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < options_.runs; ++run) {
      if (options_.seconds > 0 &&
          std::chrono::steady_clock::now() - start > std::chrono::seconds(options_.seconds)) {
        std::cout << "soak: time is up after " << run << " of " << options_.runs << " runs\n";
        break;
      }
      if (!world_ || world_->runsLeft == 0) NewWorld(run);
      world_->runsLeft -= 1;
      try {
        RunGame();
      } catch (const Fault& fault) {
        Report(run, fault.what());
        return false;
      } catch (const std::exception& e) {
        Report(run, std::string("threw: ") + e.what());
        return false;
      }
      stats_.runs += 1;
    }
    PrintStats();
    // A soak of some length that never got this far checked less than it claims.
    if (stats_.runs >= 200) {
      for (const auto& [count, what] : {std::pair{stats_.solves, "solved a stage"},
                                        {stats_.saves, "saved a file"},
                                        {stats_.registered, "registered a stage"},
                                        {stats_.newStages, "made a new stage"},
                                        {stats_.limitRestarts, "reached the jump limit"},
                                        {stats_.redos, "redid a jump"},
                                        {stats_.replaySteps, "stepped through a replay"},
                                        {stats_.resumed, "started on a kept position"}}) {
        if (count == 0) {
          std::cerr << "soak: no run " << what << "\n";
          return false;
        }
      }
    }
    return true;
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool Chance(int percent) { return Uniform(1, 100) <= percent; }

  void NewWorld(int run) {
    world_ = std::make_unique<World>();
    stats_.worlds += 1;
    world_->runsLeft = Uniform(5, 30);
    world_->kind = options_.sets == Sets::Shipped  ? WorldKind::Shipped
                   : options_.sets == Sets::Random ? WorldKind::Random
                   : options_.sets == Sets::Odd    ? WorldKind::Odd
                                                   : static_cast<WorldKind>(stats_.worlds % 3);
    if (world_->kind == WorldKind::Shipped) {
      world_->folder.WriteShipped();
      if (shippedCounts_.first < 0) {
        const auto data = std::make_unique<KeptData>();
        SOAK_REQUIRE(!LoadData(*data, world_->folder.Path()), "the shipped files do not load");
        shippedCounts_ = {data->NormalStageCount, data->VariantStageCount};
      }
    } else {
      const auto count = [this](int limit, int usual) {
        const int kind = Uniform(1, 10);
        return kind == 1   ? 0
               : kind == 2 ? Uniform(limit - 5, limit)
               : kind == 3 ? Uniform(usual, 40)
                           : Uniform(1, usual);
      };
      const int normal = count(kMaxNormalStages, 12);
      const int variant = count(kMaxVariantStages, 8);
      world_->solutions = testing::WriteRandomSets(world_->folder, rng_, normal, variant);
      if (world_->kind == WorldKind::Odd) MakeRecordsOdd();
    }
    log_.push_back("run " + std::to_string(run) + ": new " +
                   kWorldNames[static_cast<int>(world_->kind)] + " world");
  }

  // Gives the random stages odd levels and records, such as a hand-edited or damaged folder may
  // hold and the readers accept; one folder in three gets stage counts in its BEST files below
  // those of its stage set files.
  void MakeRecordsOdd() {
    static constexpr std::int32_t kOdd[] = {INT32_MIN, -1000, -1, 0,   1,   2,        5,
                                            50,        98,    99, 100, 101, INT32_MAX};
    static const std::array<std::string, 8> kTexts = {"",    "A-C",    "A-CEG",    "日本語",
                                                      "a,b", "x\r\ny", " spaced ", "\xff\xfe"};
    const auto odd = [this]() {
      return Chance(30) ? Uniform(-5, 120) : kOdd[Uniform(0, std::size(kOdd) - 1)];
    };
    const auto kept = std::make_unique<KeptData>();
    KeptData& data = *kept;
    SOAK_REQUIRE(!LoadData(data, world_->folder.Path()), "the random files do not load");
    const auto slots = [&data](const auto& each) {
      for (std::int32_t mode : kModes) {
        for (int slot = FirstSlot(mode); slot <= LastSlot(data, mode); ++slot) each(slot);
      }
    };
    slots([&](int slot) { data.StageLevel(slot) = odd(); });
    for (std::int32_t mode : kModes) {
      world_->folder.Write(DataFileName(DataFile::StageSetFile, mode),
                           FormatStageSetFile(data, mode));
    }
    // A BEST file may count fewer stages than its stage set file holds (the rest go unplayed),
    // never more: the loader refuses stages that would be played empty.
    if (Chance(33)) {
      data.NormalStageCount = Uniform(0, data.NormalStageCount);
      data.VariantStageCount = Uniform(0, data.VariantStageCount);
      world_->asWritten[0] = world_->asWritten[1] = false;
    }
    slots([&](int slot) {
      data.BestMoves(slot) = odd();
      data.BestJumps(slot) = odd();
      data.MyMoves(slot) = std::min(odd(), kMaxSolutionEntries);
      data.MyJumps(slot) = odd();
      data.StageCleared(slot) = std::array<std::int32_t, 5>{-1, 0, 1, 2, INT32_MAX}[Uniform(0, 4)];
      for (int i = 1; i <= data.MyMoves(slot); ++i)
        data.MySolution(slot, i) = kTexts[Uniform(0, kTexts.size() - 1)];
    });
    data.NormalClearedCount = odd();
    data.VariantClearedCount = odd();
    for (std::int32_t mode : kModes) {
      world_->folder.Write(DataFileName(DataFile::BestFile, mode), FormatBestFile(data, mode));
      world_->folder.Write(DataFileName(DataFile::MyDataFile, mode), FormatMyDataFile(data, mode));
    }
  }

  // Each file that is as the game writes it agrees with memory; `exact` files are the same.
  void CheckAgainstMemory(const std::array<std::string, 6>& disk,
                          const std::set<std::string>& exact, const std::string& when) {
    const KeptData& data = game_->data;
    const std::array<std::string, 6> held = FilesFromMemory(data);
    for (std::size_t i = 0; i < disk.size(); ++i) {
      const std::string name = kDataFiles[i];
      if (!world_->asWritten[i]) continue;
      if (disk[i] == held[i]) continue;
      SOAK_REQUIRE(exact.count(name) == 0 && world_->kind == WorldKind::Odd && IsMyDataFile(i) &&
                       MyDataAgrees(disk[i], data, ModeOfFile(i), *scratch_),
                   name + " on disk differs from memory " + when);
      stats_.flagsAwaitingSave += 1;
    }
  }

  void RunGame() {
    RecordingHost host;
    DataFolderFiles files(world_->folder.Path());
    auto game = std::make_unique<Game>(host, files);
    StageEditor editor(*game);
    Form1Commands commands(*game, editor);
    Form1Input input(*game, editor, commands);
    game_ = game.get();
    input_ = &input;
    host_ = &host;
    host.answerDialog = [this](Dialog dialog) { return AnswerDialog(dialog); };
    host.answerForm7 = [this](int) -> std::optional<int> {
      if (newStageLevel_ == 0) return std::nullopt;
      return newStageLevel_;
    };
    // The hints and the new stages search small budgets, to keep the runs many.
    commands.SetSearchPositionBudget(kSoakHintBudget);
    NewStageSettings newStages;
    newStages.seed = [this] { return std::uint64_t{rng_()}; };
    newStages.positionBudget = kSoakNewStageBudget;
    newStages.memoryLimit = std::uint64_t{64} << 20;
    commands.SetNewStageSettings(newStages);
    plan_.clear();

    try {
      game->Form1Load();
    } catch (const ProgramEnded&) {
      throw Fault("the game did not start: " +
                  (host.events.empty() ? std::string() : host.events.front().text));
    }
    CheckHostEvents(false);
    world_->watch.Changed();  // forget what the folder saw before this run
    const std::array<std::string, 6> disk = world_->folder.ReadAll();
    const std::array<std::string, 6> loaded = FilesFromMemory(game->data);
    for (std::size_t i = 0; i < disk.size(); ++i) {
      SOAK_REQUIRE(!world_->asWritten[i] || loaded[i] == disk[i],
                   std::string("what the game loaded differs from ") + kDataFiles[i]);
    }
    saved_.emplace(game->data);
    StartOnKeptPosition();
    CheckInvariants();

    // One run in ten is a player who keeps on jumping, into the jump limit.
    persistent_ = Chance(10);
    const int events = persistent_  ? Uniform(200, 500)
                       : Chance(20) ? Uniform(options_.events, 5 * options_.events)
                                    : Uniform(1, options_.events);
    for (int e = 0; e < events; ++e) {
      const bool quit = Step(commands, editor);
      stats_.events += 1;
      if (quit) break;
    }
    // The run ends, by the quit command or because the machine stops: what memory holds is on disk.
    CheckFiles();
    CheckAgainstMemory(world_->folder.ReadAll(), {}, "at the end of the run");
    game_ = nullptr;
    host_ = nullptr;
    input_ = nullptr;
  }

  // The start of a run on the position the last quit kept, through its file: it comes back as it
  // was while its stage is as it was.
  void StartOnKeptPosition() {
    if (!world_->kept) return;
    ResumePosition read;
    SOAK_REQUIRE(!ReadResumeFile(FormatResumeFile(*world_->kept), read) && read == *world_->kept,
                 "the kept position does not read back");
    const KeptData& data = game_->data;
    const bool fits =
        read.slot >= FirstSlot(read.mode) && read.slot <= LastSlot(data, read.mode) && [&] {
          for (int k = 0; k < kCellCount; ++k) {
            if (read.stage[static_cast<std::size_t>(k)] != StageOf(data, read.slot)[k])
              return false;
          }
          return true;
        }();
    const bool shown = game_->Resume(read);
    SOAK_REQUIRE(shown == fits, std::string("a kept position that ") +
                                    (fits ? "fits was passed over" : "no longer fits was shown"));
    SOAK_REQUIRE(host_->events.empty(), "resuming spoke");
    if (shown) {
      SOAK_REQUIRE(game_->PositionToResume() == read, "the position shown is not the one kept");
      stats_.resumed += 1;
    }
  }

  // The end of a replay, as the window ends it before any other command: the position before it
  // comes back, byte for byte.
  void EndReplay(Form1Commands& commands) {
    if (!commands.Replaying()) return;
    commands.EndReplay();
    SOAK_REQUIRE(!commands.Replaying() && game_->play == beforeReplay_->play &&
                     game_->form == beforeReplay_->form,
                 "the end of a replay did not put the position back");
  }

  // 自分の解答を再生 or 最善の解答を再生: the replay from the stage's start, or one message and
  // nothing changed. Returns what to log.
  std::string StartReplay(Form1Commands& commands, bool mine) {
    const bool enabled =
        mine ? game_->form.Menu.ReplayMine.enabled : game_->form.Menu.ReplayBest.enabled;
    beforeReplay_ = std::make_unique<KeptPlay>(KeptPlay{game_->play, game_->form});
    beforeReplay_->form.HintMarks.clear();
    const std::size_t seen = host_->events.size();
    host_->cancelWaits = !mine && Chance(10);
    mine ? commands.MenuReplayMine() : commands.MenuReplayBest();
    host_->cancelWaits = false;
    plan_.clear();
    int messages = 0;
    for (std::size_t i = seen; i < host_->events.size(); ++i)
      messages += host_->events[i].kind == HostEvent::Message;
    if (commands.Replaying()) {
      const ReplayPanelState& panel = game_->form.ReplayPanel;
      SOAK_REQUIRE(enabled && messages == 0 && panel.visible &&
                       panel.caption.rfind("0 / ", 0) == 0 && game_->play.JumpCount == 0 &&
                       !game_->form.Menu.Redo.enabled,
                   "a replay did not start from the stage's start");
      stats_.replays += 1;
      return " " + panel.caption;
    }
    SOAK_REQUIRE(game_->play == beforeReplay_->play,
                 "a replay that did not start changed the play");
    SOAK_REQUIRE(enabled || host_->events.size() == seen, "a greyed replay did something");
    if (mine && enabled) {
      SOAK_REQUIRE(messages == 1 &&
                       host_->events.back().text.rfind("記録された解答を再生できません", 0) == 0,
                   "a recorded solution that cannot be played did not say so once");
      stats_.replaysUnplayable += 1;
    }
    return enabled ? " not started" : " (greyed)";
  }

  // A key of a replay: its steps, Escape, or a key of the game that ends it.
  std::string StepReplay(Form1Commands& commands) {
    if (!commands.Replaying()) return " (no replay)";
    constexpr Form1Key kKeys[] = {Form1Key::Right, Form1Key::Press, Form1Key::Left,  Form1Key::Up,
                                  Form1Key::Right, Form1Key::Press, Form1Key::Escape};
    const Form1Key key = kKeys[Uniform(0, static_cast<int>(std::size(kKeys)) - 1)];
    const std::string before = game_->form.ReplayPanel.caption;
    input_->Key(key);
    if (key == Form1Key::Escape) {
      SOAK_REQUIRE(!commands.Replaying() && game_->play == beforeReplay_->play &&
                       game_->form == beforeReplay_->form,
                   "Escape did not put the position back");
      return " escape";
    }
    SOAK_REQUIRE(commands.Replaying() && game_->form.ReplayPanel.visible,
                 "a replay's key ended it");
    const std::string& after = game_->form.ReplayPanel.caption;
    SOAK_REQUIRE(after.substr(0, after.find(' ')) == std::to_string(game_->play.JumpCount) &&
                     after.substr(after.find('/')) == before.substr(before.find('/')),
                 "the replay's panel says " + after + " at " +
                     std::to_string(game_->play.JumpCount) + " jumps");
    for (const LabelState* texts :
         {&game_->form.Label21, &game_->form.Label22, &game_->form.Label23})
      SOAK_REQUIRE(texts->caption.empty(), "a result text shows in a replay");
    stats_.replaySteps += 1;
    return " " + after;
  }

  // １手進める: the jump at the head of the redo line, made as its clicks make it.
  std::string Redo(Form1Commands& commands) {
    const PlayState& play = game_->play;
    const bool enabled = game_->form.Menu.Redo.enabled;
    SOAK_REQUIRE(enabled == (play.EditorActive == 0 && !play.RedoLine.empty()),
                 "１手進める is greyed wrongly");
    if (!enabled) {
      const PlayState before = play;
      commands.MenuRedo();
      SOAK_REQUIRE(play == before, "a greyed redo did something");
      return " (greyed)";
    }
    const Jump next = play.RedoLine.front();
    const std::vector<Jump> rest(play.RedoLine.begin() + 1, play.RedoLine.end());
    const std::int32_t made = play.JumpCount - play.PieceSelected;
    commands.MenuRedo();
    stats_.redos += 1;
    if (made + 1 == kJumpLimit) {
      SOAK_REQUIRE(play.JumpCount == 0 && play.RedoLine.empty(),
                   "a 99th jump by redo did not restart");
      stats_.limitRestarts += 1;
      return " the 99th jump";
    }
    SOAK_REQUIRE(
        play.JumpCount == made + 1 && play.PieceSelected == 0 &&
            (Jump{play.JumpLog(play.JumpCount, 0), play.JumpLog(play.JumpCount, 1)}) == next &&
            play.RedoLine == rest,
        "a redo did not make the jump at the head of the line");
    stats_.solves += play.Solved;
    return " " + std::to_string(next.from) + "-" + std::to_string(next.to);
  }

  // One event; true when it ended the program.
  bool Step(Form1Commands& commands, StageEditor& editor) {
    KeptData& data = game_->data;
    PlayState& play = game_->play;
    const Kind kind = ChooseKind(commands);
    stats_.byKind[static_cast<std::size_t>(kind)] += 1;
    const bool wasSelected = play.PieceSelected == 1;
    const std::int32_t jumpsBefore = play.JumpCount;
    const std::int32_t normalBefore = data.NormalStageCount, variantBefore = data.VariantStageCount;
    std::string& what = current_;
    what = kKindNames[static_cast<std::size_t>(kind)];
    bool ended = false;
    // The window ends a replay before any command but its own keys; a click on the board then
    // does nothing more, as the square clicked was the replay's.
    if (commands.Replaying() && kind != Kind::ReplayStep && kind != Kind::Key) {
      EndReplay(commands);
      what += " (ends the replay)";
      if (kind == Kind::PlayClick || kind == Kind::AnySquare || kind == Kind::RightSquare) {
        CheckInvariants();
        Done();
        return false;
      }
    }
    try {
      switch (kind) {
        case Kind::PlayClick: {
          const int k = plan_.empty() ? PlayClickSquare() : NextPlannedSquare();
          what += " " + std::to_string(k);
          if (k >= 0) game_->Image1Click(k);
          break;
        }
        case Kind::AnySquare: {
          const int k = AnyVisibleSquare();
          what += " " + std::to_string(k);
          if (k >= 0) game_->Image1Click(k);
          break;
        }
        case Kind::RightSquare: {
          const int k = AnyVisibleSquare();
          what += " " + std::to_string(k);
          const bool editing = play.EditorActive == 1;
          const Form1State window = game_->form;
          const auto history = play.BoardHistory;
          if (k >= 0) game_->Image1RightClick(k);
          SOAK_REQUIRE(
              editing || (game_->form == window && play.BoardHistory == history &&
                          play.JumpCount == jumpsBefore && play.PieceSelected == wasSelected),
              "a right click in play changed something");
          break;
        }
        case Kind::Check:
          what += CheckStage(commands);
          break;
        case Kind::KnownSolution:
          for (const Jump& jump : *SolutionOf(play.CurrentStage)) {
            plan_.push_back(jump.from);
            plan_.push_back(jump.to);
          }
          what += " of slot " + std::to_string(play.CurrentStage);
          break;
        case Kind::Undo:
          game_->Label18Click();
          break;
        case Kind::Restart:
          game_->Label19Click();
          break;
        case Kind::Back:
          commands.Label5Click();
          break;
        case Kind::Next:
          commands.Label6Click();
          break;
        case Kind::Level:
          editor.Label7Click();
          break;
        case Kind::First:
          commands.MenuFirst();
          break;
        case Kind::Continue:
          commands.MenuContinue();
          break;
        case Kind::ChooseStage:
          answer_ = StageEntry();
          what += answer_ ? " \"" + *answer_ + "\"" : " closed";
          commands.MenuChooseStage();
          break;
        case Kind::Mode:
        case Kind::Pieces:
          option_ = Chance(15) ? 0 : Uniform(1, 2);
          what += " option " + std::to_string(option_);
          kind == Kind::Mode ? commands.MenuMode() : commands.MenuPieces();
          break;
        case Kind::Rules:
          commands.MenuRules();
          break;
        case Kind::Version:
          commands.MenuVersion();
          break;
        case Kind::Editor:
          commands.MenuEditor();
          break;
        case Kind::Quit:
          // The window keeps the position for the next start as the program ends.
          world_->kept = game_->PositionToResume();
          commands.MenuQuit();
          break;
        case Kind::Redo:
          what += Redo(commands);
          break;
        case Kind::ReplayMine:
        case Kind::ReplayBest:
          what += StartReplay(commands, kind == Kind::ReplayMine);
          break;
        case Kind::ReplayStep:
          what += StepReplay(commands);
          break;
        case Kind::Landings: {
          commands.MenuLandings();
          const Form1State& f = game_->form;
          SOAK_REQUIRE(
              f.LandingMarks.empty() ==
                  (!f.Menu.Landings.checked || play.PieceSelected == 0 || play.EditorActive == 1),
              "the landing marks do not follow the option");
          break;
        }
        case Kind::Register:
          editor.Command1Click();
          break;
        case Kind::Cancel:
          editor.Command2Click();
          break;
        case Kind::Hint:
          what += AskHint(commands);
          break;
        case Kind::NewStage:
          what += MakeNewStage(commands);
          break;
        case Kind::Copy:
          CopyCode(commands);
          break;
        case Kind::Paste:
          what += PasteCode(commands);
          break;
        case Kind::StageList: {
          const std::int32_t stage = play.CurrentStage;
          const std::int32_t jumps = play.JumpCount;
          const int count =
              play.PlayMode == kNormalMode ? data.NormalStageCount : data.VariantStageCount;
          listRow_ = Chance(25)   ? std::nullopt
                     : Chance(90) ? std::optional<int>(Uniform(0, std::max(0, count - 1)))
                                  : std::optional<int>(Uniform(-1, 205));
          what += listRow_ ? " row " + std::to_string(*listRow_) : " left";
          const bool enabled = game_->form.Menu.StageList.enabled;
          commands.MenuStageList();
          if (chosenSlot_) {
            SOAK_REQUIRE(
                play.CurrentStage == *chosenSlot_ && play.JumpCount == 0 && play.PieceSelected == 0,
                "the stage list did not play slot " + std::to_string(*chosenSlot_));
            stats_.listChoices += 1;
          } else {
            SOAK_REQUIRE(play.CurrentStage == stage && play.JumpCount == jumps,
                         "the stage list changed the play without a choice");
            stats_.listLeft += enabled;
          }
          chosenSlot_.reset();
          break;
        }
        case Kind::Key: {
          // The window's keys, their hint's marks kept or dropped as the window does.
          constexpr Form1Key kKeys[] = {
              Form1Key::Left, Form1Key::Right,   Form1Key::Up,   Form1Key::Down, Form1Key::Press,
              Form1Key::Undo, Form1Key::Restart, Form1Key::Back, Form1Key::Next, Form1Key::Level};
          const int key = Uniform(0, static_cast<int>(std::size(kKeys)) - 1);
          what += " " + std::to_string(key);
          const Form1State before = game_->form;
          const bool replaying = commands.Replaying();
          input_->Key(kKeys[key]);
          AfterEvent(before, game_->form);
          // A key of the game but the replay's own ends the replay, then does its command.
          if (replaying && !commands.Replaying()) what += " (ended the replay)";
          break;
        }
        case Kind::kCount:
          break;
      }
    } catch (const ProgramEnded&) {
      ended = true;
    }
    CheckHostEvents(ended && kind == Kind::Quit);
    SOAK_REQUIRE(!ended || kind == Kind::Quit, "the program ended on " + what);
    if (ended) {
      stats_.quits += 1;
      Done();
      return true;
    }

    // A jump keeps JumpCount (a refused landing lowers it), unless it was the 99th.
    if (wasSelected && play.PieceSelected == 0 &&
        (kind == Kind::PlayClick || kind == Kind::AnySquare) &&
        (play.JumpCount == jumpsBefore || (jumpsBefore == kJumpLimit && play.JumpCount == 0))) {
      stats_.jumps += 1;
      stats_.solves += play.Solved;
      stats_.limitRestarts += jumpsBefore == kJumpLimit;
    }
    const bool registered = kind == Kind::Register;
    if (registered) {
      stats_.registered += 1;
      const int slot = play.CurrentStage;
      if (auto jumps = testing::SolveWithin(StageOf(data, slot), play.PlayMode, 2000))
        world_->solutions[slot] = *jumps;
      else
        world_->solutions.erase(slot);
    }
    const bool made = newStageMade_;
    newStageMade_ = false;
    CheckSavedData(registered || made, normalBefore, variantBefore);
    CheckInvariants();
    CheckFiles();
    Done();
    return false;
  }

  // Jumps known to solve the stage of a slot, or nothing.
  const std::vector<Jump>* SolutionOf(int slot) {
    if (const auto known = world_->solutions.find(slot); known != world_->solutions.end())
      return &known->second;
    const bool normal = slot <= kMaxNormalStages;
    const int shipped =
        normal ? shippedCounts_.first : FirstSlot(kVariantMode) - 1 + shippedCounts_.second;
    if (world_->kind != WorldKind::Shipped || slot < 1 || slot > shipped) return nullptr;
    auto [solution, fresh] = shippedSolutions_.try_emplace(slot);
    if (fresh) {
      solution->second = testing::SolveWithin(StageOf(game_->data, slot),
                                              normal ? kNormalMode : kVariantMode, 2000);
    }
    return solution->second ? &*solution->second : nullptr;
  }

  // The event just checked goes to the log of the last ones.
  void Done() {
    log_.push_back(current_);
    if (log_.size() > 40) log_.pop_front();
    current_.clear();
  }

  Kind ChooseKind(const Form1Commands& commands) {
    const PlayState& m = game_->play;
    if (commands.Replaying() && Chance(85)) return Kind::ReplayStep;
    if (!plan_.empty() && Chance(92)) return Kind::PlayClick;
    plan_.clear();
    std::array<double, static_cast<int>(Kind::kCount)> weight{};
    const auto w = [&weight](Kind kind, double value) {
      weight[static_cast<std::size_t>(kind)] = value;
    };
    if (m.EditorActive == 0) {
      w(Kind::PlayClick, 40);
      w(Kind::AnySquare, 8);
      w(Kind::Undo, 6);
      w(Kind::Restart, 2);
      w(Kind::Back, 3);
      w(Kind::Next, 3);
      w(Kind::Level, 0.5);
      w(Kind::First, 1);
      w(Kind::Continue, 2);
      w(Kind::ChooseStage, 3);
      w(Kind::Mode, 2);
      w(Kind::Pieces, 1.5);
      w(Kind::Rules, 0.5);
      w(Kind::Version, 0.5);
      w(Kind::Editor, 1.5);
      w(Kind::Quit, 0.7);
      w(Kind::Hint, 1.5);
      w(Kind::StageList, 1.5);
      w(Kind::Key, 8);
      w(Kind::NewStage, 0.5);
      w(Kind::Redo, m.RedoLine.empty() ? 0.5 : 5);
      w(Kind::ReplayMine, 0.8);
      w(Kind::ReplayBest, 0.4);
      w(Kind::Landings, 0.4);
      w(Kind::Copy, 0.5);
      w(Kind::Paste, 1);
      const bool atStart = m.JumpCount == 0 && m.PieceSelected == 0;
      if (atStart && SolutionOf(m.CurrentStage) != nullptr) w(Kind::KnownSolution, 25);
      if (persistent_) {
        for (Kind kind : {Kind::Undo,   Kind::Restart,    Kind::Back,        Kind::Next,
                          Kind::First,  Kind::Continue,   Kind::ChooseStage, Kind::Mode,
                          Kind::Pieces, Kind::Editor,     Kind::Quit,        Kind::KnownSolution,
                          Kind::Hint,   Kind::StageList,  Kind::NewStage,    Kind::Paste,
                          Kind::Redo,   Kind::ReplayMine, Kind::ReplayBest,  Kind::Landings}) {
          weight[static_cast<std::size_t>(kind)] *= 0.02;
        }
        // Keys take jumps back and change the stage as well; the other runs press them.
        w(Kind::Key, 0);
      }
      w(Kind::RightSquare, 0.5);
    } else {
      w(Kind::AnySquare, 40);
      w(Kind::RightSquare, 15);
      w(Kind::Check, 2);
      w(Kind::Level, 8);
      w(Kind::Register, 3);
      w(Kind::Cancel, 2);
      w(Kind::Key, 8);
      w(Kind::Editor, 0.5);
      w(Kind::Rules, 0.3);
      w(Kind::Version, 0.3);
      w(Kind::Copy, 1);
      // Greyed out while the editor is open; the commands refuse them too.
      for (Kind kind : {Kind::First, Kind::Continue, Kind::ChooseStage, Kind::Mode, Kind::Pieces,
                        Kind::Hint, Kind::StageList, Kind::NewStage, Kind::Paste})
        w(kind, 0.3);
      w(Kind::Quit, 0.3);
      for (Kind kind : {Kind::Redo, Kind::ReplayMine, Kind::ReplayBest, Kind::Landings})
        w(kind, 0.2);
    }
    std::discrete_distribution<int> choose(weight.begin(), weight.end());
    return static_cast<Kind>(choose(rng_));
  }

  int AnyVisibleSquare() {
    std::vector<int> visible;
    for (int k = 0; k < kCellCount; ++k) {
      if (game_->form.Image1[static_cast<std::size_t>(k)].visible) visible.push_back(k);
    }
    if (visible.empty()) return -1;
    return visible[static_cast<std::size_t>(Uniform(0, static_cast<int>(visible.size()) - 1))];
  }

  // Mostly a click that plays on: a landing square of the selected piece, or a piece that can jump.
  int PlayClickSquare() {
    const PlayState& m = game_->play;
    if (m.PieceSelected == 1) {
      if (m.TargetCount > 0 && Chance(85)) return m.TargetCells(Uniform(1, m.TargetCount));
      return AnyVisibleSquare();
    }
    const Board board = BoardOf(m, m.JumpCount);
    std::vector<int> movable;
    for (int k = 0; k < kCellCount; ++k) {
      if (!testing::LandingSquares(board, m.PlayMode, k).empty()) movable.push_back(k);
    }
    if (!movable.empty() && Chance(85))
      return movable[static_cast<std::size_t>(Uniform(0, static_cast<int>(movable.size()) - 1))];
    return AnyVisibleSquare();
  }

  // The next square of a known solution, while the play still follows it.
  int NextPlannedSquare() {
    const PlayState& m = game_->play;
    const bool wantsPiece = plan_.size() % 2 == 0;
    const int k = plan_.front();
    plan_.pop_front();
    if (wantsPiece != (m.PieceSelected == 0)) {
      plan_.clear();
      return AnyVisibleSquare();
    }
    return k;
  }

  // What the player types into the stage-choice dialog, or nothing when it is closed unanswered.
  std::optional<std::string> StageEntry() {
    if (Chance(8)) return std::nullopt;
    const PlayState& m = game_->play;
    const int highest = StageCount(game_->data, m.PlayMode);
    const int valid = Uniform(1, std::max(1, highest));
    switch (Uniform(0, 9)) {
      case 0:
      case 1:
      case 2:
      case 3:
        return std::to_string(valid);
      case 4:
        return std::to_string(std::array<int, 4>{
            0, highest + 1, -valid, 2147483647}[static_cast<std::size_t>(Uniform(0, 3))]);
      case 5:
        return std::to_string(valid) + (Chance(50) ? ".5" : ".4");
      case 6: {
        std::string wide;
        for (char c : std::to_string(valid))
          wide += "\xEF\xBC" + std::string(1, static_cast<char>(0x90 + (c - '0')));
        return wide;
      }
      case 7:
        return (Chance(50) ? "  " : "　") + std::to_string(valid) + (Chance(50) ? "abc" : " 9");
      case 8:
        return std::array<const char*, 5>{"1e1", "2E0", "1e400", "-0",
                                          "+3"}[static_cast<std::size_t>(Uniform(0, 4))];
      default: {
        static const std::array<const char*, 10> pieces = {"",   "-", "+",  ".", "e",
                                                           "あ", "x", "１", " ", "\xEF\xBC\x8E"};
        std::string junk;
        for (int i = Uniform(0, 4); i > 0; --i)
          junk += pieces[static_cast<std::size_t>(Uniform(0, 9))];
        return junk;
      }
    }
  }

  // What the player does in a dialog; false when it is left without OK.
  bool AnswerDialog(Dialog dialog) {
    PlayState& m = game_->play;
    switch (dialog) {
      case Dialog::Form6: {
        const Form6Logic form(game_->data, m.PlayMode, m.CurrentStage);
        SOAK_REQUIRE(form.CurrentRow() < 0 || form.Rows()[form.CurrentRow()].slot == m.CurrentStage,
                     "the stage list selects another stage than the current one");
        const std::optional<std::int32_t> slot = listRow_ ? form.OkClick(*listRow_) : std::nullopt;
        if (!slot) return false;
        m.CurrentStage = *slot;
        chosenSlot_ = form.Rows()[static_cast<std::size_t>(*listRow_)].slot;
        return true;
      }
      case Dialog::Form2:
        if (answer_) {
          const std::int32_t before = m.CurrentStage;
          const int beeps = host_->Count(HostEvent::Beep);
          const int highest = StageCount(game_->data, m.PlayMode);
          Form2Logic form(game_->data, m);
          form.OkClick(*answer_, *host_);
          const bool beeped = host_->Count(HostEvent::Beep) > beeps;
          (beeped ? stats_.stagesRefused : stats_.stagesAccepted) += 1;
          const int first = FirstSlot(m.PlayMode);
          SOAK_REQUIRE(beeped ? m.CurrentStage == before
                              : m.CurrentStage >= first && m.CurrentStage < first + highest,
                       "the stage-choice dialog took \"" + *answer_ + "\" for slot " +
                           std::to_string(m.CurrentStage));
        }
        break;
      case Dialog::Form3:
        if (option_ != 0) Form3OkClick(m, option_ == 1, option_ == 2);
        break;
      case Dialog::Form5:
        if (option_ != 0) Form5OkClick(m, option_ == 1, option_ == 2);
        break;
      case Dialog::Form4:
      case Dialog::Form7:  // answered by answerForm7
        break;
    }
    return true;
  }

  // The one message of a search that the player let run, since event `seen`; nothing when the
  // command was not available (it must then neither search nor speak) or the player cancelled it
  // (it must then say nothing). `what` names the command in a fault. Given somewhere to put the
  // count of waits, the command may also answer at once with no wait, as a hint does along the
  // last hint's best play (a cancel then has nothing to stop).
  std::optional<std::string> AnswerOfSearch(std::size_t seen, bool available, bool cancelled,
                                            const std::string& what, int* waitsSeen = nullptr) {
    std::vector<std::string> messages;
    int waits = 0;
    for (std::size_t i = seen; i < host_->events.size(); ++i) {
      const HostEvent& e = host_->events[i];
      waits += e.kind == HostEvent::Wait;
      if (e.kind == HostEvent::Message) messages.push_back(e.text);
    }
    if (!available) {
      SOAK_REQUIRE(waits == 0 && messages.empty(), "a " + what + " searched where none can");
      return std::nullopt;
    }
    SOAK_REQUIRE(waits == 1 || (waitsSeen != nullptr && waits == 0),
                 "a " + what + " waited " + std::to_string(waits) + " times");
    if (waitsSeen != nullptr) *waitsSeen = waits;
    if (cancelled && waits == 1) {
      SOAK_REQUIRE(messages.empty(), "a cancelled " + what + " said something");
      return std::nullopt;
    }
    SOAK_REQUIRE(messages.size() == 1,
                 "a " + what + " said " + std::to_string(messages.size()) + " things");
    return messages.front();
  }

  // A new stage of a random level, now and then left in Form7 or cancelled while it is made. Made,
  // it is the next slot of the set, of the level chosen, new to the set under the symmetries, with
  // its proven optimum as its best record and no record of the player, shown from its start; its
  // solution becomes one the soak knows. Otherwise nothing changes. Returns what to log.
  std::string MakeNewStage(Form1Commands& commands) {
    KeptData& data = game_->data;
    PlayState& play = game_->play;
    const bool enabled = game_->form.Menu.NewStage.enabled;
    const std::int32_t mode = play.PlayMode;
    const int count = StageCount(data, mode);
    const bool full = count >= MaxStages(mode);
    // 達人 now and then: its stages take the most candidates.
    newStageLevel_ = Chance(15) ? 0 : Chance(4) ? kNewStageOptions : Uniform(1, 5);
    const bool cancel = Chance(10);
    host_->cancelWaits = cancel;
    const std::int32_t stage = play.CurrentStage, jumps = play.JumpCount;
    const std::size_t seen = host_->events.size();
    commands.MenuNewStage();
    host_->cancelWaits = false;
    std::vector<std::string> messages;
    int dialogs = 0, waits = 0;
    for (std::size_t i = seen; i < host_->events.size(); ++i) {
      const HostEvent& e = host_->events[i];
      dialogs += e.kind == HostEvent::Dialog;
      waits += e.kind == HostEvent::Wait;
      if (e.kind == HostEvent::Message) messages.push_back(e.text);
    }
    const bool unchanged =
        StageCount(data, mode) == count && play.CurrentStage == stage && play.JumpCount == jumps;
    if (!enabled) {
      SOAK_REQUIRE(seen == host_->events.size() && unchanged, "a greyed new stage did something");
      return " (greyed)";
    }
    if (full) {
      SOAK_REQUIRE(
          messages == std::vector<std::string>{kFullSetMessage} && dialogs == 0 && unchanged,
          "a new stage on a full set");
      return " (full set)";
    }
    SOAK_REQUIRE(dialogs == 1, "a new stage without its dialog");
    if (newStageLevel_ == 0 || cancel) {
      SOAK_REQUIRE(messages.empty() && unchanged && waits == (newStageLevel_ == 0 ? 0 : 1),
                   "a new stage left or cancelled changed something");
      stats_.newStagesLeft += 1;
      return newStageLevel_ == 0 ? " left" : " cancelled";
    }
    const int slot = FirstSlot(mode) + count;
    SOAK_REQUIRE(messages.empty() && StageCount(data, mode) == count + 1 &&
                     play.CurrentStage == slot && play.JumpCount == 0 && play.PieceSelected == 0,
                 "no new stage of level " + std::to_string(newStageLevel_) + " was made in slot " +
                     std::to_string(slot));
    solver::StageCodes codes{};
    for (int k = 0; k < kCellCount; ++k)
      codes[static_cast<std::size_t>(k)] = StageOf(data, slot)[k];
    const std::string key = solver::CanonicalKey(codes, mode);
    for (int other = FirstSlot(mode); other < slot; ++other) {
      solver::StageCodes its{};
      for (int k = 0; k < kCellCount; ++k)
        its[static_cast<std::size_t>(k)] = StageOf(data, other)[k];
      SOAK_REQUIRE(solver::CanonicalKey(its, mode) != key,
                   "the new stage is slot " + std::to_string(other) + " again");
    }
    const solver::Result proof = solver::Solve(solver::StageFromCodes(codes, mode));
    SOAK_REQUIRE(data.StageLevel(slot) == std::min(newStageLevel_, 5) &&
                     proof.outcome == solver::Outcome::Solved &&
                     data.BestMoves(slot) == proof.moves && data.BestJumps(slot) == proof.jumps &&
                     data.MyMoves(slot) == kNoRecord && data.MyJumps(slot) == kNoRecord &&
                     data.StageCleared(slot) == 0,
                 "the new stage's level or records are not as made");
    std::vector<Jump>& solution = world_->solutions[slot];
    solution.clear();
    for (const Jump& jump : proof.solution) solution.push_back({jump.from, jump.to});
    newStageMade_ = true;
    stats_.newStages += 1;
    return " of level " + std::to_string(newStageLevel_);
  }

  // The code of the stage shown (in the editor, of the board composed) reads back to it, and
  // nothing else changes.
  void CopyCode(Form1Commands& commands) {
    const PlayState& play = game_->play;
    const Form1State window = game_->form;
    commands.MenuCopyCode();
    const StageCodeReading reading = ReadStageCode(host_->clipboard);
    CodedStage shown = CodedStageOfSlot(game_->data, play.CurrentStage, play.PlayMode);
    shown.level = std::clamp(shown.level, 1, 5);
    SOAK_REQUIRE(
        !reading.fault && reading.stage == shown && host_->events.empty() && game_->form == window,
        "the code copied is not the stage shown's");
  }

  // What is on the clipboard to paste: the code of the stage shown, of a small random stage of
  // either mode (new, or not solvable), damaged, or no code at all.
  std::string ClipboardToPaste(Form1Commands& commands) {
    switch (Uniform(0, 5)) {
      case 0:
        commands.MenuCopyCode();
        return host_->clipboard;
      case 1: {
        std::string code = host_->clipboard;
        if (code.size() > 5) code[static_cast<std::size_t>(Uniform(3, 5))] ^= 1;
        return code;
      }
      case 2:
        return Chance(50) ? "" : "RZ1 stage";
      default: {
        CodedStage stage{Chance(50) ? kNormalMode : kVariantMode, Uniform(1, 5), {}};
        const int left = Uniform(0, 2), top = Uniform(0, 3);
        for (int y = top; y < top + 3; ++y) {
          for (int x = left; x < left + 4; ++x) {
            const int r = Uniform(0, 9);
            stage.cells[static_cast<std::size_t>(y * 6 + x)] = r < 1   ? 0
                                                               : r < 5 ? 1
                                                               : r < 8 ? 2
                                                                       : 3;
          }
        }
        return (Chance(50) ? " " : "") + WriteStageCode(stage) + (Chance(50) ? "\r\n" : "");
      }
    }
  }

  // A code pasted, the proof now and then cancelled: one message and nothing changed, the stage
  // that the set holds shown, or the stage appended to the set of its mode with its proven
  // optimum and no record of the player, shown. Returns what to log.
  std::string PasteCode(Form1Commands& commands) {
    KeptData& data = game_->data;
    PlayState& play = game_->play;
    const bool enabled = game_->form.Menu.Paste.enabled;
    host_->clipboard = ClipboardToPaste(commands);
    host_->Clear();
    const StageCodeReading reading = ReadStageCode(TrimCodeText(host_->clipboard));
    const std::int32_t mode = reading.fault ? play.PlayMode : reading.stage.mode;
    const int count = StageCount(data, mode);
    const std::int32_t modeBefore = play.PlayMode, stage = play.CurrentStage,
                       jumps = play.JumpCount;
    const bool cancel = Chance(10);
    host_->cancelWaits = cancel;
    commands.MenuPasteCode();
    host_->cancelWaits = false;
    const std::vector<std::string> messages = host_->Messages();
    const bool unchanged = StageCount(data, mode) == count && play.PlayMode == modeBefore &&
                           play.CurrentStage == stage && play.JumpCount == jumps;
    if (!enabled) {
      SOAK_REQUIRE(host_->events.empty() && unchanged, "a greyed paste did something");
      return " (greyed)";
    }
    if (!messages.empty()) {
      SOAK_REQUIRE(messages.size() == 1 && StageCount(data, mode) == count,
                   "a refused paste said more than one thing, or added a stage");
      const std::optional<std::int32_t> same =
          reading.fault ? std::nullopt : SameStageSlot(data, reading.stage);
      SOAK_REQUIRE(same ? messages.front() == SameStageText(ShownStageNumber(*same, mode)) &&
                              play.PlayMode == mode && play.CurrentStage == *same
                        : unchanged,
                   "a refused paste changed something: " + messages.front());
      stats_.pastesRefused += 1;
      return " refused: " + messages.front().substr(0, messages.front().find('\r'));
    }
    if (cancel || StageCount(data, mode) == count) {
      SOAK_REQUIRE(cancel && unchanged, "a paste said nothing and added nothing");
      return " cancelled";
    }
    const std::int32_t slot = FirstSlot(mode) + count;
    const solver::Result proof =
        solver::Solve(solver::StageFromCodes(reading.stage.cells, reading.stage.mode));
    SOAK_REQUIRE(StageCount(data, mode) == count + 1 && play.PlayMode == mode &&
                     play.CurrentStage == slot && play.JumpCount == 0 &&
                     CodedStageOfSlot(data, slot, mode) == reading.stage &&
                     proof.outcome == solver::Outcome::Solved &&
                     data.BestMoves(slot) == proof.moves && data.BestJumps(slot) == proof.jumps &&
                     data.MyMoves(slot) == kNoRecord && data.StageCleared(slot) == 0,
                 "the pasted stage was not appended as proven");
    std::vector<Jump>& solution = world_->solutions[slot];
    solution.assign(proof.solution.begin(), proof.solution.end());
    newStageMade_ = true;
    stats_.pasted += 1;
    return " appended in slot " + std::to_string(slot);
  }

  // A hint, cancelled now and then, and now and then followed: its move becomes the plan of the
  // next clicks. It must change nothing and say one of its messages. Returns what to log.
  std::string AskHint(Form1Commands& commands) {
    KeptData& data = game_->data;
    PlayState& play = game_->play;
    const bool enabled = game_->form.Menu.Hint.enabled;
    const bool cancel = Chance(15);
    host_->cancelWaits = cancel;
    const auto history = play.BoardHistory;
    const auto log = play.JumpLog;
    const std::int32_t jumps = play.JumpCount, selected = play.PieceSelected;
    const Saved before(data);
    const std::size_t seen = host_->events.size();
    commands.MenuHint();
    host_->cancelWaits = false;
    SOAK_REQUIRE(play.BoardHistory == history && play.JumpLog == log && play.JumpCount == jumps &&
                     play.PieceSelected == selected,
                 "a hint changed the play");
    SOAK_REQUIRE(Saved(data) == before, "a hint changed the records");
    int waits = 0;
    const std::optional<std::string> answer = AnswerOfSearch(seen, enabled, cancel, "hint", &waits);
    if (!answer) {
      if (!enabled) return " (greyed)";
      stats_.hintsCancelled += 1;
      return " cancelled";
    }
    const std::string& text = *answer;
    static const std::set<std::string> kOthers = {
        "もう解けています", "この局面は調べきれませんでした",
        TwoLines("この局面からは解けません", "１手戻しかやり直しをして下さい"),
        TwoLines("残りのジャンプでは解けません", "やり直して下さい")};
    if (kOthers.count(text) != 0) {
      SOAK_REQUIRE(waits == 1, "a hint answered " + text + " with no search");
      stats_.hintsOther += 1;
      return ": " + text.substr(0, text.find('\r'));
    }
    // 次の一手：A-CE / 次の一手：続けて C-E, and the totals.
    const std::string next = "次の一手：", goOn = "続けて ";
    const std::size_t second = text.find("\r\n\r\n");
    SOAK_REQUIRE(text.rfind(next, 0) == 0 && second != std::string::npos, "a hint said " + text);
    std::string move = text.substr(next.size(), second - next.size());
    const bool goesOn = move.rfind(goOn, 0) == 0;
    if (goesOn) move.erase(0, goOn.size());
    int moves = -1, total = -1;
    std::istringstream totals(text.substr(second + 4));
    std::string words;
    totals >> words >> moves >> words >> total;
    SOAK_REQUIRE(moves >= 1 && total >= 1 && total <= kJumpLimit &&
                     text.substr(second + 4) == "最善に進めると " + std::to_string(moves) + " 手 " +
                                                    std::to_string(total) + " ジャンプで解けます",
                 "a hint said " + text);
    const int made = jumps - selected;
    SOAK_REQUIRE(total > made && (!goesOn || made > 0),
                 "a hint said " + text + " after " + std::to_string(made) + " jumps");
    // On a shipped stage from its start the totals are the best record, the proven optimum.
    const int slot = play.CurrentStage;
    const bool shippedSlot =
        world_->kind == WorldKind::Shipped &&
        (slot <= kMaxNormalStages ? slot <= shippedCounts_.first
                                  : slot <= FirstSlot(kVariantMode) - 1 + shippedCounts_.second);
    if (shippedSlot && made == 0) {
      SOAK_REQUIRE(moves == data.BestMoves(slot) && total == data.BestJumps(slot),
                   "a hint's totals differ from the best record: " + text);
    }
    // The squares of the move, by their names; followed now and then, a jump at a time.
    std::vector<int> squares;
    for (std::size_t i = 0; i < move.size(); i += i == 0 ? 2 : 1) {
      int k = 0;
      while (k < kCellCount &&
             !(game_->form.Label2[static_cast<std::size_t>(k)].visible &&
               game_->form.Label2[static_cast<std::size_t>(k)].caption == move.substr(i, 1)))
        ++k;
      SOAK_REQUIRE(k < kCellCount && (i != 1 || move[1] == '-'), "a hint named " + move);
      squares.push_back(k);
    }
    SOAK_REQUIRE(squares.size() >= 2, "a hint named " + move);
    if (selected == 0 && Chance(60)) {
      plan_.clear();
      for (std::size_t i = 1; i < squares.size(); ++i) {
        plan_.push_back(squares[i - 1]);
        plan_.push_back(squares[i]);
      }
    }
    stats_.hintsSolvable += 1;
    return ": " + text.substr(0, second);
  }

  // The editor's check, cancelled now and then: it changes and writes nothing, leaves the editor
  // open, and says what the solver says of the composed board within the same budget. Returns
  // what to log.
  std::string CheckStage(Form1Commands& commands) {
    KeptData& data = game_->data;
    PlayState& play = game_->play;
    const bool editing = play.EditorActive == 1;
    const bool cancel = Chance(15);
    host_->cancelWaits = cancel;
    const Saved before(data);
    const auto cells = data.StageCells;
    const std::int32_t level = data.StageLevel(play.CurrentStage);
    const Form1State window = game_->form;
    const std::size_t seen = host_->events.size();
    const solver::Stage stage =
        solver::StageFromCodes(StageOf(data, play.CurrentStage), play.PlayMode);
    commands.Command3Click();
    host_->cancelWaits = false;
    // Nothing but the marks of its first move and the letters of their squares.
    Form1State unmarked = game_->form;
    const bool marked = unmarked.HintMarks != window.HintMarks;
    for (int k : unmarked.HintMarks) {
      SOAK_REQUIRE(k >= 0 && k < kCellCount &&
                       (!marked || unmarked.Label2[static_cast<std::size_t>(k)].visible),
                   "the check marked a square without its letter");
    }
    // A square may be marked twice: a move that comes back to where it started.
    for (int k : unmarked.HintMarks)
      unmarked.Label2[static_cast<std::size_t>(k)] = window.Label2[static_cast<std::size_t>(k)];
    unmarked.HintMarks = window.HintMarks;
    SOAK_REQUIRE(Saved(data) == before && data.StageCells == cells &&
                     data.StageLevel(play.CurrentStage) == level && play.EditorActive == editing &&
                     unmarked == window,
                 "the check changed something");
    SOAK_REQUIRE(world_->watch.Changed().empty(), "the check wrote a file");
    const std::optional<std::string> answer = AnswerOfSearch(seen, editing, cancel, "check");
    if (!answer) {
      if (!editing) return " (no editor)";
      stats_.checksCancelled += 1;
      return " cancelled";
    }
    solver::Options options;
    options.positionBudget = kSoakHintBudget;
    const std::string expected = testing::CheckWordsOf(stage, solver::Solve(stage, options));
    SOAK_REQUIRE(*answer == expected,
                 "the check said " + *answer + " where the solver says " + expected);
    stats_.checks += 1;
    return ": " + expected.substr(0, expected.find('\r'));
  }

  void CheckHostEvents(bool quitExpected) {
    for (const HostEvent& e : host_->events) {
      if (e.kind == HostEvent::Message) {
        SOAK_REQUIRE(e.text.find("データファイル") == std::string::npos &&
                         e.text.find("終了します") == std::string::npos,
                     "a file fault was reported: " + e.text);
      }
      if (e.kind == HostEvent::Quit) {
        SOAK_REQUIRE(quitExpected && e.exitStatus == 0,
                     "the program was asked to end with status " + std::to_string(e.exitStatus));
      }
    }
    host_->Clear();
  }

  // No stage of a set changes, no record gets worse, and a set grows only by the registered stage.
  void CheckSavedData(bool registered, std::int32_t normalBefore, std::int32_t variantBefore) {
    const KeptData& data = game_->data;
    const PlayState& play = game_->play;
    const Saved& before = *saved_;
    const bool normalMode = play.PlayMode == kNormalMode;
    SOAK_REQUIRE(data.NormalStageCount == normalBefore + (registered && normalMode ? 1 : 0) &&
                     data.VariantStageCount == variantBefore + (registered && !normalMode ? 1 : 0),
                 "a stage count changed without a registered stage");
    for (std::int32_t mode : kModes) {
      const int first = FirstSlot(mode);
      const int count = mode == kNormalMode ? before.normal : before.variant;
      const auto same = [first, count](const auto& now, const auto& then) {
        return std::equal(&now(first), &now(first) + count, &then(first));
      };
      SOAK_REQUIRE(
          std::equal(&data.StageCells(first, 0, 0), &data.StageCells(first, 0, 0) + count * 49,
                     &before.cells(first, 0, 0)) &&
              same(data.StageLevel, before.level),
          "a stage of the set changed");
      if (same(data.BestMoves, before.bestMoves) && same(data.BestJumps, before.bestJumps) &&
          same(data.MyMoves, before.myMoves) && same(data.MyJumps, before.myJumps) &&
          same(data.StageCleared, before.cleared)) {
        continue;
      }
      for (int slot = first; slot < first + count; ++slot) {
        const std::string where = " of slot " + std::to_string(slot);
        SOAK_REQUIRE(!IsBetterResult({before.bestMoves(slot), before.bestJumps(slot)},
                                     {data.BestMoves(slot), data.BestJumps(slot)}),
                     "the best record got worse" + where);
        SOAK_REQUIRE(!IsBetterResult({before.myMoves(slot), before.myJumps(slot)},
                                     {data.MyMoves(slot), data.MyJumps(slot)}),
                     "the player's record got worse" + where);
        SOAK_REQUIRE(before.cleared(slot) != 1 || data.StageCleared(slot) == 1,
                     "a cleared stage was uncleared" + where);
        stats_.newBest += IsBetterResult({data.BestMoves(slot), data.BestJumps(slot)},
                                         {before.bestMoves(slot), before.bestJumps(slot)});
        stats_.newMine += IsBetterResult({data.MyMoves(slot), data.MyJumps(slot)},
                                         {before.myMoves(slot), before.myJumps(slot)});
      }
    }
    saved_.emplace(data);
  }

  void CheckInvariants() {
    const KeptData& data = game_->data;
    const PlayState& play = game_->play;
    const Form1State& f = game_->form;
    const int jumps = play.JumpCount;
    SOAK_REQUIRE(play.PlayMode == kNormalMode || play.PlayMode == kVariantMode,
                 "PlayMode " + std::to_string(play.PlayMode));
    SOAK_REQUIRE(play.PieceSet == kTurtles || play.PieceSet == kDiscs,
                 "PieceSet " + std::to_string(play.PieceSet));
    SOAK_REQUIRE(play.PieceSelected == 0 || play.PieceSelected == 1,
                 "PieceSelected " + std::to_string(play.PieceSelected));
    SOAK_REQUIRE(jumps >= 0 && jumps <= kJumpLimit, "JumpCount " + std::to_string(jumps));
    SOAK_REQUIRE(play.PieceSelected == 1 || jumps < kJumpLimit, "99 jumps with no piece selected");
    SOAK_REQUIRE(play.PieceSelected == 0 || (jumps >= 1 && play.TargetCount >= 1),
                 "a selection without a board of its own or a target");
    SOAK_REQUIRE(!f.Cursor.shown || (f.Cursor.cell >= 0 && f.Cursor.cell < kCellCount &&
                                     f.Image1[static_cast<std::size_t>(f.Cursor.cell)].visible),
                 "the cursor shows on square " + std::to_string(f.Cursor.cell));
    for (int k : f.HintMarks)
      SOAK_REQUIRE(k >= 0 && k < kCellCount, "a hint's mark on square " + std::to_string(k));

    const Board start = BoardOf(play, 0);
    const auto pieces = [](const Board& board) {
      // Codes 2..5; every code is checked to lie within 0..5 below.
      return std::count_if(board.begin(), board.end(),
                           [](std::int32_t code) { return code >= CellBellyUp; });
    };
    for (int j = 0; j <= jumps; ++j) {
      const Board board = BoardOf(play, j);
      const std::string where = " on board " + std::to_string(j) + " of " + std::to_string(jumps);
      SOAK_REQUIRE(pieces(board) == pieces(start), "the number of pieces changed" + where);
      int selected = 0;
      for (int k = 0; k < kCellCount; ++k) {
        const std::int32_t code = board[static_cast<std::size_t>(k)];
        SOAK_REQUIRE(code >= CellNone && code <= CellShellUpSelected,
                     "code " + std::to_string(code) + where);
        SOAK_REQUIRE((code == CellNone) == (start[static_cast<std::size_t>(k)] == CellNone),
                     "a square came or went" + where);
        selected += code == CellBellyUpSelected || code == CellShellUpSelected;
      }
      const bool current = j == jumps;
      SOAK_REQUIRE(selected == (current ? play.PieceSelected : 0),
                   std::to_string(selected) + " selected codes" + where);
    }
    if (play.PieceSelected == 1) {
      const std::int32_t code = play.Board(play.FromX, play.FromY);
      SOAK_REQUIRE(code == CellBellyUpSelected || code == CellShellUpSelected,
                   "the selected piece is not marked");
    }

    const int count = StageCount(data, play.PlayMode);
    const int first = FirstSlot(play.PlayMode);
    if (play.EditorActive == 0) {
      SOAK_REQUIRE(start == StageOf(data, play.CurrentStage), "board 0 is not the stage shown");
      if (count > 0) {
        SOAK_REQUIRE(
            play.CurrentStage >= first && play.CurrentStage < first + count,
            "slot " + std::to_string(play.CurrentStage) + " is not a stage of the current set");
      }
      const Board current = BoardOf(play, jumps);
      for (int k = 0; k < kCellCount; ++k) {
        const std::int32_t code = current[static_cast<std::size_t>(k)];
        const PictureState& image = f.Image1[static_cast<std::size_t>(k)];
        SOAK_REQUIRE(image.visible == (code != CellNone),
                     "square " + std::to_string(k) + " is shown wrongly");
        SOAK_REQUIRE(code == CellNone || image.picture == PictureOf(play.PieceSet, code),
                     "square " + std::to_string(k) + " shows picture " +
                         std::to_string(image.picture) + " for code " + std::to_string(code));
      }
      const std::string& counter = f.Label20.caption;
      SOAK_REQUIRE(
          counter.empty() ? jumps == 0 && play.PieceSelected == 0
                          : counter == std::to_string(jumps) ||
                                (play.PieceSelected == 1 && counter == std::to_string(jumps - 1)),
          "the jump counter shows \"" + counter + "\" at " + std::to_string(jumps) + " jumps");
      SOAK_REQUIRE(f.Label18.visible && f.Label19.visible && f.Label5.visible && f.Label6.visible &&
                       !f.Command1.visible && !f.Command2.visible && !f.Command3.visible,
                   "the play controls are not as in play");
    } else {
      SOAK_REQUIRE(play.CurrentStage == LastSlot(data, play.PlayMode) + 1,
                   "the editor is not on the new slot");
      for (int k = 0; k < kCellCount; ++k) {
        const std::int32_t code = data.StageCells(play.CurrentStage, ColumnOf(k), RowOf(k));
        const PictureState& image = f.Image1[static_cast<std::size_t>(k)];
        SOAK_REQUIRE(code >= CellNone && code <= CellShellUp,
                     "the editor made code " + std::to_string(code));
        SOAK_REQUIRE(image.visible && image.picture == (code == CellNone ? kPictureNoSquare : code),
                     "the editor shows square " + std::to_string(k) + " wrongly");
      }
      const std::int32_t level = data.StageLevel(play.CurrentStage);
      SOAK_REQUIRE(level >= 1 && level <= 5, "the editor's level is " + std::to_string(level));
      SOAK_REQUIRE(!f.Label18.visible && !f.Label19.visible && !f.Label5.visible &&
                       !f.Label6.visible && f.Command1.visible && f.Command2.visible &&
                       f.Command3.visible,
                   "the play controls are not hidden in the editor");
    }
  }

  // When files were written, they are what memory holds, the others agree with it, and all load.
  void CheckFiles() {
    const std::set<std::string> written = world_->watch.Changed();
    if (written.empty()) return;
    stats_.saves += 1;
    for (std::size_t i = 0; i < world_->asWritten.size(); ++i) {
      if (written.count(kDataFiles[i]) != 0) world_->asWritten[i] = true;
    }
    CheckAgainstMemory(world_->folder.ReadAll(), written, "after a save");
    if (const auto fault = LoadData(*scratch_, world_->folder.Path()))
      throw Fault("the saved files do not load: " + fault->Message());
  }

  void Report(int run, const std::string& what) {
    std::cerr << "soak: FAULT in run " << run << " (seed " << options_.seed << "): " << what
              << "\nlast events:\n";
    for (const std::string& line : log_) std::cerr << "  " << line << "\n";
    if (!current_.empty()) std::cerr << "  " << current_ << "   <- this one\n";
  }

  void PrintStats() const {
    std::cout << "soak: seed " << options_.seed << ", " << stats_.worlds << " data folders, "
              << stats_.runs << " runs, " << stats_.events << " events, " << stats_.jumps
              << " jumps, " << stats_.solves << " solves, " << stats_.newBest
              << " new best records, " << stats_.newMine << " new player records, " << stats_.saves
              << " saves checked, " << stats_.registered << " stages registered, "
              << stats_.limitRestarts << " restarts at the jump limit, " << stats_.stagesAccepted
              << " stage numbers accepted and " << stats_.stagesRefused << " refused, "
              << stats_.quits << " quits, " << stats_.flagsAwaitingSave
              << " cleared flags met awaiting their save, " << stats_.hintsSolvable
              << " hints of a move, " << stats_.hintsOther << " other hints and "
              << stats_.hintsCancelled << " cancelled, " << stats_.checks << " checks and "
              << stats_.checksCancelled << " cancelled, " << stats_.listChoices
              << " stages chosen from the list and " << stats_.listLeft << " lists left, "
              << stats_.newStages << " new stages made and " << stats_.newStagesLeft
              << " left or cancelled, " << stats_.redos << " redos, " << stats_.replays
              << " replays with " << stats_.replaySteps << " steps, " << stats_.replaysUnplayable
              << " recorded solutions that could not be played, " << stats_.resumed
              << " starts on a kept position, " << stats_.pasted << " stages pasted and "
              << stats_.pastesRefused << " refused: every check held\n";
    std::cout << "soak events:";
    for (std::size_t i = 0; i < stats_.byKind.size(); ++i)
      std::cout << " " << kKindNames[i] << " " << stats_.byKind[i] << ";";
    std::cout << "\n";
  }

  const Options options_;
  std::mt19937 rng_;
  Stats stats_;
  std::unique_ptr<World> world_;
  // Kept data to load into for a check, kept: whether files load does not depend on what it held,
  // and fresh kept data for every save would cost the sanitizer build a good part of its time.
  const std::unique_ptr<KeptData> scratch_ = std::make_unique<KeptData>();
  std::pair<int, int> shippedCounts_{-1, -1};
  // Solutions of the shipped stages, found when first wanted: a search for all of them at once
  // would take the sanitizer build half a minute.
  std::map<int, std::optional<std::vector<Jump>>> shippedSolutions_;
  Game* game_ = nullptr;
  RecordingHost* host_ = nullptr;
  Form1Input* input_ = nullptr;
  std::deque<int> plan_;
  bool persistent_ = false;
  std::optional<std::string> answer_;
  std::optional<int> listRow_;     // the row the player chooses in the stage list, if any
  std::optional<int> chosenSlot_;  // the slot it chose
  int newStageLevel_ = 0;          // the level the player chooses in Form7; 0 to leave it
  bool newStageMade_ = false;      // the event made a new stage
  int option_ = 0;
  std::optional<Saved> saved_;
  // The play state and the window before the replay under way.
  struct KeptPlay {
    PlayState play;
    Form1State form;
  };
  std::unique_ptr<KeptPlay> beforeReplay_;
  std::deque<std::string> log_;
  std::string current_;  // the event under way
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    try {
      if (flag == "--seed") {
        options.seed = static_cast<std::uint32_t>(std::stoul(value));
      } else if (flag == "--runs") {
        options.runs = std::stoi(value);
      } else if (flag == "--seconds") {
        options.seconds = std::max(0, std::stoi(value));
      } else if (flag == "--events") {
        options.events = std::max(1, std::stoi(value));
      } else if (flag == "--sets" &&
                 (value == "shipped" || value == "random" || value == "odd" || value == "mixed")) {
        options.sets = value == "shipped"  ? Sets::Shipped
                       : value == "random" ? Sets::Random
                       : value == "odd"    ? Sets::Odd
                                           : Sets::Mixed;
      } else {
        return std::nullopt;
      }
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace
}  // namespace rirezur2::soak

int main(int argc, char** argv) {
  const auto options = rirezur2::soak::ParseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: rirezur2_soak [--seed N] [--runs N] [--events N] [--seconds N] [--sets "
                 "shipped|random|odd|mixed]\n";
    return 2;
  }
  return rirezur2::soak::Soak(*options).Run() ? 0 : 1;
}
