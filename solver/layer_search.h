#pragma once

// The search in layers by moves (layer_search.cpp).

#include "solver/packed_board.h"
#include "solver/solver.h"

namespace rirezur2::solver::detail {

// Which form keeps the boards: the one-word form where the stage allows it, held to these limits,
// else, or with `twoWordsOnly`, the two-word form.
struct LayoutChoice {
  bool twoWordsOnly = false;
  unsigned oneWordMaxLayer = OneWordLayout::kMaxLayer;
  unsigned oneWordMaxJumps = OneWordLayout::kMaxJumps;
};

// The best completion of a valid position as the layers count it, fewest moves and then fewest
// jumps, without the jump limit; or Unsolvable, AlreadySolved, or BudgetExhausted where a limit
// stops it. Throws CancelledSearch when cancelled.
Result SearchLayers(const Stage& stage, const Position& position, const Options& options,
                    const LayoutChoice& choice);

}  // namespace rirezur2::solver::detail
