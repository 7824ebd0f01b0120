#pragma once

// The exact solver. For a stage and a mode, or a position in play, it finds the best result as
// the game ranks results (fewer moves first, then fewer jumps), proves that the stage cannot be
// solved, or stops at its memory limit or budget of boards and says how far it got. Plain C++;
// the jump rules are the game's own (model/jump_rules.h). solver.cpp holds the entry points, the
// argument that the answer is exact, and a map of the files that hold the search's parts.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "model/notation.h"

namespace rirezur2::solver {

// A board between jumps as two masks over the cell indices 0..35: the squares holding a piece, and
// among them the ones lying belly-up. Squares and holes never change in play, so they belong to
// the stage, not to the board.
struct Board {
  std::uint64_t pieces = 0;
  std::uint64_t bellyUp = 0;
  friend bool operator==(const Board&, const Board&) = default;
};

// A stage as the solver sees it: the mode, which cells are squares, and the starting board.
struct Stage {
  std::int32_t mode = 1;      // kNormalMode or kVariantMode
  std::uint64_t squares = 0;  // bit k: cell k is a square (code 1..3)
  Board start;
};

// The cell codes 0..3 of a stage in cell-index order (k = (y - 1) * 6 + (x - 1)), as the stage set
// files hold them; solver/stage_codes.h turns them into a Stage. A solution is a sequence of the
// game's jumps (rirezur2::Jump, model/notation.h), by cell index.
using StageCodes = std::array<std::int32_t, 36>;

enum class Outcome {
  Solved,           // `moves`, `jumps` and `solution` hold an optimal solution
  AlreadySolved,    // the start board has no belly-up piece: there is nothing to play
  Unsolvable,       // no play from the start solves it, of any number of jumps (proven)
  BudgetExhausted,  // the position budget ran out before the answer was known
  BeyondJumpLimit,  // completions exist, but none of them fits in the jumps left (see below)
  Cancelled,        // Options::cancel was set before the answer was known
};

struct Result {
  Outcome outcome = Outcome::BudgetExhausted;
  // Solved: the optimum within the jumps left. BeyondJumpLimit: the best completion without the
  // limit (its fewest moves, then fewest jumps), which takes more jumps than are left.
  int moves = 0;
  int jumps = 0;
  std::vector<Jump> solution;  // the optimal jumps, in order (Solved only)
  // Distinct boards between moves stored (see storeLastLayer), added up over the runs of the
  // search (each run with a bound on the moves stores its own) and over the search within the
  // jumps left where it ran (which may keep a board in more than one layer); when a limit stopped
  // the search, those of the layers it stored whole. The budget below counts the same.
  std::uint64_t positions = 0;
  int depth = 0;  // the number of move layers searched
  // How far the search got: no completion has this many moves or fewer (what a search stopped by
  // its budget or its memory limit proved).
  int movesRuledOut = 0;
  std::uint64_t peakBytes = 0;  // the most memory the search's tables took
  // BudgetExhausted: the memory limit stopped the search (else the budget of boards did).
  bool memoryLimitReached = false;
};

// What a long search tells its caller as it goes.
struct SearchProgress {
  int layer = 0;             // the move layer being searched
  std::uint64_t boards = 0;  // distinct boards stored so far
  std::uint64_t bytes = 0;   // the memory of the search's tables
  double seconds = 0;        // since the search started
};

struct Options {
  // The search stops with BudgetExhausted once it has stored more boards than this, counted as
  // `positions` counts them (the search within the jumps left, where it runs, has a budget of
  // its own as large).
  std::uint64_t positionBudget = std::numeric_limits<std::uint64_t>::max();
  // The memory the search's tables may take, in bytes; 0 for DefaultMemoryLimit(). The search
  // stops with BudgetExhausted rather than pass it.
  std::uint64_t memoryLimit = 0;
  // Threads that share one search; the result, the solution, the boards stored and where a limit
  // stops the search do not depend on their number.
  int threads = 1;
  // Called after each layer, and every second or so during a long one, on the search's thread.
  std::function<void(const SearchProgress&)> progress;
  // Store the last layer too, and every board on the way, so that `positions` counts every
  // distinct board up to the answer, as the stage generator's measure of effort does. Without it
  // the search looks only for solved boards in the last layer and keeps none of it, and leaves
  // out the boards that its lower bounds show to be on no best completion, which takes far less
  // memory and time. The answer's moves and jumps are the same either way.
  bool storeLastLayer = false;
  // When set, the search stops with Cancelled soon after *cancel becomes true (within a fifth of a
  // second), from whatever thread sets it.
  const std::atomic<bool>* cancel = nullptr;
};

// A safe share of the memory the machine has available now: half of it, at least 256 MiB.
std::uint64_t DefaultMemoryLimit();

// The cores this process may run on (its CPU affinity), at least 1.
int UsableCores();

Result Solve(const Stage& stage, const Options& options = {});

// A position in play: the board between jumps, the square where the last jump landed, and the
// jumps made so far. The piece on `lastLanding` may go on with the move under way, so its jumps
// start no new move; the jumps made count against the limit of 99 jumps a play.
struct Position {
  Board board;
  int lastLanding = -1;  // a cell index 0..35, or -1 when no jump has been made
  int jumpsMade = 0;     // 0..99
};

// The best completion of a position, ranked as the game ranks results: fewest moves, then fewest
// jumps, where going on with the move under way is no new move. Only completions that fit in the
// jumps left (99 - jumpsMade, the last of them allowed to solve) are played, so the answer is the
// best of those, which may have more moves than the best completion without the limit. `moves`
// and `jumps` count what is still to play, `solution` holds its jumps in order (its first move is
// the leading jumps that one piece makes in a chain; it continues the move under way, and so
// counts no move, when it starts on `lastLanding`).
// Unsolvable: no completion exists, however many jumps it may take.
// BeyondJumpLimit: completions exist, and every one of them takes more jumps than are left: the
// position cannot be solved in this play. It is never said while one fits.
// AlreadySolved: the board has no belly-up piece.
// Throws std::invalid_argument for a board with pieces off the stage's squares or belly-up marks
// without piece, jumpsMade outside 0..99, or lastLanding neither -1 nor a square with a piece.
// Solve(stage) is SolvePosition(stage, {stage.start, -1, 0}).
Result SolvePosition(const Stage& stage, const Position& position, const Options& options = {});

// Solves many stages of one mode on `threads` threads (each stage on one, options.threads
// ignored); the results come back
// in the order of the stages. `done`, if given, is told the number finished after each stage, from
// the thread that finished it, one call at a time.
std::vector<Result> SolveStages(const std::vector<StageCodes>& stages, std::int32_t mode,
                                const Options& options, int threads,
                                const std::function<void(std::size_t)>& done = {});

// Applies one legal jump to a board: the piece moves, the pieces it jumps over turn. Throws
// std::invalid_argument for a jump the rules do not allow.
Board ApplyJump(const Stage& stage, const Board& board, const Jump& jump);

namespace detail {

// SolvePosition with every board kept in the two-word form, which any stage fits (the search
// otherwise keeps a board in one word where the stage allows it): for the tests that compare them.
Result SolvePositionInTwoWords(const Stage& stage, const Position& position,
                               const Options& options = {});

// SolvePosition with the one-word form held to at most `maxLayer` layers and `maxJumps` kept
// jumps (its own limits are 127 and 255): for the tests of the search past them.
Result SolvePositionWithOneWordLimits(const Stage& stage, const Position& position,
                                      const Options& options, unsigned maxLayer, unsigned maxJumps);

// SolvePosition without the lower bounds that leave out boards (as a search that stores the last
// layer runs): for the tests that compare the two.
Result SolvePositionUnpruned(const Stage& stage, const Position& position,
                             const Options& options = {});

}  // namespace detail

}  // namespace rirezur2::solver
