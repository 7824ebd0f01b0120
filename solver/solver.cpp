// The exact solver: a search in layers by moves over compact boards.
//
// Why the answer is exact. Write g(s) for the number of moves of a jump sequence s as the game
// counts them (a jump that starts on the square where the jump before it landed continues the
// move), and call a chain any run of jumps of one piece, each starting where the one before
// landed. Layer d holds every board that d chains reach from the start, and no fewer: a board is
// kept only in the first layer that reaches it. For each board of layer d the search keeps the
// fewest jumps over all d-chain paths to it. A play stops at the first jump after which no piece
// is belly-up, so a solved board is never expanded, neither between chains nor inside one.
//
// 1. The fewest moves. Splitting a play into its moves splits it into g(s) chains, and any d
//    chains are a play of at most d moves (two chains in a row may join into one move). So the
//    first layer holding a solved board is layer M, the fewest moves. Keeping a board only in its
//    first layer loses nothing, because what can follow a board does not depend on how it was
//    reached: a later, longer path to it would only make every continuation longer.
// 2. The fewest jumps within M moves. Take an optimal play with M moves and J jumps, and B_k the
//    board after its k-th move. B_k lies in layer k: if fewer chains reached it, the rest of the
//    play would finish in fewer than M moves. Its first k moves reach B_k from B_(k-1) in layer
//    k - 1 by one chain, and inside a chain the boards are visited breadth first, so the kept jump
//    count of B_k is at most the jumps of the first k moves. By induction the solved board B_M
//    is kept with at most J jumps; the path behind it has M chains, hence exactly M moves (not
//    fewer, M being the least), and at most J jumps, hence exactly J.
// 3. Unsolvable: when a layer adds no new board, every board reachable from the start has been
//    seen (each reachable board is in some layer), and none is solved.
// 4. The jump limit. A play has at most 99 jumps, so a position in play has 99 - jumpsMade left.
//    If the best (M, J) above has J within them it is also the best within the limit. If not, a
//    completion with more moves may still fit, and the layers cannot tell: they keep a board at
//    its fewest moves, not at its fewest jumps. A second search, by jumps (BestWithinJumps, whose
//    own argument is beside it), then finds the best completion within the jumps left, or proves
//    that none fits (BeyondJumpLimit). So BeyondJumpLimit never hides a completion that fits.
// 5. A position in play. The piece on the square where the last jump landed may go on with the
//    move under way: its chains cost no move. Layer 0 is then the board and every board that a
//    chain of that piece reaches, with their fewest jumps (the chain search is breadth first),
//    and layer d what d more chains reach. A completion splits into such a leading chain, maybe
//    empty, and g(s) further chains when the first of these does not start on the landing square
//    (a jump that starts there belongs to the leading chain), so 1 to 3 hold as they stand, with
//    layer 0 in place of the start. The start board is kept with that square as its landing
//    square, so that the rule below leaves the chains of that piece out of layer 1: they are in
//    layer 0 already.
//
// Inside a chain the moving piece's square follows from the board (it is the one piece not where
// it stood at the chain's start, or its own square when it came back), so the chain's breadth
// first search keeps boards alone.
//
// The piece that moved last is not moved again. A board N of layer d >= 1 (or of layer 0 other
// than the start) is kept with the chain that reached it from its parent P in layer d - 1 (or
// the start), and that chain's piece now stands on N's landing square. A chain of that piece
// from N continues the chain from P: the two together are one chain of one piece from P, all of
// whose boards before the last are unsolved (N itself is, or the search would have ended at layer
// d, and the chain search passes through unsolved boards only). So the chain search of P reached
// every board that it reaches, and each of them is in layer d or an earlier one: none can be new
// in layer d + 1, and leaving those chains out changes nothing that the search keeps.

#include "solver/solver.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>

#include "model/jump_rules.h"
#include "model/model.h"

namespace rirezur2::solver {

namespace {

constexpr std::uint8_t kNoBit = 63;  // a bit that no mask of the board ever sets
// Node indexes are 32 bits: no budget reaches past them.
constexpr std::uint64_t kMaxNodes = 0xFFFFFFF0u;

// Every jump a piece can make in one direction from one square, tabulated by the pieces on the
// five squares ahead of it. The table is filled by asking the game's LandingStep for each of the 32
// patterns, so the solver plays exactly the game's rule.
struct Ray {
  std::array<std::uint8_t, 6> cells{};  // cells[s]: the cell at step s, or kNoBit (also cells[0])
  std::array<std::uint8_t, 32> landingStep{};  // 0 or 2..5, by the pieces at steps 1..5 (bit s - 1)
  std::array<std::uint64_t, 6> over{};         // over[s]: the cells at steps 1..s - 1
};

struct JumpTable {
  std::array<std::array<Ray, 8>, kCellCount> rays{};
  std::array<std::uint8_t, kCellCount> rayCount{};
  // The first squares of a cell's rays: a piece none of whose neighbours there holds a piece
  // cannot jump.
  std::array<std::uint64_t, kCellCount> neighbours{};
  // rayAt[k][n - k + 7]: the ray of cell k whose first square is n. The search order takes dy
  // first and dx second, each rising, so it is the order of n - k = 6 dy + dx: the rays of a cell
  // come in the order of their first squares' indexes.
  std::array<std::array<std::uint8_t, 15>, kCellCount> rayAt{};
};

JumpTable BuildJumpTable(const Stage& stage) {
  JumpTable table;
  for (int k = 0; k < kCellCount; ++k) {
    if (((stage.squares >> k) & 1) == 0) continue;
    const int x = ColumnOf(k);
    const int y = RowOf(k);
    for (const Direction& d : kSearchOrder) {
      if (!IsDirectionOfMode(stage.mode, d.dx, d.dy)) continue;
      Ray ray;
      ray.cells[0] = kNoBit;
      for (int s = 1; s <= 5; ++s) {
        const int sx = x + s * d.dx;
        const int sy = y + s * d.dy;
        ray.cells[s] = OnBoard(sx, sy) ? static_cast<std::uint8_t>(CellIndexOf(sx, sy)) : kNoBit;
      }
      // A neighbour that is no square can never be jumped: leave the direction out.
      if (ray.cells[1] == kNoBit || ((stage.squares >> ray.cells[1]) & 1) == 0) continue;
      bool any = false;
      for (unsigned pattern = 0; pattern < 32; ++pattern) {
        const auto codeAt = [&](int cx, int cy) -> std::int32_t {
          if (cx == x && cy == y) return CellShellUp;
          for (int s = 1; s <= 5; ++s) {
            if (cx == x + s * d.dx && cy == y + s * d.dy) {
              const int cell = CellIndexOf(cx, cy);
              if (((stage.squares >> cell) & 1) == 0) return CellNone;
              return ((pattern >> (s - 1)) & 1) != 0 ? CellShellUp : CellEmpty;
            }
          }
          return CellNone;
        };
        const int step = LandingStep(codeAt, x, y, d.dx, d.dy);
        ray.landingStep[pattern] = static_cast<std::uint8_t>(step);
        any = any || step != 0;
      }
      if (!any) continue;
      for (int s = 2; s <= 5; ++s) {
        ray.over[s] = ray.over[s - 1];
        if (ray.cells[s - 1] != kNoBit) ray.over[s] |= std::uint64_t{1} << ray.cells[s - 1];
      }
      table.rayAt[k][ray.cells[1] - k + 7] = table.rayCount[k];
      table.rays[k][table.rayCount[k]++] = ray;
      table.neighbours[k] |= std::uint64_t{1} << ray.cells[1];
    }
  }
  return table;
}

struct JumpTo {
  int to;
  std::uint64_t over;  // the cells jumped over
};

// Writes every jump of the piece on `cell` into `out`, in the game's search order, and returns
// their number. Only the rays whose first square holds a piece are looked at, and a ray without
// landing square is dropped by not counting it rather than by a branch: which rays land is as
// good as random.
inline int JumpsFrom(const JumpTable& table, std::uint64_t pieces, int cell,
                     std::array<JumpTo, 8>& out) {
  int found = 0;
  for (std::uint64_t first = table.neighbours[cell] & pieces; first != 0; first &= first - 1) {
    const Ray& ray = table.rays[cell][table.rayAt[cell][std::countr_zero(first) - cell + 7]];
    const unsigned pattern = 1u | static_cast<unsigned>((pieces >> ray.cells[2]) & 1) << 1 |
                             static_cast<unsigned>((pieces >> ray.cells[3]) & 1) << 2 |
                             static_cast<unsigned>((pieces >> ray.cells[4]) & 1) << 3 |
                             static_cast<unsigned>((pieces >> ray.cells[5]) & 1) << 4;
    const unsigned step = ray.landingStep[pattern];
    out[found] = {ray.cells[step], ray.over[step]};
    found += step != 0 ? 1 : 0;
  }
  return found;
}

// The piece moves with its face; every piece jumped over turns (belly-up and shell-up change
// places, as TurnedCode does on codes).
inline Board Jumped(const Board& b, int from, int to, std::uint64_t over) {
  const std::uint64_t fromBit = std::uint64_t{1} << from;
  const std::uint64_t toBit = std::uint64_t{1} << to;
  Board next;
  next.pieces = b.pieces ^ fromBit ^ toBit;
  const std::uint64_t moving = (b.bellyUp >> from) & 1;
  next.bellyUp = ((b.bellyUp & ~fromBit) | (moving << to)) ^ over;
  return next;
}

// No code 2 left, as IsSolvedBoard tests on codes.
inline bool IsSolved(const Board& b) {
  return b.bellyUp == 0;
}

inline std::uint64_t HashOf(const Board& b) {
  std::uint64_t h = b.pieces * 0x9E3779B97F4A7C15ull;
  h ^= (b.bellyUp + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h;
}

// The set of every board seen, open addressing with linear probing. A slot holds the board itself
// (72 bits), the kept jumps and the node's index, so that a look-up touches one slot and no node:
//   key:  pieces (bits 0..35) | bellyUp bits 0..27 (bits 36..63)
//   rest: bellyUp bits 28..35 (bits 0..7) | jumps (bits 8..23) | node index + 1 (bits 24..55)
// A slot whose `rest` is 0 is empty.
//
// A board's home slot is the top bits of its hash, and a run of full slots goes on past the last
// home into a tail instead of wrapping round. Doubling the table then sends a board at home h to
// home 2h or 2h + 1, never below where it stood (but for a few boards near the start, put back
// last), so the table doubles in place, from the top down. It lives in address space reserved up
// front for the largest table the position budget allows, and memory is touched only as the table
// reaches it: the set is read at random all over, it is asked for in huge pages (with small ones
// nearly every look-up would also miss the address translation cache), and on this kind of machine
// memory touched for the first time is slow to come by.
struct Slot {
  std::uint64_t key = 0;
  std::uint64_t rest = 0;
};

class SeenSet {
 public:
  // Room for a table of at least `entries` boards at half load, if the address space allows.
  explicit SeenSet(std::uint64_t entries) {
    int bits = kFirstBits;
    while (bits < 40 && (std::uint64_t{1} << bits) < 2 * entries) ++bits;
    for (;; --bits) {
      reservedSlots_ = (std::size_t{1} << bits) + kTail;
      reservedBytes_ = reservedSlots_ * sizeof(Slot) + kHuge;
      void* p = mmap(nullptr, reservedBytes_, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (p != MAP_FAILED) {
        base_ = p;
        break;
      }
      if (bits == kFirstBits) throw std::bad_alloc();
    }
    // Huge pages need 2 MiB alignment.
    const auto address = reinterpret_cast<std::uintptr_t>(base_);
    slots_ = reinterpret_cast<Slot*>((address + kHuge - 1) / kHuge * kHuge);
    madvise(slots_, reservedSlots_ * sizeof(Slot), MADV_HUGEPAGE);  // a hint only
    try {
      Resize(kFirstBits);
    } catch (...) {
      munmap(base_, reservedBytes_);
      throw;
    }
  }
  ~SeenSet() { munmap(base_, reservedBytes_); }
  SeenSet(const SeenSet&) = delete;
  SeenSet& operator=(const SeenSet&) = delete;

  // The slots 0 .. used() - 1: the homes and the tail after them.
  std::size_t used() const { return used_; }
  std::size_t homes() const { return std::size_t{1} << bits_; }
  std::size_t HomeOf(std::uint64_t hash) const {
    return static_cast<std::size_t>(hash >> (64 - bits_));
  }
  Slot& operator[](std::size_t i) { return slots_[i]; }

  // Doubles the table. `hashOf(slot)` gives the hash of the board a full slot holds.
  template <class HashOfSlot>
  void Grow(const HashOfSlot& hashOf) {
    const std::size_t oldUsed = used_;
    Resize(bits_ + 1);
    std::vector<Slot> later;
    for (std::size_t j = oldUsed; j-- > 0;) {
      const Slot slot = slots_[j];
      if (slot.rest == 0) continue;
      slots_[j] = {};
      // Every slot above j is in its new place already; one whose new home is below j must wait
      // until the old slots there have moved.
      const std::size_t home = HomeOf(hashOf(slot));
      if (home < j || !Put(slot, home)) later.push_back(slot);
    }
    for (const Slot& slot : later) {
      while (!Put(slot, HomeOf(hashOf(slot)))) Grow(hashOf);  // a run reached the end of the tail
    }
  }

 private:
  static constexpr int kFirstBits = 16;
  static constexpr std::size_t kTail = 256;
  static constexpr std::size_t kHuge = std::size_t{2} << 20;

  void Resize(int bits) {
    const std::size_t used = (std::size_t{1} << bits) + kTail;
    if (used > reservedSlots_) throw std::bad_alloc();
    const std::size_t bytes =
        std::min((used * sizeof(Slot) + kHuge - 1) / kHuge * kHuge, reservedSlots_ * sizeof(Slot));
    if (mprotect(slots_, bytes, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
    bits_ = bits;
    used_ = used;
  }
  // Puts a board into the first free slot from `home` on; false if the run reaches the end.
  bool Put(const Slot& slot, std::size_t home) {
    for (std::size_t i = home; i < used_; ++i) {
      if (slots_[i].rest == 0) {
        slots_[i] = slot;
        return true;
      }
    }
    return false;
  }

  void* base_ = nullptr;
  std::size_t reservedBytes_ = 0;
  std::size_t reservedSlots_ = 0;
  Slot* slots_ = nullptr;
  int bits_ = 0;
  std::size_t used_ = 0;
};

// The boards between moves with how they were reached, 16 bytes each, in chunks that never move:
// growing never copies what is there, and memory is touched only as it is filled.
struct Node {
  Board board;
  std::uint32_t parent = 0;  // the node of the layer before, whose chain reached this board
  std::uint16_t jumps = 0;   // the fewest jumps of a path with this layer's number of moves
  std::uint8_t landed = 0;   // the cell where that chain's piece landed (kNoBit for the start)
};

class NodeStore {
 public:
  std::size_t size() const { return size_; }
  Node operator[](std::size_t i) const {
    const Packed& p = chunks_[i >> kChunkBits][i & kChunkMask];
    Node node;
    node.board = {p.a & 0xFFFFFFFFFull, (p.a >> 36) | ((p.b & 0xFF) << 28)};
    node.jumps = static_cast<std::uint16_t>(p.b >> 8);
    node.landed = static_cast<std::uint8_t>(p.b >> 24);
    node.parent = static_cast<std::uint32_t>(p.b >> 32);
    return node;
  }
  void push_back(const Node& node) {
    if ((size_ >> kChunkBits) == chunks_.size())
      chunks_.push_back(std::make_unique_for_overwrite<Packed[]>(kChunkSize));
    chunks_[size_ >> kChunkBits][size_ & kChunkMask] = Pack(node);
    ++size_;
  }
  void set(std::size_t i, const Node& node) {
    chunks_[i >> kChunkBits][i & kChunkMask] = Pack(node);
  }

 private:
  static constexpr std::size_t kChunkBits = 18;
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
  static constexpr std::size_t kChunkMask = kChunkSize - 1;
  struct Packed {
    std::uint64_t a;  // pieces (bits 0..35) | bellyUp bits 0..27 (bits 36..63)
    std::uint64_t b;  // bellyUp bits 28..35 | jumps << 8 | landed << 24 | parent << 32
  };
  static Packed Pack(const Node& n) {
    return {n.board.pieces | (n.board.bellyUp << 36),
            (n.board.bellyUp >> 28) | static_cast<std::uint64_t>(n.jumps) << 8 |
                static_cast<std::uint64_t>(n.landed) << 24 |
                static_cast<std::uint64_t>(n.parent) << 32};
  }
  std::vector<std::unique_ptr<Packed[]>> chunks_;
  std::size_t size_ = 0;
};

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

// Thrown out of a search when Options::cancel is set; the search is dropped.
struct CancelledSearch {};

inline void StopIfCancelled(const Options& options) {
  if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed))
    throw CancelledSearch{};
}

class Search {
 public:
  Search(const Stage& stage, const Options& options)
      : stage_(stage),
        options_(options),
        table_(BuildJumpTable(stage)),
        slots_(std::min<std::uint64_t>(options.positionBudget, kMaxNodes)) {}

  // The best completion of `position` as the layers count it, without the jump limit.
  Result Run(const Position& position);

 private:
  // A board inside a chain.
  struct ChainState {
    Board board;
    std::uint64_t hash = 0;      // HashOf(board)
    std::int32_t previous = -1;  // the state this one jumped from
    std::uint16_t length = 0;    // jumps of the chain so far
    std::uint8_t cell = 0;       // the moving piece's square
    bool solved = false;
  };

  // Runs the chain search of the piece on `startCell`; `onState(state)` sees every board that a
  // chain reaches (each once, shortest chain first) and returns false to stop the search.
  template <class OnState>
  void Chains(const Board& board, int startCell, OnState&& onState);
  // A board reached by a chain, waiting to be recorded.
  struct Reached {
    Board board;
    std::uint64_t hash = 0;
    std::uint32_t parent = 0;
    std::uint16_t jumps = 0;
    std::uint8_t landed = 0;
    bool merged = false;  // the same board came earlier in its batch
  };
  // Adds a board reached with `jumps` jumps to the layer under construction. False when the
  // position budget is spent. The look-up is built into the loop that records a batch, so that
  // the look-ups of a batch overlap better; a new board is added out of that loop.
  [[gnu::always_inline]] inline bool Record(const Reached& reached);
  [[gnu::noinline]] bool AddNew(const Reached& reached, std::size_t at);
  std::vector<Jump> Reconstruct(std::uint32_t node);
  void Grow();

  const Stage& stage_;
  const Options& options_;
  const JumpTable table_;
  NodeStore nodes_;  // layers are contiguous ranges
  static Slot PackedKey(const Board& b);
  SeenSet slots_;
  std::vector<Reached> reached_;
  static constexpr std::size_t kBatch = 2048;
  std::vector<std::uint32_t> batchSlots_;
  std::uint32_t layerStart_ = 0;
  std::vector<ChainState> queue_;
  ChainSet chainSet_;
};

template <class OnState>
void Search::Chains(const Board& board, int startCell, OnState&& onState) {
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
      const std::uint64_t hash = HashOf(next);
      if (head > 0) {
        if (!started) {
          chainSet_.Clear();
          chainSet_.Insert(board, HashOf(board));
          for (std::size_t q = 1; q < queue_.size(); ++q)
            chainSet_.Insert(queue_[q].board, queue_[q].hash);
          started = true;
        }
        if (!chainSet_.Insert(next, hash)) continue;
      }
      queue_.emplace_back(next, hash, static_cast<std::int32_t>(head),
                          static_cast<std::uint16_t>(length < 0xFFFF ? length + 1 : 0xFFFF),
                          static_cast<std::uint8_t>(to), IsSolved(next));
      if (!onState(queue_.back())) return;
    }
  }
}

Slot Search::PackedKey(const Board& b) {
  return {b.pieces | (b.bellyUp << 36), b.bellyUp >> 28};
}

void Search::Grow() {
  StopIfCancelled(options_);
  slots_.Grow([](const Slot& slot) {
    return HashOf({slot.key & 0xFFFFFFFFFull, (slot.key >> 36) | ((slot.rest & 0xFF) << 28)});
  });
}

bool Search::Record(const Reached& reached) {
  const Slot packed = PackedKey(reached.board);
  std::size_t i = slots_.HomeOf(reached.hash);
  for (; i < slots_.used(); ++i) {
    Slot& slot = slots_[i];
    if (slot.rest == 0) break;
    if (slot.key != packed.key || (slot.rest & 0xFF) != packed.rest) continue;
    // Seen before: in an earlier layer it stays there; in this layer keep the fewer jumps.
    const auto index = static_cast<std::uint32_t>((slot.rest >> 24) - 1);
    const auto kept = static_cast<std::uint16_t>(slot.rest >> 8);
    if (index >= layerStart_ && reached.jumps < kept) {
      slot.rest = (slot.rest & ~0xFFFF00ull) | static_cast<std::uint64_t>(reached.jumps) << 8;
      nodes_.set(index, {reached.board, reached.parent, reached.jumps, reached.landed});
    }
    return true;
  }
  return AddNew(reached, i);
}

// `at` is the free slot where the look-up ended, or used() when it reached the end of the tail.
bool Search::AddNew(const Reached& reached, std::size_t at) {
  if (nodes_.size() >= std::min<std::uint64_t>(options_.positionBudget, kMaxNodes)) return false;
  if (at == slots_.used()) {  // the run of full slots reached the end of the tail
    Grow();
    return Record(reached);
  }
  const auto index = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back({reached.board, reached.parent, reached.jumps, reached.landed});
  const Slot packed = PackedKey(reached.board);
  slots_[at] = {packed.key, packed.rest | static_cast<std::uint64_t>(reached.jumps) << 8 |
                                (static_cast<std::uint64_t>(index) + 1) << 24};
  if (2 * nodes_.size() > slots_.homes()) Grow();
  return true;
}

std::vector<Jump> Search::Reconstruct(std::uint32_t node) {
  std::vector<Jump> reversed;
  while (node != 0) {
    const Node child = nodes_[node];
    const Node parent = nodes_[child.parent];
    // The chain's piece left the one square that the parent has a piece on and the child has
    // not; where there is none, it came back to where it started.
    const std::uint64_t left = parent.board.pieces & ~child.board.pieces;
    const int from = left != 0 ? std::countr_zero(left) : child.landed;
    std::int32_t found = -1;
    Chains(parent.board, from, [&](const ChainState& s) {
      if (s.board != child.board) return true;
      found = static_cast<std::int32_t>(queue_.size() - 1);
      return false;
    });
    if (found < 0 || queue_[found].length != child.jumps - parent.jumps) {
      throw std::logic_error("solver: a kept chain cannot be found again");
    }
    for (std::int32_t q = found; queue_[q].previous >= 0; q = queue_[q].previous) {
      reversed.push_back({queue_[queue_[q].previous].cell, queue_[q].cell});
    }
    node = child.parent;
  }
  return {reversed.rbegin(), reversed.rend()};
}

Result Search::Run(const Position& position) {
  Result result;
  const Board start = position.board;
  if (IsSolved(start)) {
    result.outcome = Outcome::AlreadySolved;
    result.positions = 1;
    return result;
  }
  // Layer 0: the board, and every board that the chains of the piece on the last landing square
  // reach, for they go on with the move under way.
  layerStart_ = 0;
  const bool going = position.lastLanding >= 0;
  Record({start, HashOf(start), 0, 0,
          going ? static_cast<std::uint8_t>(position.lastLanding) : kNoBit});
  if (going) {
    bool withinBudget = true;
    Chains(start, position.lastLanding, [&](const ChainState& s) {
      withinBudget = Record({s.board, s.hash, 0, s.length, s.cell});
      return withinBudget;
    });
    result.positions = nodes_.size();
    if (!withinBudget) {
      result.outcome = Outcome::BudgetExhausted;
      return result;
    }
  }
  // The best solved board of the layer from `first` on, or 0 for none.
  const auto bestSolved = [this](std::uint32_t first) {
    std::uint32_t best = 0;
    for (std::uint32_t n = first; n < nodes_.size(); ++n) {
      if (IsSolved(nodes_[n].board) && (best == 0 || nodes_[n].jumps < nodes_[best].jumps))
        best = n;
    }
    return best;
  };
  if (const std::uint32_t best = bestSolved(1); best != 0) {
    result.outcome = Outcome::Solved;
    result.jumps = nodes_[best].jumps;
    result.solution = Reconstruct(best);
    return result;
  }
  std::uint32_t begin = 0;
  for (int depth = 1;; ++depth) {
    const auto end = static_cast<std::uint32_t>(nodes_.size());
    layerStart_ = end;
    result.depth = depth;
    bool withinBudget = true;
    // The boards that the chains of a run of nodes reach are gathered first and recorded after,
    // each slot fetched a little ahead: the look-ups in the big set then overlap instead of
    // waiting one after the other.
    const auto flush = [&] {
      // Neighbouring nodes often reach the same boards: merge those here first (keeping the
      // fewer jumps, the earlier one on a tie, as Record would), which spares them the big set.
      // One node alone may reach more boards than a batch holds: the table is kept at least
      // twice as large as what it holds, so that a free slot is always found.
      std::size_t size = 4 * kBatch;
      while (size < 2 * reached_.size()) size *= 2;
      batchSlots_.assign(size, 0u);
      const std::size_t batchMask = batchSlots_.size() - 1;
      for (std::size_t i = 0; i < reached_.size(); ++i) {
        Reached& r = reached_[i];
        for (std::size_t j = (r.hash >> 20) & batchMask;; j = (j + 1) & batchMask) {
          if (batchSlots_[j] == 0) {
            batchSlots_[j] = static_cast<std::uint32_t>(i + 1);
            break;
          }
          Reached& kept = reached_[batchSlots_[j] - 1];
          if (kept.hash != r.hash || kept.board != r.board) continue;
          if (r.jumps < kept.jumps) {
            kept.jumps = r.jumps;
            kept.parent = r.parent;
            kept.landed = r.landed;
          }
          r.merged = true;
          break;
        }
      }
      // Fetched with the intent to write (a new board or fewer jumps writes the slot), which
      // measured a little faster than a plain fetch.
      constexpr std::size_t kAhead = 64;
      for (std::size_t i = 0; i < reached_.size() && withinBudget; ++i) {
        if (i + kAhead < reached_.size()) {
          __builtin_prefetch(&slots_[slots_.HomeOf(reached_[i + kAhead].hash)], 1);
        }
        if (!reached_[i].merged) withinBudget = Record(reached_[i]);
      }
      reached_.clear();
    };
    reached_.clear();
    for (std::uint32_t n = begin; n < end && withinBudget; ++n) {
      if ((n & 255) == 0) StopIfCancelled(options_);
      const Node node = nodes_[n];
      for (std::uint64_t rest = node.board.pieces; rest != 0; rest &= rest - 1) {
        const int cell = std::countr_zero(rest);
        // The piece that moved last reaches only boards of this layer or before (see the top).
        if (cell == node.landed || (table_.neighbours[cell] & node.board.pieces) == 0) continue;
        Chains(node.board, cell, [&](const ChainState& s) {
          const unsigned jumps = node.jumps + s.length;
          reached_.emplace_back(s.board, s.hash, n,
                                static_cast<std::uint16_t>(jumps < 0xFFFF ? jumps : 0xFFFF),
                                s.cell);
          return true;
        });
      }
      if (reached_.size() >= kBatch) flush();
    }
    flush();
    result.positions = nodes_.size();
    if (!withinBudget) {
      result.outcome = Outcome::BudgetExhausted;
      return result;
    }
    if (nodes_.size() == end) {
      result.outcome = Outcome::Unsolvable;
      return result;
    }
    if (const std::uint32_t best = bestSolved(end); best != 0) {
      result.moves = depth;
      result.jumps = nodes_[best].jumps;
      result.outcome = Outcome::Solved;
      result.solution = Reconstruct(best);
      return result;
    }
    begin = end;
  }
}

// The best completion within `left` jumps, for when the best completion without the limit takes
// more. The layers above keep a board only where fewer moves first reach it, which under a limit
// on jumps may drop the one path that fits; so this search goes by jumps instead, one jump a
// layer, over states (board, square where the last jump landed). A state reached with j jumps and
// m moves is kept unless it was reached before with at most j jumps and at most m moves: what can
// follow a state does not depend on how it was reached, so such a path is never better. A play
// of at most `left` jumps is thus found with its fewest moves, and the first layer that holds a
// solved board with the fewest moves of all gives the fewest jumps. `leastMoves` is the fewest
// moves without the limit, a bound no completion beats: a solved board with that many moves ends
// the search. Solved boards are not expanded, as in play. Small by nature: it is needed only when
// few jumps are left.
Result BestWithinJumps(const Stage& stage, const Position& position, int left, int leastMoves,
                       const Options& options) {
  const JumpTable table = BuildJumpTable(stage);
  struct Label {
    Board board;
    std::int32_t parent = -1;  // the label this one jumped from
    std::uint16_t moves = 0;
    std::uint8_t from = 0;    // the jump that reached it
    std::uint8_t landed = 0;  // where it landed (kNoBit for none)
  };
  struct Kept {
    std::uint16_t moves;  // the fewest moves of any label of the state so far
    int layer;            // the layer of its newest label
    std::int32_t label;   // that label
  };
  struct StateHash {
    std::size_t operator()(const std::pair<Board, std::uint8_t>& s) const {
      return static_cast<std::size_t>(HashOf(s.first) ^ (std::uint64_t{s.second} * 0x9E37u));
    }
  };
  struct StateEqual {
    bool operator()(const std::pair<Board, std::uint8_t>& a,
                    const std::pair<Board, std::uint8_t>& b) const {
      return a.first == b.first && a.second == b.second;
    }
  };
  std::vector<Label> labels;
  std::unordered_map<std::pair<Board, std::uint8_t>, Kept, StateHash, StateEqual> kept;
  const std::uint8_t startLanded =
      position.lastLanding >= 0 ? static_cast<std::uint8_t>(position.lastLanding) : kNoBit;
  labels.push_back({position.board, -1, 0, kNoBit, startLanded});
  kept[{position.board, startLanded}] = {0, 0, 0};
  Result result;
  std::int32_t best = -1;  // the best solved label so far
  int bestJumps = 0;
  std::size_t begin = 0;
  std::array<JumpTo, 8> jumps;
  for (int layer = 1; layer <= left; ++layer) {
    const std::size_t end = labels.size();
    for (std::size_t i = begin; i < end; ++i) {
      if ((i & 255) == 0) StopIfCancelled(options);
      const Label from = labels[i];
      if (IsSolved(from.board)) continue;
      for (std::uint64_t rest = from.board.pieces; rest != 0; rest &= rest - 1) {
        const int cell = std::countr_zero(rest);
        const auto moves = static_cast<std::uint16_t>(from.moves + (cell == from.landed ? 0 : 1));
        // More jumps and no fewer moves than the best solved play cannot beat it.
        if (best >= 0 && moves >= labels[best].moves) continue;
        const int count = JumpsFrom(table, from.board.pieces, cell, jumps);
        for (int j = 0; j < count; ++j) {
          const Board next = Jumped(from.board, cell, jumps[j].to, jumps[j].over);
          const auto to = static_cast<std::uint8_t>(jumps[j].to);
          const Label label{next, static_cast<std::int32_t>(i), moves,
                            static_cast<std::uint8_t>(cell), to};
          const auto [it, added] =
              kept.try_emplace({next, to}, Kept{moves, layer, static_cast<std::int32_t>(0)});
          if (added || it->second.layer != layer) {
            if (!added && it->second.moves <= moves) continue;
            if (labels.size() >= options.positionBudget) {
              result.outcome = Outcome::BudgetExhausted;
              result.positions = labels.size();
              return result;
            }
            it->second = {moves, layer, static_cast<std::int32_t>(labels.size())};
            labels.push_back(label);
          } else if (moves < it->second.moves) {  // a better path to a label of this layer
            it->second.moves = moves;
            labels[it->second.label] = label;
          }
        }
      }
    }
    for (std::size_t i = end; i < labels.size(); ++i) {
      if (IsSolved(labels[i].board) && (best < 0 || labels[i].moves < labels[best].moves)) {
        best = static_cast<std::int32_t>(i);
        bestJumps = layer;
      }
    }
    begin = end;
    if (begin == labels.size() || (best >= 0 && labels[best].moves <= leastMoves)) break;
  }
  result.positions = labels.size();
  if (best < 0) {
    result.outcome = Outcome::BeyondJumpLimit;
    return result;
  }
  result.outcome = Outcome::Solved;
  result.moves = labels[best].moves;
  result.jumps = bestJumps;
  for (std::int32_t l = best; labels[l].parent >= 0; l = labels[l].parent)
    result.solution.push_back({labels[l].from, labels[l].landed});
  std::reverse(result.solution.begin(), result.solution.end());
  return result;
}

}  // namespace

Result SolvePosition(const Stage& stage, const Position& position, const Options& options) {
  const Board& b = position.board;
  if ((b.pieces & ~stage.squares) != 0 || (b.bellyUp & ~b.pieces) != 0)
    throw std::invalid_argument("solver: a piece off the squares of the stage");
  if (position.jumpsMade < 0 || position.jumpsMade > kJumpLimit)
    throw std::invalid_argument("solver: jumps made outside 0..99");
  if (position.lastLanding < -1 || position.lastLanding >= kCellCount ||
      (position.lastLanding >= 0 && ((b.pieces >> position.lastLanding) & 1) == 0))
    throw std::invalid_argument("solver: no piece on the last landing square");
  try {
    Result result;
    {
      Search search(stage, options);
      result = search.Run(position);
    }
    const int left = kJumpLimit - position.jumpsMade;
    if (result.outcome != Outcome::Solved || result.jumps <= left) return result;
    // The best completion takes more jumps than are left; one with more moves may still fit.
    Result within = BestWithinJumps(stage, position, left, result.moves, options);
    within.depth = result.depth;
    within.positions += result.positions;
    if (within.outcome == Outcome::BeyondJumpLimit) {
      within.moves = result.moves;
      within.jumps = result.jumps;
    }
    return within;
  } catch (const CancelledSearch&) {
    Result result;
    result.outcome = Outcome::Cancelled;
    return result;
  }
}

Stage StageFromCodes(const StageCodes& codes, std::int32_t mode) {
  Stage stage;
  stage.mode = mode;
  for (int k = 0; k < kCellCount; ++k) {
    const std::int32_t code = codes[k];
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (code == CellEmpty || code == CellBellyUp || code == CellShellUp) stage.squares |= bit;
    if (code == CellBellyUp || code == CellShellUp) stage.start.pieces |= bit;
    if (code == CellBellyUp) stage.start.bellyUp |= bit;
  }
  return stage;
}

StageCodes CodesOfStage(const Stage& stage) {
  StageCodes codes{};
  for (int k = 0; k < kCellCount; ++k) {
    const std::uint64_t bit = std::uint64_t{1} << k;
    if ((stage.squares & bit) == 0) {
      codes[k] = CellNone;
    } else if ((stage.start.pieces & bit) == 0) {
      codes[k] = CellEmpty;
    } else {
      codes[k] = (stage.start.bellyUp & bit) != 0 ? CellBellyUp : CellShellUp;
    }
  }
  return codes;
}

Result Solve(const Stage& stage, const Options& options) {
  return SolvePosition(stage, {stage.start, -1, 0}, options);
}

std::vector<Result> SolveStages(const std::vector<StageCodes>& stages, std::int32_t mode,
                                const Options& options, int threads,
                                const std::function<void(std::size_t)>& done) {
  std::vector<Result> results(stages.size());
  std::atomic<std::size_t> next{0};
  std::size_t finished = 0;
  std::mutex doneMutex;
  const auto work = [&] {
    for (std::size_t i = next++; i < stages.size(); i = next++) {
      results[i] = Solve(StageFromCodes(stages[i], mode), options);
      if (done) {
        const std::lock_guard<std::mutex> lock(doneMutex);
        done(++finished);
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return results;
}

Board ApplyJump(const Stage& stage, const Board& board, const Jump& jump) {
  if (jump.from < 0 || jump.from >= kCellCount || ((board.pieces >> jump.from) & 1) == 0) {
    throw std::invalid_argument("solver: no piece where the jump starts");
  }
  const JumpTable table = BuildJumpTable(stage);
  std::array<JumpTo, 8> jumps;
  const int count = JumpsFrom(table, board.pieces, jump.from, jumps);
  for (int j = 0; j < count; ++j) {
    if (jumps[j].to == jump.to) return Jumped(board, jump.from, jump.to, jumps[j].over);
  }
  throw std::invalid_argument("solver: the piece cannot land there");
}

std::vector<Jump> JumpsOf(const Stage& stage, const Board& board, int cell) {
  std::vector<Jump> jumps;
  if (cell < 0 || cell >= kCellCount || ((board.pieces >> cell) & 1) == 0) return jumps;
  const JumpTable table = BuildJumpTable(stage);
  std::array<JumpTo, 8> found;
  const int count = JumpsFrom(table, board.pieces, cell, found);
  for (int j = 0; j < count; ++j) jumps.push_back({cell, found[j].to});
  return jumps;
}

std::array<std::string, 36> SquareNames(const Stage& stage) {
  std::array<std::string, 36> names;
  int n = 0;
  for (int k = 0; k < kCellCount; ++k) {
    if (((stage.squares >> k) & 1) == 0) continue;
    names[k] = std::string(1, static_cast<char>(n < 26 ? 'A' + n : 'a' + (n - 26)));
    ++n;
  }
  return names;
}

int CountMoves(const std::vector<Jump>& jumps) {
  int moves = 0;
  for (std::size_t j = 0; j < jumps.size(); ++j) {
    if (j == 0 || jumps[j].from != jumps[j - 1].to) ++moves;
  }
  return moves;
}

std::vector<std::string> MoveTexts(const Stage& stage, const std::vector<Jump>& jumps) {
  const auto names = SquareNames(stage);
  std::vector<std::string> texts;
  for (std::size_t j = 0; j < jumps.size(); ++j) {
    if (j == 0 || jumps[j].from != jumps[j - 1].to) {
      texts.push_back(names[jumps[j].from] + "-" + names[jumps[j].to]);
    } else {
      texts.back() += names[jumps[j].to];
    }
  }
  return texts;
}

}  // namespace rirezur2::solver
