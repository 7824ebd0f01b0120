#pragma once

// The hint: the next move of a best play from the position in play, found by the exact solver
// (commands/position_search.h), and the message that tells it. Plain C++; only the waiting for
// the search is the host's.

#include <optional>
#include <string>
#include <vector>

#include "commands/position_search.h"
#include "core/game.h"
#include "model/notation.h"
#include "solver/solver.h"

namespace rirezur2 {

// The position in play as the search takes it.
SearchQuestion AskHint(const Game& game);

// The message box's text for a result (its title is the program's); empty for a cancelled search.
std::string HintText(const SearchQuestion& question, const solver::Result& result);

// The squares of a solution's first move: the piece, then each landing square in order (a square
// may come twice). Empty for an empty solution.
std::vector<int> HintedMoveSquares(const std::vector<Jump>& solution);

// Where the hint's message box goes: right of the board, over the records, so that the board and
// the squares the hint names stay in sight.
inline constexpr Place kHintBoxArea{9960, 0, 15240 - 9960, 10680};

// The totals of the whole play if the player follows the hints: the moves and jumps made so far
// and the best completion, counted as the records count them.
struct HintTotals {
  int moves = 0;
  int jumps = 0;
};
HintTotals TotalsOfHint(const SearchQuestion& question, const solver::Result& result);

// The best play that the last hint found, kept so that the next hint can be answered from it at
// once while the player follows it. A best completion stays a best completion jump after jump:
// if the rest of it from a position on the way could be beaten within the jumps left there, the
// jumps before together with the better rest would beat the whole, which fits the same limit (a
// move under way counts no new move either way). So the rest of the line is the answer there.
class HintLine {
 public:
  // Keeps the play of a solved answer, from the position asked about; forgets it for any other.
  void Keep(const SearchQuestion& question, const solver::Result& result);
  // The answer at a position that the kept play passes through before its last jump, on the same
  // stage: the rest of the play, with its moves and jumps. None elsewhere.
  std::optional<solver::Result> AnswerOnLine(const SearchQuestion& question) const;

 private:
  solver::Stage stage_;
  // The positions before each jump of the play, in order, and its jumps.
  std::vector<solver::Position> positions_;
  std::vector<Jump> solution_;
};

}  // namespace rirezur2
