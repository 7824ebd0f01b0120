/*
 * Gives the tests their boards, data folders and command runs. Stages go in as rows of digit
 * characters and come back out in the same form, so a test can compare boards as text. DataFolder
 * owns one directory on disk from construction to destruction, and its file methods all work
 * inside it. RunCommand builds on it, keeping a command's standard error in a scratch DataFolder
 * while a pipe carries standard output.
 */
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "solver/solver.h"
#include "solver/stage_codes.h"

namespace rirezur2::testing {

void SetStage(KeptData& data, int slot, const Rows& rows, int level) {
  for (int y = 1; y <= 6; ++y) {
    // Board coordinates start at 1 and the strings at 0: in row "031200", x = 2 reads index 1, and
    // '3' - '0' stores 3. Each row needs at least six characters.
    for (int x = 1; x <= 6; ++x) data.StageCells(slot, x, y) = rows[y - 1][x - 1] - '0';
  }
  data.StageLevel(slot) = level;
}

std::array<std::string, 6> BoardRows(const PlayState& play) {
  std::array<std::string, 6> rows;
  for (int y = 1; y <= 6; ++y) {
    for (int x = 1; x <= 6; ++x) rows[y - 1] += static_cast<char>('0' + play.Board(x, y));
  }
  return rows;
}

void ShowSlot(Game& game, std::int32_t slot) {
  // Mode and slot are set before ShowStage is called.
  game.play.PlayMode = slot > kMaxNormalStages ? kVariantMode : kNormalMode;
  game.play.CurrentStage = slot;
  game.ShowStage();
}

std::vector<Jump> BestLineOfShown(const Game& game) {
  // Solves from the slot's codes in game.data, not the working board, so jumps already played do
  // not alter the line.
  const solver::Result best = solver::Solve(solver::StageFromCodes(
      solver::CodesOfSlot(game.data, game.play.CurrentStage), game.play.PlayMode));
  // A non-fatal check: the failure is recorded and the caller still gets a vector back.
  EXPECT_EQ(best.outcome, solver::Outcome::Solved);
  return best.solution;
}

DataFolder::DataFolder() {
  static std::atomic<int> counter{0};
  // The process id keeps parallel test processes apart, the counter the folders within one
  // process.
  dir_ = std::filesystem::temp_directory_path() /
         ("rirezur2-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // A reused process id could meet a folder left by an earlier run.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

DataFolder::~DataFolder() {
  std::error_code ignored;
  // A test may have taken away write permission, which would block the removal. Errors go to
  // `ignored` because a destructor must not throw.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(dir_, ignored);
}

std::string DataFolder::Path() const {
  return dir_.string() + "/";
}

void DataFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string DataFolder::Read(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool DataFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

void DataFolder::WriteShipped() const {
  for (const char* name : kDataFiles) Write(name, ReadShippedFile(name));
}

std::array<std::string, 6> DataFolder::ReadAll() const {
  std::array<std::string, 6> all;
  for (std::size_t i = 0; i < kDataFiles.size(); ++i) all[i] = Read(kDataFiles[i]);
  return all;
}

std::filesystem::path ShippedDataFolder() {
  return RIREZUR2_SHIPPED_DATA;
}

std::string ReadShippedFile(const std::string& name) {
  std::ifstream in(ShippedDataFolder() / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

std::string EmptyMyDataBlocks(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    // Each block is 100 lines, this header and 99 empty records, so a count of 2 gives 200.
    text += "99,99,0\r\n";
    for (int j = 0; j < 99; ++j) text += "\"\"\r\n";
  }
  return text;
}

std::uint64_t AddressSpaceInUse() {
  // The first field of statm: the pages of the address space.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  DataFolder scratch;
  const std::string errFile = scratch.Path() + "stderr";
  // The redirection is appended to the text, so in a list such as "a; b" it covers only b unless
  // the caller adds parentheses.
  FILE* pipe = popen((command + " 2>" + errFile).c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.out += buffer.data();
  // Waits for the shell to end, so this comes before the error file is read.
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = scratch.Read("stderr");
  return run;
}

}  // namespace rirezur2::testing
