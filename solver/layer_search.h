#pragma once

// The search in layers by moves (layer_search.cpp).

#include <cstdint>

#include "solver/packed_board.h"
#include "solver/solver.h"

namespace rirezur2::solver::detail {

// How the search runs: which form keeps the boards (the one-word form where the stage allows it,
// held to these limits, else, or with `twoWordsOnly`, the two-word form), and whether it leaves
// out the boards that its lower bounds say cannot be on a best play (never while it stores the
// last layer, see Options::storeLastLayer).
struct SearchChoice {
  bool twoWordsOnly = false;
  unsigned oneWordMaxLayer = OneWordLayout::kMaxLayer;
  unsigned oneWordMaxJumps = OneWordLayout::kMaxJumps;
  bool prune = true;
  // Whether a search that prunes tries the proof by the faces (face_invariants.h) beside its runs,
  // and from how many boards stored by the runs on.
  bool proveByFaces = true;
  std::uint64_t proofFromBoards = 4096;
};

// No limit on the jumps of a completion.
inline constexpr int kNoJumpLimit = -1;

// The best completion of a valid position as the layers count it, fewest moves and then fewest
// jumps; or Unsolvable, AlreadySolved, or BudgetExhausted where a limit stops it. Without a jump
// limit it is the best completion of all. With one, `jumpLimit` jumps at most, it is the best
// completion that fits, and BeyondJumpLimit when none does (the position is then known to have a
// completion). Throws CancelledSearch when cancelled.
Result SearchLayers(const Stage& stage, const Position& position, const Options& options,
                    const SearchChoice& choice, int jumpLimit = kNoJumpLimit);

// SolvePosition with the search run as `choice` says (solver.cpp): for the tests that turn its
// parts off.
Result SolvePositionAs(const Stage& stage, const Position& position, const Options& options,
                       const SearchChoice& choice);

}  // namespace rirezur2::solver::detail
