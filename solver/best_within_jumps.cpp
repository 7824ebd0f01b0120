// The best completion within the jumps left, for when the best completion without the limit takes
// more (point 4 of the argument at the top of solver.cpp).
//
// The layers by moves keep a board only where fewer moves first reach it, which under a limit on
// jumps may drop the one path that fits; so this search goes by jumps instead, one jump a layer,
// over states (board, square where the last jump landed). A state reached with j jumps and m moves
// is kept unless it was reached before with at most j jumps and at most m moves: what can follow a
// state does not depend on how it was reached, so such a path is never better. A play of at most
// `left` jumps is thus found with its fewest moves, and the first layer that holds a solved board
// with the fewest moves of all gives the fewest jumps. `leastMoves` is the fewest moves without the
// limit, a bound no completion beats: a solved board with that many moves ends the search. Solved
// boards are not expanded, as in play. Small by nature: it is needed only when few jumps are left.

#include "solver/best_within_jumps.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/model.h"
#include "solver/jump_table.h"
#include "solver/packed_board.h"
#include "solver/search_limits.h"

namespace rirezur2::solver::detail {

namespace {

class WithinJumps {
 public:
  WithinJumps(const Stage& stage, const Position& position, const Options& options);
  Result Run(int left, int leastMoves);

 private:
  // A label and its entry in the map of states take about this much.
  static constexpr std::uint64_t kBytesPerLabel = 100;

  // A state as one path reached it.
  struct Label {
    Board board;
    std::int32_t parent = -1;  // the label this one jumped from
    std::uint16_t moves = 0;
    std::int8_t from = kNoCell;    // the jump that reached it
    std::int8_t landed = kNoCell;  // where it landed
  };
  // What is known of a state.
  struct Kept {
    std::uint16_t moves;  // the fewest moves of any label of the state so far
    int layer;            // the layer of its newest label
    std::int32_t label;   // that label
  };
  using State = std::pair<Board, std::int8_t>;  // the board and where the last jump landed
  struct StateHash {
    std::size_t operator()(const State& s) const {
      return static_cast<std::size_t>(HashOf(s.first) ^
                                      (std::uint64_t{CellByteOf(s.second)} * 0x9E37u));
    }
  };
  struct StateEqual {
    bool operator()(const State& a, const State& b) const {
      return a.first == b.first && a.second == b.second;
    }
  };

  // Adds to layer `layer` what one jump takes the label at `i` to; false when the budget or the
  // memory limit would be passed.
  bool Extend(std::size_t i, int layer);
  // Keeps `label`, reached in layer `layer`, unless its state was reached as well before.
  bool Keep(const Label& label, int layer);
  // Takes the best of the solved labels from `first` on, reached in layer `layer`.
  void NoteSolved(std::size_t first, int layer);
  Result Stopped() const;
  Result Answer() const;

  const JumpTable table_;
  const Options& options_;
  const std::uint64_t memoryLimit_;
  std::vector<Label> labels_;
  std::unordered_map<State, Kept, StateHash, StateEqual> kept_;
  std::int32_t best_ = -1;  // the best solved label so far
  int bestJumps_ = 0;
};

WithinJumps::WithinJumps(const Stage& stage, const Position& position, const Options& options)
    : table_(BuildJumpTable(stage)), options_(options), memoryLimit_(MemoryLimitOf(options)) {
  const auto startLanded = static_cast<std::int8_t>(position.lastLanding);
  labels_.push_back({position.board, -1, 0, kNoCell, startLanded});
  kept_[{position.board, startLanded}] = {0, 0, 0};
}

bool WithinJumps::Extend(std::size_t i, int layer) {
  const Label from = labels_[i];
  if (IsSolved(from.board)) return true;
  std::array<JumpTo, 8> jumps;
  for (std::uint64_t rest = from.board.pieces; rest != 0; rest &= rest - 1) {
    const int cell = std::countr_zero(rest);
    const auto moves = static_cast<std::uint16_t>(from.moves + (cell == from.landed ? 0 : 1));
    // More jumps and no fewer moves than the best solved play cannot beat it.
    if (best_ >= 0 && moves >= labels_[best_].moves) continue;
    const int count = JumpsFrom(table_, from.board.pieces, cell, jumps);
    for (int j = 0; j < count; ++j) {
      const Label label{Jumped(from.board, cell, jumps[j].to, jumps[j].over),
                        static_cast<std::int32_t>(i), moves, static_cast<std::int8_t>(cell),
                        static_cast<std::int8_t>(jumps[j].to)};
      if (!Keep(label, layer)) return false;
    }
  }
  return true;
}

bool WithinJumps::Keep(const Label& label, int layer) {
  const auto [it, added] = kept_.try_emplace(
      {label.board, label.landed}, Kept{label.moves, layer, static_cast<std::int32_t>(0)});
  if (added || it->second.layer != layer) {
    if (!added && it->second.moves <= label.moves) return true;
    if (labels_.size() >= options_.positionBudget || labels_.size() * kBytesPerLabel > memoryLimit_)
      return false;
    it->second = {label.moves, layer, static_cast<std::int32_t>(labels_.size())};
    labels_.push_back(label);
  } else if (label.moves < it->second.moves) {  // a better path to a label of this layer
    it->second.moves = label.moves;
    labels_[it->second.label] = label;
  }
  return true;
}

void WithinJumps::NoteSolved(std::size_t first, int layer) {
  for (std::size_t i = first; i < labels_.size(); ++i) {
    if (IsSolved(labels_[i].board) && (best_ < 0 || labels_[i].moves < labels_[best_].moves)) {
      best_ = static_cast<std::int32_t>(i);
      bestJumps_ = layer;
    }
  }
}

Result WithinJumps::Stopped() const {
  Result result;
  result.outcome = Outcome::BudgetExhausted;
  result.memoryLimitReached = labels_.size() < options_.positionBudget;
  result.positions = labels_.size();
  return result;
}

Result WithinJumps::Answer() const {
  Result result;
  result.positions = labels_.size();
  if (best_ < 0) {
    result.outcome = Outcome::BeyondJumpLimit;
    return result;
  }
  result.outcome = Outcome::Solved;
  result.moves = labels_[best_].moves;
  result.jumps = bestJumps_;
  for (std::int32_t l = best_; labels_[l].parent >= 0; l = labels_[l].parent)
    result.solution.push_back({labels_[l].from, labels_[l].landed});
  std::reverse(result.solution.begin(), result.solution.end());
  return result;
}

Result WithinJumps::Run(int left, int leastMoves) {
  std::size_t begin = 0;
  for (int layer = 1; layer <= left; ++layer) {
    const std::size_t end = labels_.size();
    for (std::size_t i = begin; i < end; ++i) {
      if ((i & 255) == 0) StopIfCancelled(options_);
      if (!Extend(i, layer)) return Stopped();
    }
    NoteSolved(end, layer);
    begin = end;
    if (begin == labels_.size() || (best_ >= 0 && labels_[best_].moves <= leastMoves)) break;
  }
  return Answer();
}

}  // namespace

Result BestWithinJumps(const Stage& stage, const Position& position, int left, int leastMoves,
                       const Options& options) {
  return WithinJumps(stage, position, options).Run(left, leastMoves);
}

}  // namespace rirezur2::solver::detail
