// The first start of the real program, many times over, as a new player meets it: a program
// folder the player cannot write, an empty folder of the player's own, the whole program held to
// one core (where any thread of the start-up and Qt's set-up take turns and any race between them
// shows), offscreen. Every run must copy the six files, start Qt on the main thread (Qt warns
// when the application object is made on another thread than the one that made the first Qt
// object, and such a window then never answers), and answer a click: a plugin that Qt
// loads into the program (tests/window_probe) clicks ＮＥＸＴ once the window shows, waits
// for the stage number to change and ends the program.
//
// Root may write any folder, so a run as root becomes the user nobody.
//
// RIREZUR2_FIRST_STARTS sets the number of runs (default 20).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include "solver/solver.h"
#include "solver/stage_codes.h"
#include "storage/data_files.h"
#include "storage/resume_file.h"
#include "tests/game_process.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

namespace fs = std::filesystem;
using testing::DataFolder;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

int Runs() {
  const char* text = std::getenv("RIREZUR2_FIRST_STARTS");
  return text != nullptr ? std::atoi(text) : 20;
}

// The first core this process may run on.
int FirstCore() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) return cpu;
  }
  return 0;
}

// Gives the folder's owner the right to write it again when the test ends, so that it can be
// removed.
class WritableAgain {
 public:
  explicit WritableAgain(fs::path folder) : folder_(std::move(folder)) {}
  ~WritableAgain() { fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add); }
  WritableAgain(const WritableAgain&) = delete;
  WritableAgain& operator=(const WritableAgain&) = delete;

 private:
  fs::path folder_;
};

// Makes `path` the player's: nobody's when the runs are nobody's.
void GiveToPlayer(const fs::path& path) {
  if (geteuid() == 0 && chown(path.c_str(), kNobody, kNoGroup) != 0)
    ADD_FAILURE() << "cannot give " << path << " to nobody";
}

// The player's environment, offscreen, with the window probe that clicks ＮＥＸＴ and ends the run.
std::vector<std::string> PlayerEnvironment(const fs::path& home, const fs::path& runtime) {
  return {
      "HOME=" + home.string(),
      "XDG_RUNTIME_DIR=" + runtime.string(),
      "LANG=C.UTF-8",
      "QT_QPA_PLATFORM=offscreen",
      std::string("QT_PLUGIN_PATH=") + RIREZUR2_PROBE_PLUGINS,
      "QT_QPA_GENERIC_PLUGINS=rirezur2windowprobe",
      testing::FromEnvironment("ASAN_OPTIONS"),
      testing::FromEnvironment("LSAN_OPTIONS"),
      testing::FromEnvironment("UBSAN_OPTIONS"),
  };
}

TEST(FirstStart, HeldToOneCoreTheWindowAlwaysComesUpOnQtsMainThreadAndAnswers) {
  // The program's folder: the game and the six shipped files, read-only for the player.
  DataFolder program, players;
  program.WriteShipped();
  const fs::path game = fs::path(program.Path()) / "rirezur2";
  fs::copy_file(RIREZUR2_GAME, game);
  fs::permissions(game, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const auto shipped = program.ReadAll();
  const WritableAgain writable(program.Path());
  fs::permissions(program.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  const fs::path runtime = fs::path(players.Path()) / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  GiveToPlayer(runtime);

  const int core = FirstCore();
  const int runs = Runs();
  for (int i = 0; i < runs; ++i) {
    const fs::path home = fs::path(players.Path()) / ("player" + std::to_string(i));
    fs::create_directory(home);
    GiveToPlayer(home);
    const std::vector<std::string> environment = PlayerEnvironment(home, runtime);
    testing::Launch launch;
    launch.program = game.string();
    launch.environment = environment;
    launch.user = kNobody;
    launch.core = core;
    const testing::Run run = testing::RunProgram(launch);
    if (run.status == testing::kCannotStart) GTEST_SKIP() << "cannot start the game as the player";
    EXPECT_EQ(run.status, 0) << "run " << i << (run.status < 0 ? ": frozen, killed" : "") << "\n"
                             << run.output;
    EXPECT_NE(run.output.find("window probe: the window answered (1, then 2)"), std::string::npos)
        << "run " << i << "\n"
        << run.output;
    EXPECT_EQ(run.output.find("main() thread"), std::string::npos) << "run " << i << "\n"
                                                                   << run.output;
    EXPECT_EQ(run.output.find("Must be called from the main thread"), std::string::npos)
        << "run " << i << "\n"
        << run.output;
    const fs::path own = home / ".local" / "share" / "rirezur2";
    for (std::size_t f = 0; f < shipped.size(); ++f) {
      EXPECT_EQ(ReadWholeFile((own / kDataFiles[f]).string()), shipped[f])
          << "run " << i << ": " << kDataFiles[f];
    }
    if (HasFailure()) break;
  }
  EXPECT_EQ(program.ReadAll(), shipped);
}

// 前回の続きから始める in the real program: with the option on in the player's settings, the start
// shows the position kept in the player's state folder, and the quit keeps the one it ends on;
// with it off, the start is the game's own and the kept position stays as it was.
TEST(Resume, TheRealProgramStartsWhereTheLastRunEndedAndKeepsWhereThisOneEnds) {
  DataFolder program, players;
  program.WriteShipped();
  const fs::path game = fs::path(program.Path()) / "rirezur2";
  fs::copy_file(RIREZUR2_GAME, game);
  const fs::path home = fs::path(players.Path()) / "player";
  const fs::path config = home / ".config" / "rirezur2";
  const fs::path state = home / ".local" / "state" / "rirezur2";
  fs::create_directories(config);
  fs::create_directories(state);
  const fs::path runtime = home / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);

  // Normal stage 5, one jump made on it.
  const auto data = std::make_unique<KeptData>();
  ASSERT_FALSE(LoadData(*data, program.Path()));
  ResumePosition position;
  position.slot = 5;
  const solver::StageCodes codes = solver::CodesOfSlot(*data, 5);
  std::copy(codes.begin(), codes.end(), position.stage.begin());
  position.jumps = {solver::Solve(solver::StageFromCodes(codes, kNormalMode)).solution.front()};
  const fs::path kept = state / kResumeFileName;
  ASSERT_TRUE(ReplaceFileAtomically(kept.string(), FormatResumeFile(position)));
  for (const fs::path& path : {home, home / ".config", config, home / ".local",
                               home / ".local" / "state", state, kept, runtime})
    GiveToPlayer(path);

  testing::Launch launch;
  launch.program = game.string();
  launch.environment = PlayerEnvironment(home, runtime);
  launch.user = kNobody;
  launch.core = FirstCore();
  const auto run = [&](bool resume, const char* answered) {
    const fs::path settings = config / "rirezur2.conf";
    ASSERT_TRUE(ReplaceFileAtomically(settings.string(),
                                      resume ? "[play]\nresume=true\n" : "[play]\nresume=false\n"));
    GiveToPlayer(settings);
    const testing::Run game_run = testing::RunProgram(launch);
    if (game_run.status == testing::kCannotStart)
      GTEST_SKIP() << "cannot start the game as the player";
    EXPECT_EQ(game_run.status, 0) << game_run.output;
    EXPECT_NE(game_run.output.find(std::string("window probe: the window answered ") + answered),
              std::string::npos)
        << game_run.output;
  };
  run(true, "(5, then 6)");
  ResumePosition next = position;
  next.slot = 6;
  const solver::StageCodes sixth = solver::CodesOfSlot(*data, 6);
  std::copy(sixth.begin(), sixth.end(), next.stage.begin());
  next.jumps.clear();
  EXPECT_EQ(ReadWholeFile(kept.string()), FormatResumeFile(next));
  run(false, "(1, then 2)");
  EXPECT_EQ(ReadWholeFile(kept.string()), FormatResumeFile(next));
}

}  // namespace
}  // namespace rirezur2
