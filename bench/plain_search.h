#pragma once

// A plain layered search by moves, the yardstick of the benchmark's proofs that a stage cannot be
// solved: layer d holds the boards that d moves first reach, each with its fewest jumps, kept in
// one table of 8-byte slots (the packed board, its layer and its jumps). Each layer takes two
// passes: the chains of its boards are searched for a solved board first, so that the last layer
// is never stored, and only then are they searched again to store the next layer. One thread, no
// lower bounds, nothing left out: a stage that cannot be solved has every board it reaches stored.

#include <cstdint>

#include "solver/solver.h"

namespace rirezur2::bench {

struct PlainOutcome {
  bool solved = false;
  int moves = 0;
  int jumps = 0;                // the fewest within `moves`, up to 255
  std::uint64_t boards = 0;     // stored
  std::uint64_t peakBytes = 0;  // the table's and the layers' lists, at most
};

// For a stage whose squares and pieces fit one word (OneWordLayout::Fits).
PlainOutcome PlainLayeredSearch(const solver::Stage& stage);

}  // namespace rirezur2::bench
