#pragma once

// The hint: the next move of a best play from the position in play, found by the exact solver,
// and the message that tells it. Plain C++; only the waiting for the search is the host's.

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/game.h"
#include "model/notation.h"
#include "solver/solver.h"

namespace rirezur2 {

// The position in play as the solver takes it, with what the message needs besides.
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

// The memory a hint's search may take: 512 MiB, or less where the machine has less to spare
// (the solver's safe share of what is available). Within it the hardest positions of the shipped
// sets' size are decided, the stage whose belly-up piece is cornered proven unsolvable among them.
std::uint64_t HintMemoryLimit();
// The threads of a hint's search: the cores this program may use, four at most.
int HintThreads();
// No limit on the positions a hint may search but its memory.
inline constexpr std::uint64_t kHintPositionBudget = std::numeric_limits<std::uint64_t>::max();

HintQuestion AskHint(const Game& game);

// The search itself, within HintMemoryLimit() and `positionBudget`; `cancel` may be null.
solver::Result SolveHint(const HintQuestion& question, std::uint64_t positionBudget,
                         const std::atomic<bool>* cancel);

// The message box's text for a result (its title is the program's); empty for a cancelled search.
std::string HintText(const HintQuestion& question, const solver::Result& result);

// The first move of a solution in the game's notation: "A-CE", or "続けて C-E" when it goes on
// with the move under way. Empty for an empty solution.
std::string HintedMoveText(const HintQuestion& question, const std::vector<solver::Jump>& solution);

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
