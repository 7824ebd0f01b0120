// The machine stops in the middle of a save: a child process saves the record files over and
// over, round after round, and is killed with SIGKILL at a random moment. After every kill each
// file must hold either its content before the round or its content after it, byte for byte, the
// files of a round must have been replaced in the order they are saved, and the game must start
// on what is left. The next child goes on from there.
//
// RIREZUR2_SAVE_KILLS sets the number of kills (default 400).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <thread>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/game.h"
#include "storage/data_files.h"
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
  StageSet set;
  std::string Name() const { return DataFileName(file, set); }
};
constexpr RecordFile kRecordFiles[] = {{DataFile::BestFile, StageSet::Normal},
                                       {DataFile::BestFile, StageSet::Variant},
                                       {DataFile::MyDataFile, StageSet::Normal},
                                       {DataFile::MyDataFile, StageSet::Variant}};

// Where the child is, in memory shared with the parent.
struct Progress {
  std::atomic<int> round;  // the round being saved (or last saved)
  std::atomic<int> phase;  // 1 while in SaveBest, 2 while in SaveMyData, 0 between
};

// The records of round r: the first stage of each set gets a best record, a player record and a
// solution that change with r in content and in length, so every file differs between rounds.
void SetRound(GameModel& m, int round) {
  for (int slot : {1, 201}) {
    m.BestMoves(slot) = round % 40 + 1;
    m.BestJumps(slot) = round % 90 + 1;
    const int moves = round % 7 + 1;
    m.MyMoves(slot) = moves;
    m.MyJumps(slot) = round % 90 + 1;
    m.StageCleared(slot) = 1;
    for (int i = 1; i <= moves; ++i) m.MySolution(slot, i) = "A-" + std::string(static_cast<std::size_t>(1 + (round + i) % 20), 'C');
  }
}

// The saving child: starts the game on the folder, then saves round after round until killed.
[[noreturn]] void SaveUntilKilled(const std::string& folder, int firstRound, Progress* progress) {
  RecordingHost host;
  auto game = std::make_unique<Game>(host, folder);
  try {
    game->Form1Load();
    for (int round = firstRound;; ++round) {
      SetRound(game->model, round);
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
std::array<std::string, 4> Contents(const GameModel& base, int round) {
  const auto model = std::make_unique<GameModel>(base);
  SetRound(*model, round);
  std::array<std::string, 4> files;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const RecordFile& file = kRecordFiles[f];
    files[f] = file.file == DataFile::BestFile ? FormatBestFile(*model, file.set) : FormatMyDataFile(*model, file.set);
  }
  return files;
}

TEST(SaveCrash, EveryKillLeavesEachFileOldOrNewAndTheGameStarts) {
  int kills = 400;
  if (const char* text = std::getenv("RIREZUR2_SAVE_KILLS")) kills = std::atoi(text);

  DataFolder folder;
  std::mt19937 rng(7);
  // Sets of some size, so that the files take a while to write.
  testing::WriteRandomSets(folder, rng, 60, 30);
  const auto base = std::make_unique<GameModel>();
  ASSERT_FALSE(LoadData(*base, folder.Path()));

  auto* progress = static_cast<Progress*>(
      mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(progress, MAP_FAILED);
  new (progress) Progress{};

  int duringBest = 0, duringMyData = 0, halfRewritten = 0, nextRound = 1;
  std::uniform_int_distribution<int> delayMicros(0, 6000);
  for (int n = 0; n < kills; ++n) {
    std::array<std::string, 4> before;
    for (std::size_t f = 0; f < before.size(); ++f) before[f] = folder.Read(kRecordFiles[f].Name());
    const int firstRound = nextRound;
    progress->round.store(0);
    progress->phase.store(0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveUntilKilled(folder.Path(), firstRound, progress);

    // Once the child is saving, let it go on for a random while.
    const auto start = std::chrono::steady_clock::now();
    while (progress->round.load() == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saving child ended by itself, status " << status;

    const int round = progress->round.load();
    ASSERT_GE(round, firstRound) << "the child never started saving";
    duringBest += progress->phase.load() == 1;
    duringMyData += progress->phase.load() == 2;
    const std::array<std::string, 4> after = Contents(*base, round);
    const std::array<std::string, 4> old = round == firstRound ? before : Contents(*base, round - 1);
    std::array<bool, 4> replaced{};
    for (std::size_t f = 0; f < replaced.size(); ++f) {
      const std::string now = folder.Read(kRecordFiles[f].Name());
      replaced[f] = now == after[f];
      ASSERT_TRUE(replaced[f] || now == old[f])
          << kRecordFiles[f].Name() << " is neither its content before round " << round << " nor after it (kill "
          << n << ", " << now.size() << " bytes)";
    }
    for (std::size_t f = 1; f < replaced.size(); ++f) {
      ASSERT_FALSE(replaced[f] && !replaced[f - 1]) << kRecordFiles[f].Name() << " was replaced before " << kRecordFiles[f - 1].Name();
    }
    halfRewritten += replaced[0] != replaced[1] || replaced[2] != replaced[3];

    RecordingHost host;
    auto game = std::make_unique<Game>(host, folder.Path());
    ASSERT_NO_THROW(game->Form1Load()) << "kill " << n;
    ASSERT_TRUE(host.events.empty()) << host.events.front().text;
    nextRound = round + 1;
  }
  munmap(progress, sizeof(Progress));
  std::cout << "save crash: " << kills << " kills survived (" << duringBest << " during SaveBest, " << duringMyData
            << " during SaveMyData, " << halfRewritten << " between the two files of a pair), " << nextRound - 1
            << " rounds saved\n";
}

}  // namespace
}  // namespace rirezur2
