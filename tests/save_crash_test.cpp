// The machine stops in the middle of a save: a child process saves over and over and is killed
// with SIGKILL at a random moment; the next child goes on from what is left.
// - Record files, saved round after round: after every kill each file holds either its content
//   before the round or after it, byte for byte, the files of a round were replaced in the order
//   they are saved, and the game starts on what is left.
// - Stages registered in the editor, one after another: after every kill the game starts, and
//   every stage it counts is there, whole, with empty records.
// - Stages imported from a stage set file, each proven and appended: after every kill the game
//   starts, and the set is the file's first stages in their order, each whole with its proven
//   optimum as the best record and no record of the player.
// - The first start's copy of the six files into the player's own folder, or the completion of a
//   folder that holds some of them: after every kill the folder is absent or holds only whole
//   copies of the program's files, and the next start fills it and starts on it.
//
// RIREZUR2_SAVE_KILLS sets the number of kills of each test (default 400).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "commands/form1_commands.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "model/stage_code.h"
#include "storage/data_files.h"
#include "storage/data_folder.h"
#include "tests/appended_stages.h"
#include "tests/random_stages.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using testing::DataFolder;
using testing::RecordingHost;

// The four record files, in the order a round saves them.
struct RecordFile {
  DataFile file;
  std::int32_t mode;
  std::string Name() const { return DataFileName(file, mode); }
};
constexpr RecordFile kRecordFiles[] = {{DataFile::BestFile, kNormalMode},
                                       {DataFile::BestFile, kVariantMode},
                                       {DataFile::MyDataFile, kNormalMode},
                                       {DataFile::MyDataFile, kVariantMode}};

// Where the child is, in memory shared with the parent.
struct Progress {
  std::atomic<int> round;  // the round being saved (or last saved)
  std::atomic<int> phase;  // 1 while in SaveBest, 2 while in SaveMyData, 0 between
};

int KillCount() {
  const char* text = std::getenv("RIREZUR2_SAVE_KILLS");
  return text != nullptr ? std::atoi(text) : 400;
}

// Progress in memory shared with the children, for the life of a test.
class SharedProgress {
 public:
  SharedProgress()
      : progress_(static_cast<Progress*>(mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                                              MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {
    if (progress_ == MAP_FAILED) throw std::runtime_error("no shared memory");
    new (progress_) Progress{};
  }
  ~SharedProgress() { munmap(progress_, sizeof(Progress)); }
  SharedProgress(const SharedProgress&) = delete;
  SharedProgress& operator=(const SharedProgress&) = delete;
  Progress* operator->() const { return progress_; }
  Progress* get() const { return progress_; }

 private:
  Progress* progress_;
};

// Runs `child` in a child process (it never returns), waits until it has begun to save (its round
// above 0), lets it go on for a random while and kills it. Returns the child's wait status.
template <class Child>
int KillWhileSaving(const SharedProgress& progress, std::mt19937& rng, Child child) {
  progress->round.store(0);
  progress->phase.store(0);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) child();
  const auto start = std::chrono::steady_clock::now();
  while (progress->round.load() == 0 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  std::this_thread::sleep_for(
      std::chrono::microseconds(std::uniform_int_distribution<int>(0, 6000)(rng)));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

bool KilledBySigkill(int status) {
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The records of round r: the first stage of each set gets a best record, a player record and a
// solution that change with r in content and in length, so every file differs between rounds.
void SetRound(KeptData& m, int round) {
  for (int slot : {1, 201}) {
    m.BestMoves(slot) = round % 40 + 1;
    m.BestJumps(slot) = round % 90 + 1;
    const int moves = round % 7 + 1;
    m.MyMoves(slot) = moves;
    m.MyJumps(slot) = round % 90 + 1;
    m.StageCleared(slot) = 1;
    for (int i = 1; i <= moves; ++i)
      m.MySolution(slot, i) =
          "A-" + std::string(static_cast<std::size_t>(1 + (round + i) % 20), 'C');
  }
}

// The saving child: starts the game on the folder, then saves round after round until killed.
[[noreturn]] void SaveUntilKilled(const std::string& folder, int firstRound, Progress* progress) {
  RecordingHost host;
  DataFolderFiles files(folder);
  auto game = std::make_unique<Game>(host, files);
  try {
    game->Form1Load();
    for (int round = firstRound;; ++round) {
      SetRound(game->data, round);
      progress->round.store(round);
      progress->phase.store(1);
      game->SaveBest();
      progress->phase.store(2);
      game->SaveMyData();
      progress->phase.store(0);
    }
  } catch (...) {
  }
  _exit(2);  // only a fault ends the loop
}

// The four files as round r writes them.
std::array<std::string, 4> Contents(const KeptData& base, int round) {
  const auto data = std::make_unique<KeptData>(base);
  SetRound(*data, round);
  std::array<std::string, 4> files;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const RecordFile& file = kRecordFiles[f];
    files[f] = file.file == DataFile::BestFile ? FormatBestFile(*data, file.mode)
                                               : FormatMyDataFile(*data, file.mode);
  }
  return files;
}

TEST(SaveCrash, EveryKillLeavesEachFileOldOrNewAndTheGameStarts) {
  const int kills = KillCount();
  DataFolder folder;
  std::mt19937 rng(7);
  // Sets of some size, so that the files take a while to write.
  testing::WriteRandomSets(folder, rng, 60, 30);
  const auto base = std::make_unique<KeptData>();
  ASSERT_FALSE(LoadData(*base, folder.Path()));
  const SharedProgress progress;

  int duringBest = 0, duringMyData = 0, halfRewritten = 0, nextRound = 1;
  for (int n = 0; n < kills; ++n) {
    std::array<std::string, 4> before;
    for (std::size_t f = 0; f < before.size(); ++f) before[f] = folder.Read(kRecordFiles[f].Name());
    const int firstRound = nextRound;
    const int status = KillWhileSaving(
        progress, rng, [&] { SaveUntilKilled(folder.Path(), firstRound, progress.get()); });
    ASSERT_TRUE(KilledBySigkill(status)) << "the saving child ended by itself, status " << status;

    const int round = progress->round.load();
    ASSERT_GE(round, firstRound) << "the child never started saving";
    duringBest += progress->phase.load() == 1;
    duringMyData += progress->phase.load() == 2;
    const std::array<std::string, 4> after = Contents(*base, round);
    const std::array<std::string, 4> old =
        round == firstRound ? before : Contents(*base, round - 1);
    std::array<bool, 4> replaced{};
    for (std::size_t f = 0; f < replaced.size(); ++f) {
      const std::string now = folder.Read(kRecordFiles[f].Name());
      replaced[f] = now == after[f];
      ASSERT_TRUE(replaced[f] || now == old[f])
          << kRecordFiles[f].Name() << " is neither its content before round " << round
          << " nor after it (kill " << n << ", " << now.size() << " bytes)";
    }
    for (std::size_t f = 1; f < replaced.size(); ++f) {
      ASSERT_FALSE(replaced[f] && !replaced[f - 1])
          << kRecordFiles[f].Name() << " was replaced before " << kRecordFiles[f - 1].Name();
    }
    halfRewritten += replaced[0] != replaced[1] || replaced[2] != replaced[3];

    RecordingHost host;
    DataFolderFiles files(folder.Path());
    auto game = std::make_unique<Game>(host, files);
    ASSERT_NO_THROW(game->Form1Load()) << "kill " << n;
    ASSERT_TRUE(host.events.empty()) << host.events.front().text;
    nextRound = round + 1;
  }
  std::cout << "save crash, records: " << kills << " kills survived (" << duringBest
            << " during SaveBest, " << duringMyData << " during SaveMyData, " << halfRewritten
            << " between the two files of a pair), " << nextRound - 1 << " rounds saved\n";
}

// The squares clicked for the stage of a slot, and what they make: each click cycles a square
// through no square, empty square and belly-up piece.
std::vector<int> ClicksFor(int slot) {
  std::vector<int> clicks;
  for (int j = 0; j < slot % 7 + 3; ++j) clicks.push_back((slot * 5 + j * 11) % kCellCount);
  return clicks;
}
std::array<std::int32_t, kCellCount> StageFor(int slot) {
  std::array<std::int32_t, kCellCount> cells{};
  for (int k : ClicksFor(slot))
    cells[static_cast<std::size_t>(k)] = (cells[static_cast<std::size_t>(k)] + 1) % 3;
  return cells;
}
int LevelFor(int slot) {
  return 1 + slot % 5;
}

// The registering child: composes and registers normal stages until killed, or until the set is
// full (exit status 3).
[[noreturn]] void RegisterUntilKilled(const std::string& folder, Progress* progress) {
  RecordingHost host;
  DataFolderFiles files(folder);
  auto game = std::make_unique<Game>(host, files);
  StageEditor editor(*game);
  try {
    game->Form1Load();
    for (;;) {
      const int slot = game->data.NormalStageCount + 1;
      if (slot > kMaxNormalStages) _exit(3);
      editor.OpenEditor();
      for (int k : ClicksFor(slot)) game->Image1Click(k);
      for (int i = 1; i < LevelFor(slot); ++i) editor.Label7Click();
      progress->round.store(slot);
      editor.Command1Click();
    }
  } catch (...) {
  }
  _exit(2);
}

TEST(SaveCrash, EveryKillWhileRegisteringStagesLeavesAFolderTheGameStartsOn) {
  const int kills = KillCount();
  DataFolder folder;
  testing::WriteEmptySets(folder);
  const SharedProgress progress;
  std::mt19937 rng(11);
  int registered = 0, started = 0, fullSets = 0, registeredInAll = 0;
  for (int n = 0; n < kills; ++n) {
    const int status =
        KillWhileSaving(progress, rng, [&] { RegisterUntilKilled(folder.Path(), progress.get()); });
    const bool full = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    ASSERT_TRUE(KilledBySigkill(status) || full)
        << "the registering child ended by itself, status " << status;

    RecordingHost host;
    DataFolderFiles files(folder.Path());
    auto game = std::make_unique<Game>(host, files);
    ASSERT_NO_THROW(game->Form1Load())
        << "kill " << n << " while registering slot " << progress->round.load() << ": "
        << (host.events.empty() ? "" : host.events.front().text);
    ASSERT_TRUE(host.events.empty()) << host.events.front().text;
    const KeptData& m = game->data;
    ASSERT_GE(m.NormalStageCount, registered) << "a registered stage was lost";
    registeredInAll += m.NormalStageCount - registered;
    registered = m.NormalStageCount;
    for (int slot = 1; slot <= registered; ++slot) {
      const auto expected = StageFor(slot);
      for (int k = 0; k < kCellCount; ++k) {
        ASSERT_EQ(m.StageCells(slot, ColumnOf(k), RowOf(k)), expected[static_cast<std::size_t>(k)])
            << "slot " << slot;
      }
      ASSERT_EQ(m.StageLevel(slot), LevelFor(slot)) << "slot " << slot;
      ASSERT_TRUE(m.BestMoves(slot) == kNoRecord && m.BestJumps(slot) == kNoRecord &&
                  m.MyMoves(slot) == kNoRecord && m.MyJumps(slot) == kNoRecord &&
                  m.StageCleared(slot) == 0)
          << "slot " << slot;
    }
    started += 1;
    if (full) {
      fullSets += 1;
      testing::WriteEmptySets(folder);
      registered = 0;
    }
  }
  std::cout << "save crash, registering: " << kills << " kills survived, the game started "
            << started << " times, " << registeredInAll << " stages registered, " << fullSets
            << " sets filled to 200 stages\n";
}

// The data folder's files, marking the saves of an appended stage: its round counts the stages
// appended, its phase is 1 from the first file of a stage to its last.
class MarkingFiles : public DataFolderFiles {
 public:
  MarkingFiles(const std::string& folder, Progress* progress)
      : DataFolderFiles(folder), progress_(progress) {}
  std::optional<FileFault> SaveStageSets(const KeptData& data) override {
    progress_->round.fetch_add(1);
    progress_->phase.store(1);
    return DataFolderFiles::SaveStageSets(data);
  }
  std::optional<FileFault> SaveBest(const KeptData& data) override {
    std::optional<FileFault> fault = DataFolderFiles::SaveBest(data);
    progress_->phase.store(0);
    return fault;
  }

 private:
  Progress* progress_;
};

// The importing child: imports the stages of `file` into the normal set, which skips those already
// there and appends the rest one after the other, then ends (exit status 3) unless killed first.
// Its progress marks the saves (MarkingFiles).
[[noreturn]] void ImportUntilKilled(const std::string& folder, const std::string& file,
                                    Progress* progress) {
  RecordingHost host;
  host.answerFile = file;  // and the first mode offered: the current one, normal
  MarkingFiles files(folder, progress);
  auto game = std::make_unique<Game>(host, files);
  StageEditor editor(*game);
  Form1Commands commands(*game, editor);
  commands.SetQuestionSolver(
      [](const SearchQuestion& question, std::uint64_t, const std::atomic<bool>* cancel) {
        solver::Options options;
        options.threads = 1;
        options.memoryLimit = std::uint64_t{64} << 20;
        options.cancel = cancel;
        return solver::SolvePosition(question.stage, question.position, options);
      });
  try {
    game->Form1Load();
    commands.MenuImportStages();
    _exit(3);
  } catch (...) {
  }
  _exit(2);
}

TEST(SaveCrash, EveryKillWhileImportingStagesLeavesTheFilesFirstStagesWhole) {
  const int kills = KillCount();
  DataFolder folder, elsewhere;
  testing::WriteEmptySets(folder);
  std::mt19937 rng(17);
  const std::vector<CodedStage> stages = testing::NewSolvableStages(rng, kNormalMode, 40);
  std::vector<PlayResult> optima;
  {
    const auto file = std::make_unique<KeptData>();
    file->NormalStageCount = static_cast<std::int32_t>(stages.size());
    for (std::size_t i = 0; i < stages.size(); ++i) {
      PutCodedStage(*file, static_cast<std::int32_t>(i) + 1, stages[i]);
      optima.push_back(testing::FreshOptimum(stages[i]));
    }
    elsewhere.Write("stages.txt", FormatStageSetFile(*file, kNormalMode));
  }
  const SharedProgress progress;
  int imported = 0, whole = 0, importedInAll = 0, duringSaves = 0;
  for (int n = 0; n < kills; ++n) {
    const int status = KillWhileSaving(progress, rng, [&] {
      ImportUntilKilled(folder.Path(), elsewhere.Path() + "stages.txt", progress.get());
    });
    const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    ASSERT_TRUE(KilledBySigkill(status) || ended)
        << "the importing child ended by itself, status " << status;
    duringSaves += !ended && progress->phase.load() == 1;

    RecordingHost host;
    DataFolderFiles files(folder.Path());
    auto game = std::make_unique<Game>(host, files);
    ASSERT_NO_THROW(game->Form1Load())
        << "kill " << n << ": " << (host.events.empty() ? "" : host.events.front().text);
    ASSERT_TRUE(host.events.empty()) << host.events.front().text;
    const KeptData& m = game->data;
    ASSERT_GE(m.NormalStageCount, imported) << "an imported stage was lost";
    ASSERT_LE(m.NormalStageCount, static_cast<int>(stages.size()));
    importedInAll += m.NormalStageCount - imported;
    imported = m.NormalStageCount;
    for (int slot = 1; slot <= imported; ++slot) {
      const std::size_t i = static_cast<std::size_t>(slot) - 1;
      ASSERT_EQ(CodedStageOfSlot(m, slot, kNormalMode), stages[i]) << "slot " << slot;
      ASSERT_EQ((PlayResult{m.BestMoves(slot), m.BestJumps(slot)}), optima[i]) << "slot " << slot;
      ASSERT_TRUE(m.MyMoves(slot) == kNoRecord && m.MyJumps(slot) == kNoRecord &&
                  m.StageCleared(slot) == 0)
          << "slot " << slot;
    }
    if (ended || imported == static_cast<int>(stages.size())) {
      ASSERT_EQ(imported, static_cast<int>(stages.size())) << "an import ended before its end";
      whole += 1;
      testing::WriteEmptySets(folder);
      imported = 0;
    }
  }
  std::cout << "save crash, importing: " << kills << " kills survived (" << duringSaves
            << " while an appended stage was saved), " << importedInAll << " stages imported, "
            << whole << " files imported whole\n";
}

// The first start's child: chooses the data folder, which copies the six files into the player's
// folder or completes it, then waits to be killed (phase 1 once the folder is ready).
[[noreturn]] void ChooseUntilKilled(const std::string& program, const std::string& user,
                                    Progress* progress) {
  progress->round.store(1);
  const DataFolderChoice choice = ChooseDataFolder(program, {user}, Install::System);
  progress->phase.store(choice.folder == user && !choice.fault ? 1 : 2);
  for (;;) pause();
}

TEST(SaveCrash, EveryKillDuringTheFirstStartsCopyLeavesAFolderTheGameStartsOn) {
  namespace fs = std::filesystem;
  // Half as many: every copy waits for the disk seven times, and most kills already cut one.
  const int kills = KillCount() / 2;
  DataFolder program, base;
  program.WriteShipped();
  const auto shipped = program.ReadAll();
  const fs::path share = fs::path(base.Path()) / "share";
  const fs::path user = share / "rirezur2";
  const SharedProgress progress;
  std::mt19937 rng(13);
  int cut = 0, cutCopiesLeft = 0, filesLeft = 0;
  for (int n = 0; n < kills; ++n) {
    // Every other round a first start, else a folder that holds some of the six.
    if (n % 2 == 0 || !fs::exists(user)) {
      fs::remove_all(user);
    } else {
      for (const char* name : kDataFiles) {
        if (rng() % 2 == 0) fs::remove(user / name);
      }
    }
    const int status = KillWhileSaving(
        progress, rng, [&] { ChooseUntilKilled(program.Path(), user.string(), progress.get()); });
    ASSERT_TRUE(KilledBySigkill(status)) << "the child ended by itself, status " << status;
    ASSERT_NE(progress->phase.load(), 2) << "kill " << n << ": the player's folder was refused";
    const bool ready = progress->phase.load() == 1;
    cut += ready ? 0 : 1;

    // Nothing but whole copies of the program's files, and all six once the choice was made.
    int present = 0;
    for (std::size_t f = 0; f < shipped.size(); ++f) {
      const fs::path file = user / kDataFiles[f];
      if (!fs::exists(file)) continue;
      ++present;
      ASSERT_EQ(ReadWholeFile(file.string()), shipped[f]) << "kill " << n << ": " << file;
    }
    ASSERT_TRUE(present == 6 || !ready) << "kill " << n << ": " << present << " files";
    filesLeft += present > 0 && present < 6 ? 1 : 0;
    for (const auto& entry : fs::directory_iterator(share)) {
      if (entry.path() != user) ++cutCopiesLeft;
    }

    // The next start: the player's folder, whole, and the game starts on it; what a cut copy
    // left beside it is gone.
    const DataFolderChoice choice =
        ChooseDataFolder(program.Path(), {user.string()}, Install::System);
    ASSERT_EQ(choice.folder, user.string()) << "kill " << n;
    ASSERT_FALSE(choice.fault) << choice.fault->Message();
    RecordingHost host;
    DataFolderFiles files(MyPath(choice.folder));
    auto game = std::make_unique<Game>(host, files);
    ASSERT_NO_THROW(game->Form1Load()) << "kill " << n;
    ASSERT_TRUE(host.events.empty()) << host.events.front().text;
    for (const auto& entry : fs::directory_iterator(share)) {
      ASSERT_EQ(entry.path(), user) << "kill " << n;
    }
  }
  EXPECT_EQ(program.ReadAll(), shipped);
  std::cout << "save crash, first start: " << kills << " kills survived, " << cut
            << " before the folder was ready (" << filesLeft
            << " leaving some of the six in the folder, " << cutCopiesLeft
            << " a cut copy beside it)\n";
}

}  // namespace
}  // namespace rirezur2
