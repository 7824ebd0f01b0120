// rirezur2-solve and rirezur2-generate as an author runs them, on small fixture folders.

#include <gtest/gtest.h>

#include <QLockFile>
#include <QString>

#include <filesystem>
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
  // In a subshell of its own, the tool's standard error goes where its standard output goes.
  const testing::CommandRun run = testing::RunCommand("(" + std::string(RIREZUR2_SOLVE_TOOL) +
                                                      " --threads 2 " + arguments + " 2>&1)");
  return {run.status, run.out};
}

// A tool run with its standard output and standard error apart.
using SeparateRun = testing::CommandRun;

SeparateRun RunTool(const char* tool, const std::string& arguments) {
  return testing::RunCommand(std::string(tool) + " " + arguments);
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
    if (std::string(kDataFiles[i]) != "BEST1.txt") {
      EXPECT_EQ(after[i], before[i]) << kDataFiles[i];
    }
  }
  // Run again: the record now stands, and --check still fails on the stage that has no solution.
  const ToolRun again = RunSolve("--check " + folder.Path());
  EXPECT_EQ(again.status, 1) << again.output;
  EXPECT_NE(again.output.find("[best record 1,1: equal]"), std::string::npos) << again.output;
}

TEST(SolveTool, WriteBestWaitsForNoGame) {
  DataFolder folder;
  WriteFolder(folder, "2\r\n99,99\r\n99,99\r\n");
  const auto before = folder.ReadAll();
  {
    // The lock as a game on the folder holds it.
    QLockFile game(QString::fromStdString(folder.Path() + kLockFileName));
    ASSERT_TRUE(game.tryLock(0));
    const ToolRun run = RunSolve("--write-best " + folder.Path());
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("a game is using this folder; nothing written"), std::string::npos)
        << run.output;
    EXPECT_EQ(folder.ReadAll(), before);
  }
  // Once the game has ended, the records are written.
  const ToolRun run = RunSolve("--write-best " + folder.Path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(folder.Read("BEST1.txt"), "2\r\n1,1\r\n99,99\r\n");
}

TEST(SolveTool, CheckFailsOnARecordBetterThanTheOptimum) {
  DataFolder folder;
  WriteFolder(folder, "1\r\n0,0\r\n");  // one stage in force, claiming a solution in no moves
  const ToolRun run = RunSolve("--check " + folder.Path());
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("better than the optimum, so it cannot be true"), std::string::npos)
      << run.output;
}

// The file and what is wrong with it, in English like the rest of the tool's words.
TEST(SolveTool, AMalformedFileIsNamedAndEndsTheRun) {
  DataFolder folder;
  WriteFolder(folder, "2\r\n99,99\r\n99,99\r\n");
  folder.Write("MENDATA1.txt", "2\r\n1\r\n3,x\r\n");
  const ToolRun run = RunSolve(folder.Path());
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_EQ(run.output, "rirezur2-solve: " + folder.Path() +
                            "MENDATA1.txt: line 3: a value that is not a number\n");

  const ToolRun file = RunSolve("--mode normal " + folder.Path() + "MENDATA1.txt");
  EXPECT_EQ(file.status, 2) << file.output;
  EXPECT_EQ(file.output, "rirezur2-solve: " + folder.Path() +
                             "MENDATA1.txt: line 3: a value that is not a number\n");

  std::filesystem::remove(folder.Path() + "BEST2.txt");
  folder.Write("MENDATA1.txt", kStages);
  const ToolRun missing = RunSolve(folder.Path());
  EXPECT_EQ(missing.status, 2) << missing.output;
  EXPECT_EQ(missing.output,
            "rirezur2-solve: " + folder.Path() + "BEST2.txt: missing, or cannot be opened\n");
}

// One stage, numbered as the game shows it, in a stage set file or in one set of a data folder:
// its line alone, its record alone checked, and a last progress line that names it.
TEST(SolveTool, OneStageAlone) {
  DataFolder folder;
  WriteFolder(folder, "2\r\n2,2\r\n99,99\r\n");
  folder.Write("set.txt", kStages);
  const SeparateRun file =
      RunTool(RIREZUR2_SOLVE_TOOL, "--stage 1 --mode normal " + folder.Path() + "set.txt");
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out,
            "normal set " + folder.Path() + "set.txt: 2 stages\nstage 1: 1 move 1 jump: A-C\n");
  EXPECT_NE(file.err.find("rirezur2-solve: normal set: stage 1 done ("), std::string::npos)
      << file.err;

  const SeparateRun second =
      RunTool(RIREZUR2_SOLVE_TOOL, "--stage=2 --mode=normal --check " + folder.Path());
  EXPECT_EQ(second.status, 1) << second.err;  // no solution, against a record of none
  EXPECT_NE(second.out.find("stage 2: cannot be solved"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("stage 1:"), std::string::npos) << second.out;

  // --write-best takes the optimum of that stage into its line only.
  const SeparateRun first =
      RunTool(RIREZUR2_SOLVE_TOOL, "--stage 1 --mode normal --write-best " + folder.Path());
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(folder.Read("BEST1.txt"), "2\r\n1,1\r\n99,99\r\n");

  const SeparateRun beyond =
      RunTool(RIREZUR2_SOLVE_TOOL, "--stage 3 --mode normal " + folder.Path());
  EXPECT_EQ(beyond.status, 2);
  EXPECT_EQ(beyond.out, "");
  EXPECT_EQ(beyond.err, "rirezur2-solve: stage 3 is not in the normal set of " + folder.Path() +
                            " (2 stages)\n");
  const SeparateRun variant =
      RunTool(RIREZUR2_SOLVE_TOOL, "--stage 1 --mode variant " + folder.Path());
  EXPECT_EQ(variant.status, 2);
  EXPECT_NE(variant.err.find("stage 1 is not in the variant set"), std::string::npos)
      << variant.err;
}

// Progress goes to stderr, and for each set it ends with a line that says the set is done.
TEST(SolveTool, ProgressEndsWithALineForEachSet) {
  DataFolder folder;
  WriteFolder(folder, "2\r\n99,99\r\n99,99\r\n");
  const SeparateRun run = RunTool(RIREZUR2_SOLVE_TOOL, "--threads 1 " + folder.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  const std::size_t normal = run.err.find("rirezur2-solve: normal set: 2 of 2 stages done (");
  const std::size_t variant = run.err.find("rirezur2-solve: variant set: 0 of 0 stages done (");
  ASSERT_NE(normal, std::string::npos) << run.err;
  ASSERT_NE(variant, std::string::npos) << run.err;
  EXPECT_LT(normal, variant);
  EXPECT_EQ(run.err.find('\n', variant), run.err.size() - 1) << "not the last line: " << run.err;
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

struct CommandLineCase {
  const char* name;
  const char* tool;
  std::string arguments;
  int status;
  const char* stdoutHolds;  // "" for an empty stdout
  const char* stderrHolds;  // "" for an empty stderr
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
  *out << c.name;
}

class ToolCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// Help and version on stdout with status 0; every fault on stderr with status 2 and the pointer
// to --help, and nothing on stdout.
TEST_P(ToolCommandLine, AnswersAsAGoodCommandLineProgram) {
  const CommandLineCase& c = GetParam();
  const SeparateRun run = RunTool(c.tool, c.arguments);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  if (*c.stdoutHolds == '\0')
    EXPECT_EQ(run.out, "");
  else
    EXPECT_NE(run.out.find(c.stdoutHolds), std::string::npos) << run.out;
  if (*c.stderrHolds == '\0') {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(c.stderrHolds), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" --help' for more information."), std::string::npos) << run.err;
  }
}

const std::string kShipped = testing::ShippedDataFolder().string();

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolCommandLine,
    ::testing::Values(
        CommandLineCase{"SolveHelp", RIREZUR2_SOLVE_TOOL, "--help", 0, "--write-best", ""},
        CommandLineCase{"SolveHelpGivesTheLimits", RIREZUR2_SOLVE_TOOL, "--help", 0, "at least 16M",
                        ""},
        CommandLineCase{"SolveShortHelp", RIREZUR2_SOLVE_TOOL, "-h", 0, "--budget <N>", ""},
        CommandLineCase{"SolveVersion", RIREZUR2_SOLVE_TOOL, "--version", 0, "rirezur2-solve 1.0.0",
                        ""},
        CommandLineCase{"SolveUnknownOption", RIREZUR2_SOLVE_TOOL, "--fast " + kShipped, 2, "",
                        "Unknown option 'fast'"},
        CommandLineCase{"SolveMissingValue", RIREZUR2_SOLVE_TOOL, kShipped + " --budget", 2, "",
                        "Missing value after '--budget'"},
        CommandLineCase{"SolveBadBudget", RIREZUR2_SOLVE_TOOL, "--budget=0 " + kShipped, 2, "",
                        "--budget takes a number of positions"},
        CommandLineCase{"SolveBadMemory", RIREZUR2_SOLVE_TOOL, "--memory=1K " + kShipped, 2, "",
                        "--memory takes a size of at least 16M"},
        CommandLineCase{"SolveBadThreads", RIREZUR2_SOLVE_TOOL, "--threads x " + kShipped, 2, "",
                        "--threads takes a number"},
        CommandLineCase{"SolveNoPath", RIREZUR2_SOLVE_TOOL, "--check", 2, "",
                        "no folder or file given"},
        CommandLineCase{"SolveTwoPaths", RIREZUR2_SOLVE_TOOL, kShipped + " " + kShipped, 2, "",
                        "one folder or file only"},
        CommandLineCase{"SolveAFileWithoutMode", RIREZUR2_SOLVE_TOOL, kShipped + "/MENDATA1.txt", 2,
                        "", "is a file: give --mode normal"},
        CommandLineCase{"SolveModeWithCheck", RIREZUR2_SOLVE_TOOL,
                        "--check --mode normal " + kShipped + "/MENDATA1.txt", 2, "",
                        "work on a data folder"},
        CommandLineCase{"SolveStageOfAFolderWithoutMode", RIREZUR2_SOLVE_TOOL,
                        "--stage 1 " + kShipped, 2, "", "needs --mode normal or --mode variant"},
        CommandLineCase{"SolveBadStage", RIREZUR2_SOLVE_TOOL, "--stage 0 " + kShipped, 2, "",
                        "--stage takes a stage number"},
        CommandLineCase{"SolveStageBeyondAnySet", RIREZUR2_SOLVE_TOOL,
                        "--mode normal --stage 201 " + kShipped, 2, "", "(200 at most)"},
        CommandLineCase{"SolveHelpGivesTheCodes", RIREZUR2_SOLVE_TOOL, "--help", 0, "--print-code",
                        ""},
        CommandLineCase{"SolveCodeAndAPath", RIREZUR2_SOLVE_TOOL,
                        "--code RZ125A5ANN5ANANA5A099T " + kShipped, 2, "",
                        "--code takes the place of a folder or file"},
        CommandLineCase{"SolveCodeWithStage", RIREZUR2_SOLVE_TOOL,
                        "--code RZ125A5ANN5ANANA5A099T --stage 1", 2, "", "no --stage"},
        CommandLineCase{"SolvePrintCodeWithCheck", RIREZUR2_SOLVE_TOOL,
                        "--print-code --check " + kShipped, 2, "", "no --write-best or --check"},
        CommandLineCase{"GenerateHelp", RIREZUR2_GENERATE_TOOL, "--help", 0, "--force", ""},
        CommandLineCase{"GenerateHelpGivesTheLimits", RIREZUR2_GENERATE_TOOL, "--help", 0,
                        "0 to 999999999999999999", ""},
        CommandLineCase{"GenerateVersion", RIREZUR2_GENERATE_TOOL, "--version", 0,
                        "rirezur2-generate 1.0.0", ""},
        CommandLineCase{"GenerateNoSeed", RIREZUR2_GENERATE_TOOL, "--out x", 2, "",
                        "--seed and --out are needed"},
        CommandLineCase{"GenerateBadSeed", RIREZUR2_GENERATE_TOOL, "--seed=-1 --out x", 2, "",
                        "--seed takes a whole number"},
        CommandLineCase{"GenerateStrayArgument", RIREZUR2_GENERATE_TOOL, "--seed 1 --out x y", 2,
                        "", "unknown argument y"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) {
      return std::string(info.param.name);
    });

// The code of a stage, printed from a folder or a file, solves as the stage does; a code that is
// damaged, or of the other mode than --mode names, is refused with status 2.
TEST(SolveTool, StageCodesArePrintedAndSolved) {
  DataFolder folder;
  WriteFolder(folder, "2\r\n1,1\r\n99,99\r\n");
  folder.Write("set.txt", kStages);
  const SeparateRun all =
      RunTool(RIREZUR2_SOLVE_TOOL, "--print-code --mode normal " + folder.Path());
  EXPECT_EQ(all.status, 0) << all.err;
  const SeparateRun one = RunTool(
      RIREZUR2_SOLVE_TOOL, "--print-code --mode normal --stage 1 " + folder.Path() + "set.txt");
  EXPECT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(one.out.size(), 23u) << one.out;
  const std::string code = one.out.substr(0, 22);
  EXPECT_EQ(all.out, "normal set " + folder.Path() + "MENDATA1.txt: 2 stages\nstage 1: " + code +
                         "\nstage 2: " +
                         RunTool(RIREZUR2_SOLVE_TOOL,
                                 "--print-code --mode normal "
                                 "--stage 2 " +
                                     folder.Path())
                             .out);
  const SeparateRun both = RunTool(RIREZUR2_SOLVE_TOOL, "--print-code " + folder.Path());
  EXPECT_NE(both.out.find("variant set " + folder.Path() + "MENDATA2.txt: 0 stages\n"),
            std::string::npos)
      << both.out;

  const SeparateRun solved = RunTool(RIREZUR2_SOLVE_TOOL, "--code ' " + code + "\n'");
  EXPECT_EQ(solved.status, 0) << solved.err;
  EXPECT_EQ(solved.out, "code " + code + ": normal mode, level 1: 1 move 1 jump: A-C\n");
  const struct {
    std::string arguments;
    const char* fault;
  } refused[] = {
      {"--code " + code.substr(0, 21), "a damaged stage code"},
      {"--code " + code.substr(0, 10) + (code[10] == '0' ? "1" : "0") + code.substr(11),
       "a damaged stage code"},
      {"--code hello", "not a stage code"},
      {"--mode variant --code " + code, "a stage code of the other mode than --mode names"},
  };
  for (const auto& r : refused) {
    const SeparateRun run = RunTool(RIREZUR2_SOLVE_TOOL, r.arguments);
    EXPECT_EQ(run.status, 2) << r.arguments;
    EXPECT_EQ(run.out, "") << r.arguments;
    EXPECT_NE(run.err.find(r.fault), std::string::npos) << run.err;
  }
}

// Both forms of an option's value solve the same.
TEST(SolveTool, AValueAfterAnEqualsSignOrAsTheNextArgument) {
  DataFolder folder;
  folder.Write("set.txt", kStages);
  const SeparateRun spaced = RunTool(
      RIREZUR2_SOLVE_TOOL, "--threads 1 --memory 64M --mode normal " + folder.Path() + "set.txt");
  const SeparateRun joined = RunTool(
      RIREZUR2_SOLVE_TOOL, "--threads=1 --memory=64m --mode=normal " + folder.Path() + "set.txt");
  EXPECT_EQ(spaced.status, 0) << spaced.err;
  EXPECT_NE(spaced.out.find("stage 1: 1 move 1 jump: A-C\n"), std::string::npos) << spaced.out;
  EXPECT_EQ(joined.status, spaced.status);
  EXPECT_EQ(joined.out, spaced.out);
}

// The generator refuses, at once and before any work, a folder that holds any of the six files
// (a player's records), unless --force, and a folder it cannot make or write; the files stay as
// they were.
TEST(GenerateTool, RefusesAFolderOfDataFilesOrOneItCannotWriteBeforeTheRun) {
  for (const char* name : kDataFiles) {
    DataFolder folder;
    folder.Write(name, "a player's file");
    const SeparateRun run = RunTool(RIREZUR2_GENERATE_TOOL, "--seed 1 --out " + folder.Path());
    EXPECT_EQ(run.status, 2) << name << ": " << run.err;
    EXPECT_NE(run.err.find("already holds " + std::string(name)), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--force"), std::string::npos) << run.err;
    EXPECT_EQ(folder.Read(name), "a player's file");
    EXPECT_EQ(run.err.find("stages"), std::string::npos) << "the run started: " << run.err;
  }

  // --force still needs every file there to be one it can replace.
  DataFolder folder;
  folder.Write("MENDATA1.txt", "a player's file");
  std::filesystem::create_directory(folder.Path() + "BEST2.txt");
  const SeparateRun forced =
      RunTool(RIREZUR2_GENERATE_TOOL, "--seed 1 --force --out " + folder.Path());
  EXPECT_EQ(forced.status, 2) << forced.err;
  EXPECT_NE(forced.err.find(folder.Path() + "BEST2.txt: cannot be replaced"), std::string::npos)
      << forced.err;
  EXPECT_EQ(folder.Read("MENDATA1.txt"), "a player's file");

  // Nor into /usr, where the system's packages keep their files, even with --force and through a
  // link. (/usr/bin/env is a file, so a run that got past the refusal could make nothing there.)
  std::filesystem::create_directory_symlink("/usr", folder.Path() + "system");
  for (const std::string& out :
       {std::string("/usr/bin/env/sets"), folder.Path() + "system/bin/env/sets",
        std::string("/tmp/../usr/bin/env/sets")}) {
    const SeparateRun system = RunTool(RIREZUR2_GENERATE_TOOL, "--seed 1 --force --out " + out);
    EXPECT_EQ(system.status, 2) << system.err;
    EXPECT_NE(system.err.find(" is in /usr, where the system's packages keep their files"),
              std::string::npos)
        << system.err;
  }

  // A folder under a file can be neither made nor written, whoever runs the tool.
  const SeparateRun unmade =
      RunTool(RIREZUR2_GENERATE_TOOL, "--seed 1 --out " + folder.Path() + "MENDATA1.txt/sets");
  EXPECT_EQ(unmade.status, 2) << unmade.err;
  EXPECT_NE(unmade.err.find("cannot be made"), std::string::npos) << unmade.err;
}

}  // namespace
}  // namespace rirezur2
