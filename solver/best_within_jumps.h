#pragma once

// The search within the jumps left (best_within_jumps.cpp).

#include "solver/solver.h"

namespace rirezur2::solver::detail {

// The best completion of a valid position within `left` jumps, for when the best completion
// without the limit, of `leastMoves` moves, takes more; BeyondJumpLimit when none fits, or
// BudgetExhausted where a limit stops it. Throws CancelledSearch when cancelled.
Result BestWithinJumps(const Stage& stage, const Position& position, int left, int leastMoves,
                       const Options& options);

}  // namespace rirezur2::solver::detail
