#include "bench/plain_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <vector>

#include "solver/jump_table.h"
#include "solver/packed_board.h"
#include "solver/system.h"

namespace rirezur2::bench {

namespace {

using solver::Board;
using solver::detail::JumpTable;
using solver::detail::JumpTo;

std::uint64_t HashOfKey(std::uint64_t key) {
  return solver::detail::MixBits(key * 0x9E3779B97F4A7C15ull);
}

// Sorts packed boards by the top bits of their hashes (a counting sort): the order of their home
// slots in the table, so that looking them up sweeps it instead of waiting for memory at random.
void SortByHome(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch) {
  constexpr int kBits = 16;
  std::vector<std::uint32_t> starts((std::size_t{1} << kBits) + 1);
  const auto bucket = [](std::uint64_t k) {
    return static_cast<std::size_t>(HashOfKey(k & ((std::uint64_t{1} << 43) - 1)) >> (64 - kBits));
  };
  for (const std::uint64_t k : keys) ++starts[bucket(k) + 1];
  for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  scratch.resize(keys.size());
  for (const std::uint64_t k : keys) scratch[starts[bucket(k)]++] = k;
  keys.swap(scratch);
}

// Open addressing with linear probing, the home slot taken from the top bits of the hash, doubled
// at three quarters full: a slot is the packed board (43 bits), its fewest jumps (8 bits), its
// layer (7 bits) and the square where the piece of a chain of those jumps landed (6 bits, 63 for
// none); 0 is an empty slot.
class BoardTable {
 public:
  static constexpr int kJumpsAt = 43;
  static constexpr int kLayerAt = 51;
  static constexpr int kCellAt = 58;
  static constexpr unsigned kMaxLayer = 127;
  static constexpr std::uint64_t kKeyMask = (std::uint64_t{1} << kJumpsAt) - 1;

  BoardTable() { Allocate(16); }
  // Makes room for `more` boards.
  void Reserve(std::uint64_t more, std::uint64_t& peakBytes) {
    while (4 * (count_ + more) > 3 * size_) Grow(peakBytes);
  }
  // Adds the board to layer `layer` with `value` (jumps << 6 | cell) unless it is kept already;
  // a board of the same layer keeps the least value. True when it is new. Reserve must have made
  // room.
  bool Add(std::uint64_t key, unsigned layer, unsigned value) {
    std::uint64_t* slot = Probe(key);
    if (*slot == 0) {
      *slot = key | std::uint64_t{layer} << kLayerAt;
      SetValue(*slot, value);
      ++count_;
      return true;
    }
    if ((*slot >> kLayerAt & kMaxLayer) == layer && value < ValueOf(*slot)) SetValue(*slot, value);
    return false;
  }
  // jumps << 6 | cell
  unsigned Value(std::uint64_t key) { return ValueOf(*Probe(key)); }
  // Fetches the home slot of a board that Add or Value will be asked about soon.
  void Prefetch(std::uint64_t key) const {
    __builtin_prefetch(&slots_[HashOfKey(key) >> (64 - bits_)]);
  }
  std::uint64_t count() const { return count_; }
  std::uint64_t bytes() const { return size_ * sizeof(std::uint64_t); }

 private:
  static unsigned ValueOf(std::uint64_t slot) {
    return static_cast<unsigned>((slot >> kJumpsAt & 255) << 6 | slot >> kCellAt);
  }
  static void SetValue(std::uint64_t& slot, unsigned value) {
    const std::uint64_t fields = std::uint64_t{255} << kJumpsAt | std::uint64_t{63} << kCellAt;
    slot = (slot & ~fields) | std::uint64_t{value >> 6} << kJumpsAt |
           std::uint64_t{value & 63} << kCellAt;
  }
  // Zeroed, in huge pages where the system gives them, as the solver's set is.
  void Allocate(int bits) {
    bits_ = bits;
    size_ = std::size_t{1} << bits;
    block_ = solver::detail::ZeroedBlock(size_ * sizeof(std::uint64_t));
    slots_ = static_cast<std::uint64_t*>(block_.data());
  }
  std::uint64_t* Probe(std::uint64_t key) {
    const std::size_t mask = size_ - 1;
    for (std::size_t s = HashOfKey(key) >> (64 - bits_);; s = (s + 1) & mask) {
      if (slots_[s] == 0 || (slots_[s] & kKeyMask) == key) return &slots_[s];
    }
  }
  void Grow(std::uint64_t& peakBytes) {
    solver::detail::ZeroedBlock old = std::move(block_);
    const std::uint64_t* oldSlots = slots_;
    const std::size_t oldSize = size_;
    Allocate(bits_ + 1);
    peakBytes = std::max(peakBytes, (oldSize + size_) * sizeof(std::uint64_t));
    for (std::size_t i = 0; i < oldSize; ++i) {
      if (oldSlots[i] != 0) *Probe(oldSlots[i] & kKeyMask) = oldSlots[i];
    }
  }
  solver::detail::ZeroedBlock block_;
  std::uint64_t* slots_ = nullptr;
  std::size_t size_ = 0;
  int bits_ = 0;
  std::uint64_t count_ = 0;
};

// A set of boards emptied in constant time by a new epoch, for the boards of one chain search.
class ChainBoards {
 public:
  void Clear() {
    ++epoch_;
    count_ = 0;
  }
  bool Insert(const Board& b) {
    if (2 * (count_ + 1) > slots_.size()) Widen();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = solver::detail::HashOf(b) & mask;; s = (s + 1) & mask) {
      if (slots_[s].epoch != epoch_) {
        slots_[s] = {b, epoch_};
        ++count_;
        return true;
      }
      if (slots_[s].board == b) return false;
    }
  }

 private:
  struct Slot {
    Board board;
    std::uint64_t epoch = 0;
  };
  void Widen() {
    std::vector<Slot> old(std::max<std::size_t>(256, 2 * slots_.size()));
    old.swap(slots_);
    const std::uint64_t epoch = epoch_++;
    count_ = 0;
    for (const Slot& s : old) {
      if (s.epoch == epoch) Insert(s.board);
    }
  }
  std::vector<Slot> slots_;
  std::uint64_t epoch_ = 1;
  std::size_t count_ = 0;
};

// The boards that the chains of one piece reach, breadth first, each once, through unsolved
// boards only.
class Chains {
 public:
  explicit Chains(const JumpTable& table) : table_(table) {}
  template <class OnBoard>
  void From(const Board& start, int cell, OnBoard&& onBoard) {
    queue_.clear();
    seen_.Clear();
    queue_.push_back({start, cell, 0});
    seen_.Insert(start);
    std::array<JumpTo, 8> jumps;
    for (std::size_t head = 0; head < queue_.size(); ++head) {
      const Link here = queue_[head];
      if (solver::detail::IsSolved(here.board)) continue;
      const int count = solver::detail::JumpsFrom(table_, here.board.pieces, here.cell, jumps);
      for (int j = 0; j < count; ++j) {
        const Board next =
            solver::detail::Jumped(here.board, here.cell, jumps[j].to, jumps[j].over);
        if (!seen_.Insert(next)) continue;
        queue_.push_back({next, jumps[j].to, here.length + 1});
        onBoard(next, jumps[j].to, here.length + 1);
      }
    }
  }

 private:
  struct Link {
    Board board;
    int cell;
    unsigned length;
  };
  const JumpTable& table_;
  std::vector<Link> queue_;
  ChainBoards seen_;
};

// Whether a chain of the piece on `cell` might leave no piece belly-up: only a shell-up piece's
// can (a piece keeps its face as it moves), and only if, with the other pieces where they are,
// every belly-up piece can still be jumped over along some line.
bool MaySolve(const JumpTable& table, const Board& b, int cell) {
  if ((b.bellyUp >> cell) & 1) return false;
  const std::uint64_t others = b.pieces & ~(std::uint64_t{1} << cell);
  for (std::uint64_t rest = b.bellyUp; rest != 0; rest &= rest - 1) {
    const int q = std::countr_zero(rest);
    if (!solver::detail::CanBeJumpedOver(table, q, others & ~(std::uint64_t{1} << q))) return false;
  }
  return true;
}

}  // namespace

PlainOutcome PlainLayeredSearch(const solver::Stage& stage) {
  const JumpTable table = solver::detail::BuildJumpTable(stage);
  const solver::detail::OneWordLayout layout(stage);
  PlainOutcome out;
  if (solver::detail::IsSolved(stage.start)) return out;
  BoardTable seen;
  Chains chains(table);
  std::vector<std::uint64_t> layer = {layout.KeyOf(stage.start)};
  std::vector<std::uint64_t> next, reached, scratch;
  seen.Reserve(1, out.peakBytes);
  seen.Add(layer[0], 0, 63);
  // The boards that chains reach wait to go into the table in the order of their home slots.
  constexpr std::size_t kBatch = std::size_t{1} << 22;
  constexpr std::size_t kAhead = 16;
  const auto addReached = [&](unsigned d) {
    seen.Reserve(reached.size(), out.peakBytes);
    SortByHome(reached, scratch);
    for (std::size_t i = 0; i < reached.size(); ++i) {
      if (i + kAhead < reached.size()) seen.Prefetch(reached[i + kAhead] & BoardTable::kKeyMask);
      const std::uint64_t r = reached[i];
      const std::uint64_t key = r & BoardTable::kKeyMask;
      if (seen.Add(key, d, static_cast<unsigned>(r >> BoardTable::kJumpsAt))) next.push_back(key);
    }
    out.peakBytes = std::max(out.peakBytes, seen.bytes() + (layer.capacity() + next.capacity() +
                                                            2 * reached.capacity()) *
                                                               sizeof(std::uint64_t));
    reached.clear();
  };
  for (unsigned d = 0; !layer.empty() && d < BoardTable::kMaxLayer; ++d) {
    // The first pass: a solved board one move on ends the search, with the layer after unstored.
    unsigned best = ~0u;
    for (std::size_t i = 0; i < layer.size(); ++i) {
      if (i + kAhead < layer.size()) seen.Prefetch(layer[i + kAhead]);
      const std::uint64_t key = layer[i];
      const Board b = layout.BoardOf(key);
      const unsigned value = seen.Value(key);
      for (std::uint64_t rest = b.pieces & ~b.bellyUp; rest != 0; rest &= rest - 1) {
        const int cell = std::countr_zero(rest);
        if (cell == static_cast<int>(value & 63) || !MaySolve(table, b, cell)) continue;
        chains.From(b, cell, [&](const Board& to, int, unsigned length) {
          if (solver::detail::IsSolved(to)) best = std::min(best, (value >> 6) + length);
        });
      }
    }
    if (best != ~0u) {
      out.solved = true;
      out.moves = static_cast<int>(d + 1);
      out.jumps = static_cast<int>(best);
      break;
    }
    // The second pass stores the next layer. The piece that moved last is not moved again: its
    // chains go on with the chain that reached the board, so what they reach is in this layer or
    // an earlier one already.
    for (std::size_t i = 0; i < layer.size(); ++i) {
      if (i + kAhead < layer.size()) seen.Prefetch(layer[i + kAhead]);
      const std::uint64_t key = layer[i];
      const Board b = layout.BoardOf(key);
      const unsigned value = seen.Value(key);
      for (std::uint64_t rest = b.pieces; rest != 0; rest &= rest - 1) {
        const int cell = std::countr_zero(rest);
        if (cell == static_cast<int>(value & 63)) continue;
        chains.From(b, cell, [&](const Board& to, int landed, unsigned length) {
          const unsigned jumps = std::min((value >> 6) + length, 255u);
          reached.push_back(layout.KeyOf(to) | std::uint64_t{jumps << 6 | unsigned(landed)}
                                                   << BoardTable::kJumpsAt);
        });
      }
      if (reached.size() >= kBatch) addReached(d + 1);
    }
    addReached(d + 1);
    SortByHome(next, scratch);
    layer.swap(next);
    next.clear();
  }
  out.boards = seen.count();
  return out;
}

}  // namespace rirezur2::bench
