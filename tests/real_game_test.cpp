// The real program under what a player's machine may do to it: a second copy started on the same
// data folder, a crash that leaves the first copy's lock behind, a file size limit, and limits on
// the player's processes and address space. Each run is the program itself, offscreen, as a user
// who is not root (a user id of its own when the tests run as root, so that the limit on
// processes counts the game's threads alone), with a plugin (tests/window_probe) that does what
// the player would and says what it saw. Every run must end within its time: in a window that
// answers, or in a message and a clean end.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "storage/data_files.h"
#include "tests/game_process.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

namespace fs = std::filesystem;
using testing::DataFolder;

// A user id for this process's runs as root that no other process has: the process id, above the
// ids of the system's accounts.
uid_t RunsUser() {
  return static_cast<uid_t>(1'500'000'000u + static_cast<unsigned>(getpid()) % 100'000'000u);
}

// A portable install of the game with the shipped sets, the player's own, and the player's home.
class RealGame : public ::testing::Test {
 protected:
  RealGame() {
    program.WriteShipped();
    fs::copy_file(RIREZUR2_GAME, Game());
    fs::create_directories(Runtime());
    fs::permissions(Runtime(), fs::perms::owner_all);
    if (geteuid() == 0) {
      for (const fs::path& path : {fs::path(program.Path()), fs::path(home.Path()), Runtime()}) {
        for (const auto& entry : fs::recursive_directory_iterator(path))
          EXPECT_EQ(chown(entry.path().c_str(), RunsUser(), RunsUser()), 0);
        EXPECT_EQ(chown(path.c_str(), RunsUser(), RunsUser()), 0);
      }
    }
    fs::permissions(program.Path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    shipped = program.ReadAll();
  }

  std::string Game() const { return program.Path() + "rirezur2"; }
  fs::path Runtime() const { return fs::path(home.Path()) / "runtime"; }

  testing::Launch LaunchFor(const std::string& action) const {
    testing::Launch launch;
    launch.program = Game();
    launch.user = RunsUser();
    launch.environment = {
        "HOME=" + home.Path(),
        "XDG_RUNTIME_DIR=" + Runtime().string(),
        "LANG=C.UTF-8",
        "QT_QPA_PLATFORM=offscreen",
        // No session bus, and none started for the run.
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (Runtime() / "no-bus").string(),
        std::string("QT_PLUGIN_PATH=") + RIREZUR2_PROBE_PLUGINS,
        "QT_QPA_GENERIC_PLUGINS=rirezur2windowprobe",
        "RIREZUR2_PROBE=" + action,
        testing::FromEnvironment("ASAN_OPTIONS"),
        testing::FromEnvironment("LSAN_OPTIONS"),
        testing::FromEnvironment("UBSAN_OPTIONS"),
    };
    launch.timeLimit = std::chrono::seconds(20);
    return launch;
  }

  static bool Answered(const testing::Run& run) {
    return run.output.find("window probe: the window answered") != std::string::npos;
  }

  DataFolder program, home;
  std::array<std::string, 6> shipped;
};

// A second copy on the same folder shows one message and ends, having written nothing; once the
// first has crashed (SIGKILL, which leaves its lock file behind), the next start takes the lock.
TEST_F(RealGame, ASecondCopyIsRefusedAndACrashedOnesLockIsTakenOver) {
  testing::Launch first = LaunchFor("next");
  // The first copy stays: no plugin to end it.
  std::erase_if(first.environment, [](const std::string& entry) {
    return entry.rfind("QT_QPA_GENERIC_PLUGINS=", 0) == 0;
  });
  const testing::Started running = testing::Start(first);
  ASSERT_GT(running.pid, 0);
  const fs::path lock = program.Path() + kLockFileName;
  for (int i = 0; i < 500 && !fs::exists(lock); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(lock)) << "the first copy took no lock";
  const auto lockBefore = testing::RunCommand("cat " + lock.string()).out;

  const testing::Run second = testing::RunProgram(LaunchFor("next"));
  if (second.status == testing::kCannotStart) {
    kill(running.pid, SIGKILL);
    testing::Finish(running, std::chrono::seconds(5));
    GTEST_SKIP() << "cannot start the game as a user who is not root";
  }
  EXPECT_EQ(second.status, 1) << second.output;
  const std::string folder = program.Path().substr(0, program.Path().size() - 1);
  EXPECT_NE(second.output.find("window probe: message: データフォルダ「" + folder + "」"),
            std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find("RIREZUR2 はすでに起動しています"), std::string::npos)
      << second.output;
  EXPECT_FALSE(Answered(second)) << second.output;
  EXPECT_EQ(program.ReadAll(), shipped);
  EXPECT_EQ(testing::RunCommand("cat " + lock.string()).out, lockBefore);

  kill(running.pid, SIGKILL);
  const testing::Run crashed = testing::Finish(running, std::chrono::seconds(10));
  EXPECT_EQ(crashed.status, 128 + SIGKILL);
  ASSERT_TRUE(fs::exists(lock)) << "a crash leaves its lock behind";
  const testing::Run next = testing::RunProgram(LaunchFor("next"));
  EXPECT_EQ(next.status, 0) << next.output;
  EXPECT_TRUE(Answered(next)) << next.output;
  // The game that ended let go of its lock.
  EXPECT_FALSE(fs::exists(lock));
}

// A save past the file size limit fails like a write to a full disk: the game names the file,
// ends with status 1 (not by SIGXFSZ, whatever the test process does with that signal), and every
// file is old or new, whole; the next start works.
TEST_F(RealGame, ASavePastTheFileSizeLimitIsReportedAndLosesNothingElse) {
  testing::Launch launch = LaunchFor("solve");
  // Larger than the BEST file, smaller than the MYDATA file of the shipped normal set.
  launch.limits = {{RLIMIT_FSIZE, 20000}};
  const testing::Run run = testing::RunProgram(launch);
  if (run.status == testing::kCannotStart) GTEST_SKIP() << "cannot start the game as the player";
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("window probe: message: データファイル「" + program.Path() +
                            "MYDATA1.txt」 / ファイルに書き込めません。"),
            std::string::npos)
      << run.output;
  // The solve ties the best record of 1 move and 1 jump: the player's record was the one save.
  EXPECT_EQ(program.ReadAll(), shipped);
  for (const auto& entry : fs::directory_iterator(program.Path())) {
    const std::string name = entry.path().filename();
    EXPECT_TRUE(name == "rirezur2" || (name.size() > 4 && name.substr(name.size() - 4) == ".txt"))
        << "left behind: " << name;
  }
  const testing::Run next = testing::RunProgram(LaunchFor("next"));
  EXPECT_TRUE(Answered(next)) << next.output;
}

// How a run under a limit must end.
enum class Ends {
  RefusedAtStart,  // one line on stderr and status 1, before any window
  Answers,         // the action answered (any of `said`, or no message), and then ＮＥＸＴ
};

struct LimitCase {
  const char* name;
  int resource;  // RLIMIT_NPROC or RLIMIT_AS
  rlim_t limit;  // processes (counted above the player's own when not root), or MiB
  const char* action;
  Ends ends;
  std::vector<const char*> said;  // for RefusedAtStart the line's start, else the messages allowed
};

void PrintTo(const LimitCase& c, std::ostream* out) {
  *out << c.name;
}

class UnderLimits : public RealGame, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(UnderLimits, EndsInAWindowThatAnswersOrAMessageAndACleanEnd) {
  const LimitCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  if (c.resource == RLIMIT_AS)
    GTEST_SKIP() << "AddressSanitizer maps memory of its own that a limit would refuse";
#endif
  testing::Launch launch = LaunchFor(c.action);
  // As root the runs have a user id of their own, whose processes are the game's alone; another
  // user's other processes count against the limit too, and change while the tests run, so for
  // such a user the limit is set above them and only a clean end is asked for.
  const bool ownUser = geteuid() == 0;
  rlim_t limit = c.resource == RLIMIT_AS ? c.limit << 20 : c.limit;
  if (c.resource == RLIMIT_NPROC && !ownUser)
    limit += static_cast<rlim_t>(testing::TasksOfUser(geteuid()));
  launch.limits = {{c.resource, limit}};
  const testing::Run run = testing::RunProgram(launch);
  if (run.status == testing::kCannotStart) GTEST_SKIP() << "cannot start the game as the player";
  ASSERT_NE(run.status, -1) << "hung, and killed after 20 s\n" << run.output;
  const bool refused = run.status == 1 && run.output.rfind("rirezur2: ", 0) == 0 &&
                       run.output.find('\n') == run.output.size() - 1;
  EXPECT_TRUE(refused || (run.status == 0 && Answered(run))) << run.output;
  if (!ownUser) return;
  if (c.ends == Ends::RefusedAtStart) {
    EXPECT_TRUE(refused) << run.output;
    EXPECT_EQ(run.output.rfind(c.said.front(), 0), 0u) << run.output;
    return;
  }
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Answered(run)) << run.output;
  const std::size_t at = run.output.find("window probe: message: ");
  if (at == std::string::npos) return;
  const std::string message = run.output.substr(at + 23, run.output.find('\n', at) - at - 23);
  bool allowed = false;
  for (const char* said : c.said) allowed = allowed || message.rfind(said, 0) == 0;
  EXPECT_TRUE(allowed) << message;
}

constexpr const char* kTooFewThreads = "rirezur2: too few threads can be started for Qt";
constexpr const char* kTooLittleMemory = "rirezur2: the limit on the address space leaves";

INSTANTIATE_TEST_SUITE_P(
    Limits, UnderLimits,
    ::testing::Values(
        // Qt's thread pool and its event reader and D-Bus threads, with the main one: five.
        LimitCase{"TwoProcesses", RLIMIT_NPROC, 2, "next", Ends::RefusedAtStart, {kTooFewThreads}},
        LimitCase{"FourProcesses", RLIMIT_NPROC, 4, "hint", Ends::RefusedAtStart, {kTooFewThreads}},
        LimitCase{"FiveProcessesHint",
                  RLIMIT_NPROC,
                  5,
                  "hint",
                  Ends::Answers,
                  {"次の一手", "この局面は調べきれませんでした"}},
        LimitCase{"SixProcessesCheck", RLIMIT_NPROC, 6, "check", Ends::Answers, {"この面は"}},
        LimitCase{"SixProcessesNewStage",
                  RLIMIT_NPROC,
                  6,
                  "newstage",
                  Ends::Answers,
                  {"新しい面を作れませんでした"}},
        LimitCase{"TwelveProcessesCheck", RLIMIT_NPROC, 12, "check", Ends::Answers, {"この面は"}},
        LimitCase{"TwelveProcessesNewStage",
                  RLIMIT_NPROC,
                  12,
                  "newstage",
                  Ends::Answers,
                  {"新しい面を作れませんでした"}},
        LimitCase{
            "AddressSpace150MiB", RLIMIT_AS, 150, "next", Ends::RefusedAtStart, {kTooLittleMemory}},
        LimitCase{"AddressSpace300MiBCheck", RLIMIT_AS, 300, "check", Ends::Answers, {"この面は"}},
        LimitCase{"AddressSpace300MiBNewStage",
                  RLIMIT_AS,
                  300,
                  "newstage",
                  Ends::Answers,
                  {"新しい面を作れませんでした"}},
        LimitCase{"AddressSpace700MiBNewStage", RLIMIT_AS, 700, "newstage", Ends::Answers, {}}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rirezur2
