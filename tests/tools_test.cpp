// rirezur2-solve as an author runs it, on small fixture folders.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using testing::DataFolder;

struct ToolRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

ToolRun RunSolve(const std::string& arguments) {
  ToolRun run;
  const std::string command =
      std::string(RIREZUR2_SOLVE_TOOL) + " --threads 2 " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.output += buffer.data();
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// Two normal stages: one jump A-C, and a lone belly-up piece that cannot be solved. No variant
// stage.
const std::string kStages =
    "2\r\n1\r\n3,2,1,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,"
    "0,0\r\n"
    "1\r\n2,1,1,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,"
    "0\r\n";

void WriteFolder(const DataFolder& folder, const std::string& best1) {
  testing::WriteEmptySets(folder);
  folder.Write("MENDATA1.txt", kStages);
  folder.Write("BEST1.txt", best1);
  folder.Write("MYDATA1.txt", "0\r\n" + testing::EmptyMyDataBlocks(2));
}

TEST(SolveTool, WriteBestStoresTheProvenOptimumAndTouchesNothingElse) {
  DataFolder folder;
  WriteFolder(folder, "2\r\n99,99\r\n99,99\r\n");
  const auto before = folder.ReadAll();
  const ToolRun run = RunSolve("--write-best " + folder.Path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(
      run.output.find("stage 1: 1 move 1 jump: A-C  [best record 99,99: the optimum is better]"),
      std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("stage 2: cannot be solved"), std::string::npos) << run.output;
  EXPECT_EQ(folder.Read("BEST1.txt"), "2\r\n1,1\r\n99,99\r\n");
  const auto after = folder.ReadAll();
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (std::string(testing::kDataFileNames[i]) != "BEST1.txt") {
      EXPECT_EQ(after[i], before[i]) << testing::kDataFileNames[i];
    }
  }
  // Run again: the record now stands, and --check still fails on the stage that has no solution.
  const ToolRun again = RunSolve("--check " + folder.Path());
  EXPECT_EQ(again.status, 1) << again.output;
  EXPECT_NE(again.output.find("[best record 1,1: equal]"), std::string::npos) << again.output;
}

TEST(SolveTool, CheckFailsOnARecordBetterThanTheOptimum) {
  DataFolder folder;
  WriteFolder(folder, "1\r\n0,0\r\n");  // one stage in force, claiming a solution in no moves
  const ToolRun run = RunSolve("--check " + folder.Path());
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("better than the optimum, so it cannot be true"), std::string::npos)
      << run.output;
}

TEST(SolveTool, AMalformedFileIsNamedAndEndsTheRun) {
  DataFolder folder;
  WriteFolder(folder, "2\r\n99,99\r\n99,99\r\n");
  folder.Write("MENDATA1.txt", "2\r\n1\r\n3,x\r\n");
  const ToolRun run = RunSolve(folder.Path());
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find(folder.Path() + "MENDATA1.txt"), std::string::npos) << run.output;

  const ToolRun file = RunSolve("--mode normal " + folder.Path() + "MENDATA1.txt");
  EXPECT_EQ(file.status, 2) << file.output;
  EXPECT_NE(file.output.find("MENDATA1.txt"), std::string::npos) << file.output;
}

TEST(SolveTool, OneStageSetFileWithAMode) {
  DataFolder folder;
  folder.Write("set.txt", kStages);
  const ToolRun normal = RunSolve("--mode normal " + folder.Path() + "set.txt");
  EXPECT_EQ(normal.status, 0) << normal.output;
  EXPECT_NE(normal.output.find("stage 1: 1 move 1 jump: A-C\n"), std::string::npos)
      << normal.output;
  const ToolRun bad = RunSolve("--mode sideways " + folder.Path() + "set.txt");
  EXPECT_EQ(bad.status, 2) << bad.output;
}

TEST(SolveTool, ABudgetTooSmallLeavesTheStageUndecided) {
  DataFolder folder;
  folder.Write("set.txt",
               "1\r\n5\r\n1,1,1,1,1,1\r\n1,2,3,3,2,1\r\n1,3,2,2,3,1\r\n1,2,3,3,2,1\r\n1,1,1,1,1,"
               "1\r\n1,1,1,1,1,1\r\n");
  const ToolRun run = RunSolve("--budget 1000 --mode normal " + folder.Path() + "set.txt");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("stage 1: not decided within 1000 positions"), std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace rirezur2
