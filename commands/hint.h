#pragma once

// The hint: the next move of a best play from the position in play, found by the exact solver,
// and the message that tells it. Plain C++; only the waiting for the search is the host's.

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/game.h"
#include "model/notation.h"
#include "solver/solver.h"

namespace rirezur2 {

// The position in play (or the editor's stage at its start) as the solver takes it, with what
// the message needs besides.
struct HintQuestion {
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
// What the address-space limit (RLIMIT_AS) leaves the process, in bytes; the largest value where
// there is none.
std::uint64_t AddressSpaceLeft();
// How many more threads the process may start now (solver::StartableThreads); the largest value
// where nothing bounds it.
std::uint64_t ThreadsLeftToStart();
// The threads of such work, which starts `others` threads of its own beside them: the cores this
// program may use, four at most, and no more than the process may still start (a limit on the
// player's processes, a control group's pids.max) less `others` and one spare for the rest of the
// player's programs. At least 1: where even that cannot start, the work fails with a message.
int BackgroundThreads(int others);

// The memory a hint's search may take: BackgroundMemoryLimit of 512 MiB. Within it the hardest
// positions of the shipped sets' size are decided, the stage whose belly-up piece is cornered
// proven unsolvable among them.
std::uint64_t HintMemoryLimit();
// The threads of a hint's search, the waiting thread that runs it among them.
int HintThreads();
// No limit on the positions a hint may search but its memory.
inline constexpr std::uint64_t kHintPositionBudget = std::numeric_limits<std::uint64_t>::max();

HintQuestion AskHint(const Game& game);

// The search itself, within HintMemoryLimit() and `positionBudget`; `cancel` may be null. What
// the solver throws (std::bad_alloc, std::system_error when its threads cannot start, ...) it
// lets through.
solver::Result SolveHint(const HintQuestion& question, std::uint64_t positionBudget,
                         const std::atomic<bool>* cancel);

// The search behind a hint or a check: SolveHint, unless a test puts another in its place (one
// that throws, say).
using HintSolver = std::function<solver::Result(
    const HintQuestion& question, std::uint64_t positionBudget, const std::atomic<bool>* cancel)>;

// `solve` run away from the window's thread through the host's wait, which holds back the
// player's input and offers キャンセル when it takes long. Empty when the player cancelled. A
// search that failed (memory it could not get, a thread that would not start) comes back
// undecided, as if its memory limit had stopped it.
// `what` names the wait: the hint, or the editor's check.
std::optional<solver::Result> SolveInWait(Host& host, WaitFor what, const HintQuestion& question,
                                          std::uint64_t positionBudget,
                                          const HintSolver& solve = SolveHint);

// The message box's text for a result (its title is the program's); empty for a cancelled search.
std::string HintText(const HintQuestion& question, const solver::Result& result);

// The first move of a solution in the game's notation: "A-CE", or "続けて C-E" when it goes on
// with the move under way. Empty for an empty solution.
std::string HintedMoveText(const HintQuestion& question, const std::vector<solver::Jump>& solution);

// The squares of a solution's first move: the piece, then each landing square in order (a square
// may come twice). Empty for an empty solution.
std::vector<int> HintedMoveSquares(const std::vector<solver::Jump>& solution);

// Where the hint's message box goes: right of the board, over the records, so that the board and
// the squares the hint names stay in sight.
inline constexpr Place kHintBoxArea{9960, 0, 15240 - 9960, 10680};

// The totals of the whole play if the player follows the hints: the moves and jumps made so far
// and the best completion, counted as the records count them.
struct HintTotals {
  int moves = 0;
  int jumps = 0;
};
HintTotals TotalsOfHint(const HintQuestion& question, const solver::Result& result);

// The best play that the last hint found, kept so that the next hint can be answered from it at
// once while the player follows it. A best completion stays a best completion jump after jump:
// if the rest of it from a position on the way could be beaten within the jumps left there, the
// jumps before together with the better rest would beat the whole, which fits the same limit (a
// move under way counts no new move either way). So the rest of the line is the answer there.
class HintLine {
 public:
  // Keeps the play of a solved answer, from the position asked about; forgets it for any other.
  void Keep(const HintQuestion& question, const solver::Result& result);
  // The answer at a position that the kept play passes through before its last jump, on the same
  // stage: the rest of the play, with its moves and jumps. None elsewhere.
  std::optional<solver::Result> AnswerOnLine(const HintQuestion& question) const;

 private:
  solver::Stage stage_;
  // The positions before each jump of the play, in order, and its jumps.
  std::vector<solver::Position> positions_;
  std::vector<solver::Jump> solution_;
};

}  // namespace rirezur2
