// The hint (メニューヒント) and the stage list's decisions (メニュー一覧, Form6), without a
// display: the hint's messages on small boards and on shipped stages of known optimum, its totals
// along a best play, the jump limit, the cancel, and that a hint changes nothing.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "commands/form1_commands.h"
#include "commands/hint.h"
#include "commands/new_stage.h"
#include "commands/stage_list.h"
#include "core/game.h"
#include "editor/stage_editor.h"
#include "solver/system.h"
#include "tests/memory_files.h"
#include "tests/play_fixture.h"
#include "tests/random_stages.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using testing::HostEvent;
using testing::Rows;

constexpr const char* kNext = "次の一手：";
constexpr const char* kGoOn = "続けて ";

std::string Totals(int moves, int jumps) {
  return "最善に進めると " + std::to_string(moves) + " 手 " + std::to_string(jumps) +
         " ジャンプで解けます";
}
std::string Solvable(const std::string& move, int moves, int jumps) {
  return TwoLines(kNext + move, Totals(moves, jumps));
}

// No belly-up piece on the current board (Solved keeps its value from the last jump, through the
// showing of a stage).
bool NoneBellyUp(const PlayState& m) {
  for (int k = 0; k < kCellCount; ++k) {
    const std::int32_t code = m.Board(ColumnOf(k), RowOf(k));
    if (code == CellBellyUp || code == CellBellyUpSelected) return false;
  }
  return true;
}

// What a hint must leave as it was: the play, the records and the window.
struct PlayAndRecords {
  explicit PlayAndRecords(const Game& game) : play(game.play), data(game.data) {}
  PlayState play;
  KeptData data;
};
void ExpectSamePlay(const PlayAndRecords& before, const Game& after) {
  EXPECT_TRUE(before.play.BoardHistory == after.play.BoardHistory);
  EXPECT_TRUE(before.play.JumpLog == after.play.JumpLog);
  EXPECT_EQ(before.play.JumpCount, after.play.JumpCount);
  EXPECT_EQ(before.play.PieceSelected, after.play.PieceSelected);
  EXPECT_EQ(before.play.FromCell, after.play.FromCell);
  EXPECT_TRUE(before.play.TargetCells == after.play.TargetCells);
  EXPECT_EQ(before.play.TargetCount, after.play.TargetCount);
  EXPECT_EQ(before.play.Solved, after.play.Solved);
  EXPECT_EQ(before.play.CurrentStage, after.play.CurrentStage);
  EXPECT_EQ(before.play.PlayMode, after.play.PlayMode);
  EXPECT_TRUE(before.data.StageCleared == after.data.StageCleared);
  EXPECT_TRUE(before.data.BestMoves == after.data.BestMoves);
  EXPECT_TRUE(before.data.BestJumps == after.data.BestJumps);
  EXPECT_TRUE(before.data.MyMoves == after.data.MyMoves);
  EXPECT_TRUE(before.data.MyJumps == after.data.MyJumps);
  EXPECT_TRUE(before.data.MySolution == after.data.MySolution);
}

// A play fixture with the window's commands.
class Hint : public testing::PlayFixture {
 protected:
  Hint() : editor(game), commands(game, editor) {}

  // Asks for a hint and returns its message; checks that it changed nothing.
  std::string Ask() {
    const auto before = std::make_unique<PlayAndRecords>(game);
    const Form1State window = game.form;
    const auto filesBefore = files.ReadAll();
    host.Clear();
    commands.MenuHint();
    ExpectSamePlay(*before, game);
    // Only the hint's marks show on the board.
    Form1State unmarked = game.form;
    unmarked.HintMarks = window.HintMarks;
    EXPECT_EQ(window, unmarked);
    EXPECT_EQ(filesBefore, files.ReadAll());
    EXPECT_EQ(host.Count(HostEvent::Beep), 0);
    const std::vector<std::string> messages = host.Messages();
    if (messages.size() != 1) {
      ADD_FAILURE() << messages.size() << " messages";
      return {};
    }
    EXPECT_EQ(host.events.back().title, kProgramTitle);
    return messages.front();
  }

  // Plays the move of a hint "次の一手：A-CE" or "次の一手：続けて C-E" by clicks, all of it or
  // only its first jump.
  void Follow(const std::string& message, bool wholeMove = true) {
    std::string move = message.substr(0, message.find('\r'));
    ASSERT_EQ(move.rfind(kNext, 0), 0u) << message;
    move.erase(0, std::string(kNext).size());
    if (move.rfind(kGoOn, 0) == 0) move.erase(0, std::string(kGoOn).size());
    ASSERT_GE(move.size(), 3u);
    ASSERT_EQ(move[1], '-');
    host.Clear();
    // Each jump is a click on the piece and one on its landing square.
    Click(Named(move.substr(0, 1)));
    Click(Named(move.substr(2, 1)));
    for (std::size_t i = 3; i < move.size() && wholeMove; ++i) {
      Click(Named(move.substr(i - 1, 1)));
      Click(Named(move.substr(i, 1)));
    }
    EXPECT_TRUE(host.Messages().empty() || NoneBellyUp(game.play)) << host.Messages().front();
    EXPECT_EQ(host.Count(HostEvent::Beep), 0);
  }

  void Oscillate(int jumps) {
    // A at (1,1) jumps over B to C and back, one move that turns B again and again.
    for (int j = 0; j < jumps; ++j)
      Jump(j % 2 == 0 ? K(1, 1) : K(3, 1), j % 2 == 0 ? K(3, 1) : K(1, 1));
    ASSERT_EQ(game.play.JumpCount, jumps);
  }

  StageEditor editor;
  Form1Commands commands;
};

// A chain of two jumps solves it: A over B to C, on over D to E.
const Rows kChain = {"321210", "000000", "000000", "000000", "000000", "000000"};

TEST_F(Hint, NamesTheNextMoveAndGoesOnWithTheMoveUnderWay) {
  Show(kChain);
  EXPECT_EQ(Ask(), Solvable("A-CE", 1, 2));
  // With A selected the hint is the same, and A stays selected.
  Click(Named("A"));
  ASSERT_EQ(game.play.PieceSelected, 1);
  EXPECT_EQ(Ask(), Solvable("A-CE", 1, 2));
  Click(Named("C"));
  EXPECT_EQ(Ask(), Solvable(std::string(kGoOn) + "C-E", 1, 2));
  Click(Named("C"));
  EXPECT_EQ(Ask(), Solvable(std::string(kGoOn) + "C-E", 1, 2));
  Click(Named("E"));
  ASSERT_EQ(game.play.Solved, 1);
  EXPECT_EQ(Ask(), "もう解けています");
}

TEST_F(Hint, SaysWhenThereIsNothingToDoOrNoWayToSolve) {
  struct Case {
    const char* name;
    Rows rows;
    std::int32_t mode;
    std::string message;
  };
  const std::string unsolvable =
      TwoLines("この局面からは解けません", "１手戻しかやり直しをして下さい");
  const Case cases[] = {
      {"nothing belly-up",
       {"331000", "000000", "000000", "000000", "000000", "000000"},
       kNormalMode,
       "もう解けています"},
      {"a lone belly-up piece",
       {"210000", "000000", "000000", "000000", "000000", "000000"},
       kNormalMode,
       unsolvable},
      // The only jump runs along the diagonal that the lattice lacks.
      {"no jump of the lattice",
       {"003000", "020000", "100000", "000000", "000000", "000000"},
       kVariantMode,
       unsolvable},
      {"the same on the square grid",
       {"003000", "020000", "100000", "000000", "000000", "000000"},
       kNormalMode,
       Solvable("A-C", 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.rows, c.mode);
    EXPECT_EQ(Ask(), c.message);
  }
}

// The oscillation of A over B is one move of many jumps; the chain D-FH solves the rest.
const Rows kOscillatorAndChain = {"331000", "000000", "321210", "000000", "000000", "000000"};

TEST_F(Hint, CountsTheJumpsMadeAgainstTheLimit) {
  struct Case {
    int jumpsMade;
    std::string message;
  };
  const std::string beyond = TwoLines("残りのジャンプでは解けません", "やり直して下さい");
  const Case cases[] = {
      {0, Solvable("D-FH", 1, 2)},
      // Going on with the move under way costs no move: it comes first.
      {95, Solvable(std::string(kGoOn) + "C-A", 2, 98)},
      {96, Solvable("D-FH", 2, 98)},
      {97, beyond},  // B must be turned back (1 jump) and the chain made (2): 2 are left
      {98, beyond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jumpsMade);
    Show(kOscillatorAndChain);
    Oscillate(c.jumpsMade);
    EXPECT_EQ(Ask(), c.message);
  }
}

TEST_F(Hint, FollowedToTheLastJumpsLeftItIsRecorded) {
  Show(kOscillatorAndChain);
  Oscillate(95);
  for (int i = 0; i < 3 && !NoneBellyUp(game.play); ++i) Follow(Ask());
  ASSERT_EQ(game.play.Solved, 1);
  EXPECT_EQ(game.data.MyMoves(1), 2);
  EXPECT_EQ(game.data.MyJumps(1), 98);
  EXPECT_EQ(game.play.MoveText(2), "D-FH");
}

// While the play follows the last hint's best play, the next hint comes from it at once, with no
// search and no wait; off it, or back before it on another line, the solver is asked again.
TEST_F(Hint, AlongTheLastHintsPlayTheHintNeedsNoSearch) {
  Show(kOscillatorAndChain);
  const auto waits = [this] { return host.Count(HostEvent::Wait); };
  EXPECT_EQ(Ask(), Solvable("D-FH", 1, 2));
  EXPECT_EQ(waits(), 1);
  Jump(Named("D"), Named("F"));
  EXPECT_EQ(Ask(), Solvable(std::string(kGoOn) + "F-H", 1, 2));
  EXPECT_EQ(waits(), 0);
  game.Label18Click();  // １手戻し: back to where the line starts
  EXPECT_EQ(Ask(), Solvable("D-FH", 1, 2));
  EXPECT_EQ(waits(), 0);
  Oscillate(1);  // off the line
  EXPECT_EQ(Ask(), Solvable(std::string(kGoOn) + "C-A", 2, 4));
  EXPECT_EQ(waits(), 1);
  game.Label18Click();  // on the first line, but not on the last
  EXPECT_EQ(Ask(), Solvable("D-FH", 1, 2));
  EXPECT_EQ(waits(), 1);
}

TEST_F(Hint, CancelShowsNothingAndChangesNothing) {
  Show(kChain);
  Click(Named("A"));
  host.cancelWaits = true;
  const auto before = std::make_unique<PlayAndRecords>(game);
  host.Clear();
  commands.MenuHint();
  EXPECT_EQ(host.Waits(), std::vector<WaitFor>{WaitFor::Hint});
  EXPECT_TRUE(host.Messages().empty());
  ExpectSamePlay(*before, game);
}

// Whatever stops the search (a path it cannot walk back, threads that will not start, memory it
// cannot get, an index outside an array, something that is no std::exception), the hint says
// that the position was not decided, and changes nothing.
TEST_F(Hint, AFailedSearchIsUndecidedAndChangesNothing) {
  Show(kChain);
  Click(Named("A"));
  const std::function<void()> faults[] = {
      [] { throw std::logic_error("no chain leads back"); },
      [] {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      },
      [] { throw std::bad_alloc(); },
      [] { throw std::out_of_range("index 300 outside 0..299"); },
      [] { throw 42; },
  };
  for (const auto& fault : faults) {
    commands.SetQuestionSolver(
        [&fault](const SearchQuestion&, std::uint64_t, const std::atomic<bool>*) {
          fault();
          return solver::Result{};
        });
    EXPECT_EQ(Ask(), "この局面は調べきれませんでした");
  }
}

TEST_F(Hint, OnlyTheEditorGreysTheHintAndTheList) {
  Show(kChain);
  commands.MenuEditor();
  ASSERT_EQ(game.play.EditorActive, 1);
  EXPECT_FALSE(game.form.Menu.Hint.enabled);
  EXPECT_FALSE(game.form.Menu.StageList.enabled);
  host.Clear();
  commands.MenuHint();
  commands.MenuStageList();
  EXPECT_TRUE(host.events.empty());
  editor.Command2Click();  // 取消: back to play
  ASSERT_EQ(game.play.EditorActive, 0);
  EXPECT_TRUE(game.form.Menu.Hint.enabled);
  EXPECT_TRUE(game.form.Menu.StageList.enabled);
  EXPECT_EQ(Ask(), Solvable("A-CE", 1, 2));
}

// ---- Shipped stages of known optimum -----------------------------------------------------------

class HintOnShipped : public ::testing::Test {
 protected:
  HintOnShipped() : game(host, files), editor(game), commands(game, editor) {
    files.WriteShipped();
    host.window = &game.form;
    game.Form1Load();
  }

  void Show(std::int32_t mode, int number) {
    game.play.PlayMode = mode;
    game.play.CurrentStage = FirstSlot(mode) + number - 1;
    game.ShowStage();
  }
  std::string Ask() {
    host.Clear();
    commands.MenuHint();
    const std::vector<std::string> messages = host.Messages();
    return messages.size() == 1 ? messages.front() : "";
  }

  testing::MemoryFiles files;
  testing::RecordingHost host;
  Game game;
  StageEditor editor;
  Form1Commands commands;
};

// Followed hint after hint, a move at a time or a jump at a time, the hints keep the totals of the
// optimum (the shipped best record) and the play ends with it.
TEST_F(HintOnShipped, FollowingTheHintsSolvesWithTheOptimum) {
  struct Case {
    std::int32_t mode;
    int number;
  };
  const Case cases[] = {{kNormalMode, 2},  {kNormalMode, 37},  {kNormalMode, 61}, {kNormalMode, 79},
                        {kNormalMode, 97}, {kVariantMode, 25}, {kVariantMode, 43}};
  for (const Case& c : cases) {
    for (const bool jumpByJump : {false, true}) {
      SCOPED_TRACE((c.mode == kNormalMode ? "normal " : "variant ") + std::to_string(c.number) +
                   (jumpByJump ? ", a jump at a time" : ", a move at a time"));
      Show(c.mode, c.number);
      const std::int32_t slot = game.play.CurrentStage;
      const int bestMoves = game.data.BestMoves(slot);
      const int bestJumps = game.data.BestJumps(slot);
      ASSERT_NE(bestMoves, kNoRecord);
      for (int step = 0; step <= bestJumps && !NoneBellyUp(game.play); ++step) {
        const std::string hint = Ask();
        const std::size_t second = hint.find("\r\n\r\n");
        ASSERT_NE(second, std::string::npos) << hint;
        EXPECT_EQ(hint.substr(second + 4), Totals(bestMoves, bestJumps)) << "step " << step;
        const PlayState& play = game.play;
        std::string move = hint.substr(0, second);
        move.erase(0, std::string(kNext).size());
        if (move.rfind(kGoOn, 0) == 0) move.erase(0, std::string(kGoOn).size());
        ASSERT_EQ(move[1], '-');
        const auto named = [this](char name) {
          for (int k = 0; k < kCellCount; ++k) {
            if (game.form.Label2[k].visible && game.form.Label2[k].caption == std::string(1, name))
              return k;
          }
          return -1;
        };
        host.Clear();
        game.Image1Click(named(move[0]));
        game.Image1Click(named(move[2]));
        for (std::size_t i = 3; i < move.size() && !jumpByJump; ++i) {
          game.Image1Click(named(move[i - 1]));
          game.Image1Click(named(move[i]));
        }
        EXPECT_EQ(host.Count(HostEvent::Beep), 0);
        if (!NoneBellyUp(play)) {
          EXPECT_TRUE(host.Messages().empty()) << host.Messages().front();
        }
      }
      ASSERT_EQ(game.play.Solved, 1);
      EXPECT_EQ(game.play.MoveCount, bestMoves);
      EXPECT_EQ(game.play.JumpCount, bestJumps);
      EXPECT_TRUE(game.form.Label22.visible);  // Best solution!
      EXPECT_EQ(game.data.MyMoves(slot), bestMoves);
      EXPECT_EQ(game.data.MyJumps(slot), bestJumps);
      EXPECT_EQ(Ask(), "もう解けています");
    }
  }
}

// Hints answered from the last hint's play, move after move, say what a fresh search says: a best
// completion with the same totals, and on these stages the very move (among moves of equal worth
// a fresh search might pick another one, but it picks the same).
TEST_F(HintOnShipped, TheLineOfTheLastHintAnswersAsAFreshSearch) {
  struct Case {
    std::int32_t mode;
    int number;
  };
  const Case cases[] = {{kNormalMode, 97}, {kNormalMode, 113}, {kVariantMode, 43}};
  for (const Case& c : cases) {
    SCOPED_TRACE((c.mode == kNormalMode ? "normal " : "variant ") + std::to_string(c.number));
    Show(c.mode, c.number);
    for (int step = 0; step < 30 && !NoneBellyUp(game.play); ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const std::string hint = Ask();
      EXPECT_EQ(host.Count(HostEvent::Wait), step == 0 ? 1 : 0);
      const SearchQuestion question = AskHint(game);
      const solver::Result fresh = SolveQuestion(question, kSearchPositionBudget, nullptr);
      ASSERT_EQ(fresh.outcome, solver::Outcome::Solved);
      EXPECT_EQ(hint, HintText(question, fresh));
      const std::size_t second = hint.find("\r\n\r\n");
      ASSERT_NE(second, std::string::npos) << hint;
      // The hinted move, through the game's clicks.
      std::string move = hint.substr(0, second);
      move.erase(0, std::string(kNext).size());
      if (move.rfind(kGoOn, 0) == 0) move.erase(0, std::string(kGoOn).size());
      host.Clear();
      for (std::size_t i = 2; i < move.size(); ++i) {
        const auto square = [this](char name) {
          for (int k = 0; k < kCellCount; ++k) {
            if (game.form.Label2[k].visible && game.form.Label2[k].caption == std::string(1, name))
              return k;
          }
          return -1;
        };
        game.Image1Click(square(i == 2 ? move[0] : move[i - 1]));
        game.Image1Click(square(move[i]));
      }
      EXPECT_EQ(host.Count(HostEvent::Beep), 0);
    }
    EXPECT_TRUE(NoneBellyUp(game.play));
  }
}

TEST_F(HintOnShipped, SaysSoWhenTheSearchDoesNotEndWithinItsLimit) {
  Show(kNormalMode, 97);
  commands.SetSearchPositionBudget(10);
  EXPECT_EQ(Ask(), "この局面は調べきれませんでした");
}

// Sets the soft address-space limit to what is in use and `room` more, and back with the object.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::uint64_t room) {
    getrlimit(RLIMIT_AS, &before_);
    rlimit tight = before_;
    tight.rlim_cur = testing::AddressSpaceInUse() + room;
    set_ = (before_.rlim_cur == RLIM_INFINITY || tight.rlim_cur < before_.rlim_cur) &&
           setrlimit(RLIMIT_AS, &tight) == 0;
  }
  ~AddressSpaceLimit() {
    if (set_) setrlimit(RLIMIT_AS, &before_);
  }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
  bool Set() const { return set_; }

 private:
  rlimit before_{};
  bool set_ = false;
};

// A control group's memory limit: the least that any group on the way up leaves above its usage,
// in the unified hierarchy and in version 1's memory hierarchy.
TEST(ControlGroupMemory, TheLeastThatAnyGroupOnTheWayUpLeaves) {
  const testing::DataFolder root;
  const auto write = [&root](const std::string& file, const std::string& value) {
    std::filesystem::create_directories(std::filesystem::path(root.Path() + file).parent_path());
    std::ofstream(root.Path() + file) << value << "\n";
  };
  write("a/memory.max", "1000000000");
  write("a/memory.current", "400000000");
  write("a/b/memory.max", "max");
  write("a/b/memory.current", "100");
  write("c/memory.max", "300");
  write("c/memory.current", "500");
  write("memory/x/memory.limit_in_bytes", "9223372036854771712");
  write("memory/x/memory.usage_in_bytes", "5");
  write("memory/y/memory.limit_in_bytes", "300000000");
  write("memory/y/memory.usage_in_bytes", "100000000");
  constexpr std::uint64_t kNone = solver::MemoryRoom::kNoBound;
  const struct {
    const char* membership;
    std::uint64_t left;
  } cases[] = {
      {"0::/a/b\n", 600000000},  // the limit of the group above
      {"0::/c\n", 0},            // above its limit already
      {"0::/\n", kNone},         // the root group
      {"0::/nowhere\n", kNone},  // no such folder
      {"9:name=systemd:/\n4:memory:/x\n0::/\n", 9223372036854771707},
      {"4:cpu,memory:/y\n0::/a\n", 200000000},
      {"4:memory:/y\n0::/c\n", 0},
      {"", kNone},
      {"garbage\n::\n0::relative\n", kNone},
  };
  const std::string folder = root.Path().substr(0, root.Path().size() - 1);
  for (const auto& c : cases) {
    EXPECT_EQ(solver::detail::ControlGroupMemoryLeft(c.membership, folder), c.left) << c.membership;
  }
}

// A control group's limit on tasks, in the unified hierarchy and in version 1's pids hierarchy:
// the least that any group on the way up leaves.
TEST(ControlGroupTasks, TheLeastThatAnyGroupOnTheWayUpLeaves) {
  const testing::DataFolder root;
  const auto write = [&root](const std::string& file, const std::string& value) {
    std::filesystem::create_directories(std::filesystem::path(root.Path() + file).parent_path());
    std::ofstream(root.Path() + file) << value << "\n";
  };
  write("a/pids.max", "100");
  write("a/pids.current", "60");
  write("a/b/pids.max", "max");
  write("a/b/pids.current", "3");
  write("pids/x/pids.max", "12");
  write("pids/x/pids.current", "12");
  constexpr std::uint64_t kNone = solver::MemoryRoom::kNoBound;
  const struct {
    const char* membership;
    std::uint64_t left;
  } cases[] = {
      {"0::/a/b\n", 40},                      // the limit of the group above
      {"0::/\n", kNone},                      // the root group
      {"8:pids:/x\n0::/a\n", 0},              // version 1's group at its limit
      {"4:memory:/x\n0::/nowhere\n", kNone},  // the memory controller's group has no pids files
  };
  const std::string folder = root.Path().substr(0, root.Path().size() - 1);
  for (const auto& c : cases) {
    EXPECT_EQ(solver::detail::ControlGroupTasksLeft(c.membership, folder), c.left) << c.membership;
  }
}

// The limit on a user's processes counts every thread of every process of the user's.
TEST(UserTasks, EveryThreadOfTheUsersProcessesCounts) {
  const testing::DataFolder proc;
  const auto process = [&proc](const std::string& pid, int uid, int threads) {
    std::filesystem::create_directories(proc.Path() + pid);
    std::ofstream(proc.Path() + pid + "/status")
        << "Name:\tx\nUid:\t" << uid << "\t" << uid << "\t" << uid << "\t" << uid << "\nThreads:\t"
        << threads << "\n";
  };
  process("1", 0, 1);
  process("200", 1000, 5);
  process("201", 1000, 1);
  process("202", 1001, 7);
  std::filesystem::create_directories(proc.Path() + "self");
  std::filesystem::create_directories(proc.Path() + "300");  // ended: no status to read
  const std::string folder = proc.Path().substr(0, proc.Path().size() - 1);
  EXPECT_EQ(solver::detail::UserTasksLeft(10, 1000, folder), 4u);
  EXPECT_EQ(solver::detail::UserTasksLeft(6, 1000, folder), 0u);
  EXPECT_EQ(solver::detail::UserTasksLeft(3, 1000, folder), 0u);
  EXPECT_EQ(solver::detail::UserTasksLeft(10, 1002, folder), 10u);
}

// The hint's memory keeps to half of what an address-space limit leaves, so that the window keeps
// the rest; on the hardest shipped stage under such a limit the hint still ends with a message.
TEST_F(HintOnShipped, KeepsWithinHalfOfWhatAnAddressSpaceLimitLeaves) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer maps memory of its own that a limit would refuse";
#else
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  const std::uint64_t unlimited = SearchMemoryLimit();
  EXPECT_LE(unlimited, 512 * kMiB);
  Show(kNormalMode, 120);
  std::string message;
  {
    const AddressSpaceLimit limit(160 * kMiB);
    ASSERT_TRUE(limit.Set());
    const std::uint64_t limited = SearchMemoryLimit();
    EXPECT_LE(limited, 80 * kMiB);
    EXPECT_GE(limited, 70 * kMiB);
    message = Ask();
  }
  EXPECT_TRUE(message.rfind(kNext, 0) == 0 || message == "この局面は調べきれませんでした")
      << message;
#endif
}

// The new stage's threads share the hint's memory: under an address-space limit, all of them
// together keep to half of what the limit leaves, where each would otherwise take 256 MiB.
TEST(NewStageMemory, TheThreadsShareHalfOfWhatAnAddressSpaceLimitLeaves) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer maps memory of its own that a limit would refuse";
#else
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  NewStageSettings settings;
  EXPECT_LE(NewStageMemoryLimit(settings, 2), 256 * kMiB);
  settings.memoryLimit = 3 * kMiB;
  EXPECT_EQ(NewStageMemoryLimit(settings, 4), 3 * kMiB);
  settings.memoryLimit = 0;
  const AddressSpaceLimit limit(160 * kMiB);
  ASSERT_TRUE(limit.Set());
  for (const int threads : {1, 2, 4}) {
    const std::uint64_t each = NewStageMemoryLimit(settings, threads);
    EXPECT_LE(each * static_cast<std::uint64_t>(threads), 80 * kMiB) << threads;
    EXPECT_GE(each * static_cast<std::uint64_t>(threads), 70 * kMiB) << threads;
  }
#endif
}

// ---- Random positions from random plays ---------------------------------------------------------

// On random stages, after random jumps (and now and then with a piece left selected), the hinted
// move is one the game takes without a word, and after it the best totals are the same.
TEST_F(Hint, TheHintedMoveIsLegalAndKeepsTheBestTotals) {
  // Positions the solver cannot decide within it are left out.
  constexpr std::uint64_t kPropertyBudget = 30'000;
  std::mt19937 rng(12);
  int solvable = 0;
  for (int round = 0; round < 300; ++round) {
    const std::int32_t mode = round % 2 == 0 ? kNormalMode : kVariantMode;
    const testing::RandomStage stage =
        testing::MakeRandomStage(rng, mode, std::uniform_int_distribution<>(2, 7)(rng));
    const int slot = FirstSlot(mode);
    for (int k = 0; k < kCellCount; ++k)
      game.data.StageCells(slot, ColumnOf(k), RowOf(k)) = stage.cells[k];
    game.play.PlayMode = mode;
    game.play.CurrentStage = slot;
    game.ShowStage();
    // Random jumps, through the game's own clicks.
    const int jumps = std::uniform_int_distribution<>(0, 6)(rng);
    for (int j = 0; j < jumps && !NoneBellyUp(game.play); ++j) {
      std::array<std::int32_t, kCellCount> board{};
      for (int k = 0; k < kCellCount; ++k) board[k] = game.play.Board(ColumnOf(k), RowOf(k));
      std::vector<rirezur2::Jump> legal;
      for (int k = 0; k < kCellCount; ++k) {
        for (int to : testing::LandingSquares(board, mode, k)) legal.push_back({k, to});
      }
      if (legal.empty()) break;
      const rirezur2::Jump jump =
          legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(rng)];
      Jump(jump.from, jump.to);
    }
    if (NoneBellyUp(game.play)) continue;
    if (rng() % 3 == 0) {
      for (int k = 0; k < kCellCount && game.play.PieceSelected == 0; ++k) {
        if (game.play.Board(ColumnOf(k), RowOf(k)) >= CellBellyUp) Click(k);
        host.Clear();
      }
    }
    SCOPED_TRACE("round " + std::to_string(round));
    const SearchQuestion question = AskHint(game);
    const solver::Result result = SolveQuestion(question, kPropertyBudget, nullptr);
    if (result.outcome != solver::Outcome::Solved) continue;
    ++solvable;
    const HintTotals totals = TotalsOfHint(question, result);
    EXPECT_EQ(totals.jumps, question.position.jumpsMade + result.jumps);

    // The hinted move: the solution's first move.
    if (game.play.PieceSelected == 1) game.Label18Click();  // drops the selection
    host.Clear();
    for (std::size_t i = 0; i < result.solution.size(); ++i) {
      const rirezur2::Jump& jump = result.solution[i];
      if (i > 0 && jump.from != result.solution[i - 1].to) break;
      Jump(jump.from, jump.to);
    }
    EXPECT_EQ(host.Count(HostEvent::Beep), 0);
    if (!NoneBellyUp(game.play)) {
      ASSERT_TRUE(host.Messages().empty()) << host.Messages().front();
      const SearchQuestion after = AskHint(game);
      const solver::Result next = SolveQuestion(after, kPropertyBudget, nullptr);
      ASSERT_EQ(next.outcome, solver::Outcome::Solved);
      const HintTotals totalsAfter = TotalsOfHint(after, next);
      EXPECT_EQ(totalsAfter.moves, totals.moves);
      EXPECT_EQ(totalsAfter.jumps, totals.jumps);
    } else {
      EXPECT_EQ(game.play.MoveCount, totals.moves);
      EXPECT_EQ(game.play.JumpCount, totals.jumps);
    }
  }
  EXPECT_GT(solvable, 100);
}

}  // namespace
}  // namespace rirezur2
