#pragma once

// The exact solver's search behind the hint and the editor's check: a position as the solver takes
// it (a question), the memory and threads the search may take, the search run in the host's wait,
// and the first move of its answer in the game's notation. Plain C++.

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "model/notation.h"
#include "solver/solver.h"

namespace rirezur2 {

// The position in play (or the editor's stage at its start) as the solver takes it, with what
// the message needs besides.
struct SearchQuestion {
  solver::Stage stage;
  // The working board with a selected piece taken as not selected, the square where the last
  // jump landed, and the jumps made.
  solver::Position position;
  // The moves made so far, counted as the records count them: a jump that starts where the one
  // before it landed goes on with that move.
  int movesMade = 0;
  // The squares' names as the board shows them, for the move notation.
  SquareNames squareNames;
};

// The memory that work away from the window's thread (the hint, the editor's check, the new stage)
// may take: `most`, or less where the machine has less to spare (the solver's safe share of what
// is available) or the process's own limits leave less (half of what is left below its
// address-space limit and below its control group's memory.max, so that the window keeps the
// rest to go on drawing and to show the answer).
std::uint64_t BackgroundMemoryLimit(std::uint64_t most);
// The threads of such work, which starts `others` threads of its own beside them: the cores this
// program may use, four at most, and no more than the process may still start (a limit on the
// player's processes, a control group's pids.max) less `others` and one spare for the rest of the
// player's programs. At least 1: where even that cannot start, the work fails with a message.
int BackgroundThreads(int others);
// What the address-space limit (RLIMIT_AS) leaves the process, in bytes; the largest value where
// there is none.
std::uint64_t AddressSpaceLeft();
// How many more threads the process may start now (solver::StartableThreads); the largest value
// where nothing bounds it.
std::uint64_t ThreadsLeftToStart();

// The memory a search may take: BackgroundMemoryLimit of 512 MiB. Within it the hardest positions
// of the shipped sets' size are decided, the stage whose belly-up piece is cornered proven
// unsolvable among them.
std::uint64_t SearchMemoryLimit();
// The threads of a search, the waiting thread that runs it among them (BackgroundThreads).
int SearchThreads();
// No limit on the positions a search may store but its memory.
inline constexpr std::uint64_t kSearchPositionBudget = std::numeric_limits<std::uint64_t>::max();

// The search itself, within SearchMemoryLimit() and `positionBudget`; `cancel` may be null. What
// the solver throws (std::bad_alloc, std::system_error when its threads cannot start, ...) it
// lets through.
solver::Result SolveQuestion(const SearchQuestion& question, std::uint64_t positionBudget,
                             const std::atomic<bool>* cancel);

// The search behind a hint or a check: SolveQuestion, unless a test puts another in its place
// (one that throws, say).
using QuestionSolver = std::function<solver::Result(
    const SearchQuestion& question, std::uint64_t positionBudget, const std::atomic<bool>* cancel)>;

// `solve` run away from the window's thread through the host's wait (RunInWait), which holds
// back the player's input and offers キャンセル when it takes long. Empty when the player
// cancelled. A search that failed (memory it could not get, a thread that would not start) comes
// back undecided, as if its memory limit had stopped it.
// `what` names the wait: the hint, or the editor's check.
std::optional<solver::Result> SolveInWait(Host& host, WaitFor what, const SearchQuestion& question,
                                          std::uint64_t positionBudget,
                                          const QuestionSolver& solve = SolveQuestion);

// The first move of a solution in the game's notation: "A-CE", or "続けて C-E" when it goes on
// with the move under way. Empty for an empty solution.
std::string FirstMoveText(const SearchQuestion& question, const std::vector<Jump>& solution);

}  // namespace rirezur2
