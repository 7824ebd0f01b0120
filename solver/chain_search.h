#pragma once

// The chain search: every board that a chain of one piece reaches, breadth first, and the chains
// backwards into a board, for the layered search (layer_search.cpp).
//
// Inside a chain the moving piece's square follows from the board: it is the one piece not where
// it stood at the chain's start, or its own square when it came back. So the chain's breadth first
// search keeps boards alone, and a board is reached by its shortest chain first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/jump_table.h"
#include "solver/packed_board.h"
#include "solver/solver.h"

namespace rirezur2::solver::detail {

// Only layer_search.cpp includes this header, and its types are that file's own, as if written
// in it: with the linkage of one file, the compiler inlines the growth of the chain queue into the
// search's loops, which saves about a twentieth of the search's instructions.
namespace {

// A set of boards for the chain search, emptied in constant time by moving to a new epoch. Most
// chains are short, so each search starts on a small part of the table and widens it only as its
// chain grows: a long chain once must not spread every later short one over a large table.
class ChainSet {
 public:
  ChainSet() : entries_(kStartSize) {}
  void Clear() {
    NextEpoch();
    mask_ = kStartSize - 1;
    count_ = 0;
  }
  // True when the board was not yet in the set; `hash` is HashOf(b).
  bool Insert(const Board& b, std::uint64_t hash) {
    if (2 * (count_ + 1) > mask_ + 1) Widen();
    const std::size_t mask = mask_;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Entry& e = entries_[i];
      if (e.epoch != epoch_) {
        e.board = b;
        e.epoch = epoch_;
        ++count_;
        return true;
      }
      if (e.board == b) return false;
    }
  }

 private:
  static constexpr std::size_t kStartSize = 1024;
  struct Entry {
    Board board;
    std::uint32_t epoch = 0;
  };
  void NextEpoch() {
    if (++epoch_ == 0) {  // the epoch wrapped: forget the old marks for real
      for (Entry& e : entries_) e.epoch = 0;
      epoch_ = 1;
    }
  }
  void Widen() {
    std::vector<Board> kept;
    kept.reserve(count_);
    for (std::size_t i = 0; i <= mask_; ++i) {
      if (entries_[i].epoch == epoch_) kept.push_back(entries_[i].board);
    }
    const std::size_t size = 2 * (mask_ + 1);
    if (entries_.size() < size) entries_.resize(size);
    NextEpoch();
    mask_ = size - 1;
    count_ = 0;
    for (const Board& b : kept) Insert(b, HashOf(b));
  }
  std::vector<Entry> entries_;
  std::size_t mask_ = kStartSize - 1;
  std::uint32_t epoch_ = 1;
  std::size_t count_ = 0;
};

// The chain searches of one thread, with the queue and the set of chain boards they reuse.
class ChainSearcher {
 public:
  explicit ChainSearcher(const JumpTable& table) : table_(table) {}

  // A board inside a chain.
  struct State {
    Board board;
    std::uint64_t hash = 0;      // HashOf(board), where the chain search needed it
    std::int32_t previous = -1;  // the state this one was reached from
    std::uint16_t length = 0;    // jumps of the chain so far
    std::uint8_t cell = 0;       // the moving piece's square
    bool solved = false;
  };

  // Runs the chain search of the piece on `startCell`; `onState(state)` sees every board that a
  // chain reaches (each once, shortest chain first) and returns false to stop the search. With
  // `accept`, a board for which accept(board, chain length) is false is neither seen nor gone on
  // from: the caller's bound says that nothing reached through it can be of use.
  template <class OnState, class Accept>
  void Chains(const Board& board, int startCell, OnState&& onState, Accept&& accept);
  template <class OnState>
  void Chains(const Board& board, int startCell, OnState&& onState) {
    Chains(board, startCell, onState, [](const Board&, unsigned) { return true; });
  }
  // The chains backwards: every unsolved board from which a chain of one piece, through unsolved
  // boards, reaches `board` with that piece landing on `endCell`; `onState` sees each once,
  // shortest chain first, and returns false to stop.
  template <class OnState>
  void ChainsInto(const Board& board, int endCell, OnState&& onState);
  // The states so far; the one just seen is the last.
  const std::vector<State>& states() const { return queue_; }
  std::int32_t last() const { return static_cast<std::int32_t>(queue_.size()) - 1; }
  // The jumps of the chain to the state at `q` of Chains, in order.
  std::vector<Jump> ChainTo(std::int32_t q) const {
    std::vector<Jump> chain;
    for (; queue_[q].previous >= 0; q = queue_[q].previous)
      chain.push_back({queue_[queue_[q].previous].cell, queue_[q].cell});
    return {chain.rbegin(), chain.rend()};
  }
  // The jumps of the chain from the state at `q` of ChainsInto, in order.
  std::vector<Jump> ChainFrom(std::int32_t q) const {
    std::vector<Jump> chain;
    for (; queue_[q].previous >= 0; q = queue_[q].previous)
      chain.push_back({queue_[q].cell, queue_[queue_[q].previous].cell});
    return chain;
  }

 private:
  const JumpTable& table_;
  std::vector<State> queue_;
  ChainSet chainSet_;
};

template <class OnState, class Accept>
void ChainSearcher::Chains(const Board& board, int startCell, OnState&& onState, Accept&& accept) {
  queue_.clear();
  queue_.push_back({board, 0, -1, 0, static_cast<std::uint8_t>(startCell), false});
  // The first jumps land on different squares, so they give different boards, none of them the
  // start board: the set of boards is needed only from the second jump on, and most chains have
  // none, so it is set up when one does.
  bool started = false;
  std::array<JumpTo, 8> jumps;
  for (std::size_t head = 0; head < queue_.size(); ++head) {
    // Read field by field, not as one copy: the state may have been written just now, field by
    // field, and a wide read of narrow writes still in flight waits for them.
    const Board from = queue_[head].board;
    const int cell = queue_[head].cell;
    const std::uint16_t length = queue_[head].length;
    if (queue_[head].solved) continue;
    const int count = JumpsFrom(table_, from.pieces, cell, jumps);
    for (int j = 0; j < count; ++j) {
      const int to = jumps[j].to;
      const Board next = Jumped(from, cell, to, jumps[j].over);
      std::uint64_t hash = 0;  // only for the set of chain boards
      if (head > 0) {
        if (!started) {
          chainSet_.Clear();
          chainSet_.Insert(board, HashOf(board));
          for (std::size_t q = 1; q < queue_.size(); ++q)
            chainSet_.Insert(queue_[q].board, HashOf(queue_[q].board));
          started = true;
        }
        hash = HashOf(next);
        if (!chainSet_.Insert(next, hash)) continue;
      }
      const auto nextLength = static_cast<std::uint16_t>(length < 0xFFFF ? length + 1 : 0xFFFF);
      // Left out, it is not in the queue; reached again, by a chain no shorter, it is again.
      if (!accept(next, nextLength)) continue;
      queue_.push_back(State{next, hash, static_cast<std::int32_t>(head), nextLength,
                             static_cast<std::uint8_t>(to), IsSolved(next)});
      if (!onState(queue_.back())) return;
    }
  }
}

template <class OnState>
void ChainSearcher::ChainsInto(const Board& board, int endCell, OnState&& onState) {
  queue_.clear();
  queue_.push_back({board, HashOf(board), -1, 0, static_cast<std::uint8_t>(endCell), false});
  chainSet_.Clear();
  chainSet_.Insert(board, queue_[0].hash);
  std::array<JumpTo, 8> forward;
  for (std::size_t head = 0; head < queue_.size(); ++head) {
    const Board to = queue_[head].board;
    const int cell = queue_[head].cell;
    const std::uint16_t length = queue_[head].length;
    // A jump into `cell` came along a line through it, from the far end of a run of pieces.
    for (int r = 0; r < table_.rayCount[cell]; ++r) {
      const Ray& ray = table_.rays[cell][r];
      for (int s = 2; s <= 5; ++s) {
        const int from = ray.cells[s];
        if (from == kNoCellByte || (to.pieces & ray.over[s]) != ray.over[s]) break;
        if (((to.pieces >> from) & 1) != 0) continue;  // the run goes on through `from`
        // The board before: the piece back on `from`, with its face; the run turned back.
        const std::uint64_t cellBit = std::uint64_t{1} << cell;
        const std::uint64_t fromBit = std::uint64_t{1} << from;
        Board before;
        before.pieces = to.pieces ^ cellBit ^ fromBit;
        before.bellyUp =
            ((to.bellyUp & ~cellBit) | (((to.bellyUp >> cell) & 1) << from)) ^ ray.over[s];
        if (IsSolved(before)) continue;  // a play ends there
        // Only a jump that the rules make.
        const int count = JumpsFrom(table_, before.pieces, from, forward);
        bool made = false;
        for (int j = 0; j < count && !made; ++j)
          made = forward[j].to == cell && forward[j].over == ray.over[s];
        if (!made) continue;
        const std::uint64_t hash = HashOf(before);
        if (!chainSet_.Insert(before, hash)) continue;
        queue_.push_back(State{before, hash, static_cast<std::int32_t>(head),
                               static_cast<std::uint16_t>(length + 1),
                               static_cast<std::uint8_t>(from), false});
        if (!onState(queue_.back())) return;
      }
    }
  }
}

}  // namespace
}  // namespace rirezur2::solver::detail
