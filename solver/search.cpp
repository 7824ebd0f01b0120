// The exact solver's search: in layers by moves over compact boards.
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
// 6. The last layer is not stored. Before layer d + 1 is stored, the chains of layer d are
//    searched for solved boards alone, from the shell-up pieces (a belly-up piece stays belly-up
//    as it moves, only the pieces it jumps over turn, so no chain of it solves), and only from
//    those that leave every belly-up piece a line to be jumped over along: during a chain the
//    other pieces stay, so a jump over a piece q passes over the whole run of them that holds q
//    on some line, from a square at one end of the run to a square at the other, neither holding
//    one of them, and the run is at most four long (CanBeJumpedOver). If one is found,
//    layer d + 1 is layer M of point 1, and the fewest jumps over its solved boards is the least
//    of (kept jumps of a board of layer d + length of a chain from it to a solved board): the
//    same least that storing layer d + 1 would keep (point 2). Only if none is found is layer
//    d + 1 stored, and then it holds no solved board. With storeLastLayer the search stores the
//    layer and looks at it instead, as before; both give the same moves and jumps.
// 7. Threads. A layer is cut into chunks of nodes; threads run the chains of the chunks, and the
//    boards they reach are recorded by one thread in the order of the nodes, exactly as one
//    thread would record them. The solved boards of point 6 are merged chunk by chunk in order,
//    keeping the first of the fewest jumps. So every layer, every kept jump count and parent, and
//    the solution are the same whatever the number of threads.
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

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>

#include "model/model.h"
#include "solver/jump_table.h"
#include "solver/node_store.h"
#include "solver/packed_board.h"
#include "solver/seen_set.h"
#include "solver/system.h"

namespace rirezur2::solver {

namespace {

using namespace detail;

// Node indexes are 32 bits: no budget reaches past them.
constexpr std::uint64_t kMaxNodes = 0xFFFFFFF0u;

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

// The chain searches of one thread, with the queue and the set of chain boards they reuse.
class ChainSearcher {
 public:
  explicit ChainSearcher(const JumpTable& table) : table_(table) {}

  // A board inside a chain.
  struct State {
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
  // The states so far; the one just seen is the last.
  const std::vector<State>& states() const { return queue_; }
  // The jumps of the chain to the state at `q`, in order.
  std::vector<Jump> ChainTo(std::int32_t q) const {
    std::vector<Jump> chain;
    for (; queue_[q].previous >= 0; q = queue_[q].previous)
      chain.push_back({queue_[queue_[q].previous].cell, queue_[q].cell});
    return {chain.rbegin(), chain.rend()};
  }

 private:
  const JumpTable& table_;
  std::vector<State> queue_;
  ChainSet chainSet_;
};

template <class OnState>
void ChainSearcher::Chains(const Board& board, int startCell, OnState&& onState) {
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
      queue_.push_back(State{next, hash, static_cast<std::int32_t>(head),
                             static_cast<std::uint16_t>(length < 0xFFFF ? length + 1 : 0xFFFF),
                             static_cast<std::uint8_t>(to), IsSolved(next)});
      if (!onState(queue_.back())) return;
    }
  }
}

// A board reached by a chain, waiting to be recorded.
struct Reached {
  Board board;
  std::uint64_t hash = 0;
  std::uint32_t parent = 0;
  std::uint16_t jumps = 0;
  std::uint8_t landed = 0;
};

// The best solved board found by the chains of some nodes: the fewest jumps, and on a tie the
// first in the order of the nodes and of their chain searches.
struct SolvedFind {
  std::uint32_t node = 0;
  unsigned jumps = ~0u;
  std::vector<Jump> chain;  // the chain from the node's board
  bool found() const { return jumps != ~0u; }
};

// The work of one thread: its chain searches and the table that merges the boards of a chunk.
struct Worker {
  explicit Worker(const JumpTable& table) : chains(table) {}
  ChainSearcher chains;
  std::vector<std::uint32_t> mergeSlots;
};

class Search {
 public:
  Search(const Stage& stage, const Options& options);
  // The best completion of `position` as the layers count it, without the jump limit.
  Result Run(const Position& position);

 private:
  // Nodes a chunk: the unit of work shared out to the threads, and of recording. The layers come
  // out the same whatever the chunks, as the records are made in the order of the nodes.
  static constexpr std::uint32_t kChunkNodes = 128;

  // The boards that the chains of the nodes [first, last) reach, in the order of the nodes and of
  // their chain searches, with the boards met twice merged (the fewer jumps kept, the earlier on a
  // tie, as Record would).
  void Expand(Worker& worker, std::uint32_t first, std::uint32_t last, std::vector<Reached>& out);
  // The best solved board that a chain of the nodes [first, last) reaches.
  void FindSolved(Worker& worker, std::uint32_t first, std::uint32_t last, SolvedFind& out);
  // Runs produce(worker, chunk) for the chunks 0 .. chunks - 1 on the threads, and consume(chunk)
  // on this thread in the order of the chunks, each after its produce; `Slot` holds a chunk's
  // product. Stops early when consume returns false.
  template <class Product, class Produce, class Consume>
  void ForChunks(std::size_t chunks, const Produce& produce, const Consume& consume);

  // Adds the boards of a chunk to the layer under construction; false when the budget or the
  // memory limit is reached.
  bool RecordAll(const std::vector<Reached>& reached);
  // The look-up is built into the loop that records a batch, so that the look-ups overlap
  // better; a new board is added out of that loop.
  [[gnu::always_inline]] inline bool Record(const Reached& reached);
  [[gnu::noinline]] bool AddNew(const Reached& reached, std::size_t at);
  bool Grow();
  std::vector<Jump> Reconstruct(std::uint32_t node);
  std::uint64_t Bytes() const { return slots_.bytes() + nodes_.bytes(); }
  // Checks for a cancel, and tells the progress when it is due.
  void Poll(bool layerDone = false);

  const Options& options_;
  const JumpTable table_;
  const int threads_;
  const std::uint64_t maxNodes_;
  const std::uint64_t memoryLimit_;
  NodeStore nodes_;  // layers are contiguous ranges
  SeenSet slots_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::uint32_t layerStart_ = 0;
  int depth_ = 0;
  std::uint64_t peakBytes_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastProgress_ = started_;
};

std::uint64_t MemoryLimitOf(const Options& options) {
  return options.memoryLimit != 0 ? options.memoryLimit : DefaultMemoryLimit();
}

// About the least that a stored board takes: a node, and 1.4 slots of the set.
constexpr std::uint64_t kBytesPerBoard = 38;

Search::Search(const Stage& stage, const Options& options)
    : options_(options),
      table_(BuildJumpTable(stage)),
      threads_(std::max(1, options.threads)),
      maxNodes_(std::min<std::uint64_t>(options.positionBudget, kMaxNodes)),
      memoryLimit_(MemoryLimitOf(options)),
      slots_(std::min(maxNodes_, memoryLimit_ / kBytesPerBoard + 1), memoryLimit_) {
  for (int t = 0; t < threads_; ++t) workers_.push_back(std::make_unique<Worker>(table_));
}

void Search::Poll(bool layerDone) {
  StopIfCancelled(options_);
  if (!options_.progress) return;
  const auto now = std::chrono::steady_clock::now();
  if (!layerDone && now - lastProgress_ < std::chrono::seconds(1)) return;
  lastProgress_ = now;
  SearchProgress progress;
  progress.layer = depth_;
  progress.boards = nodes_.size();
  progress.bytes = Bytes();
  progress.seconds = std::chrono::duration<double>(now - started_).count();
  options_.progress(progress);
}

template <class Product, class Produce, class Consume>
void Search::ForChunks(std::size_t chunks, const Produce& produce, const Consume& consume) {
  if (threads_ == 1 || chunks <= 1) {
    Product product;
    for (std::size_t c = 0; c < chunks; ++c) {
      produce(*workers_[0], c, product);
      if (!consume(c, product)) return;
    }
    return;
  }
  // The helpers take chunks in turn and work at most `window` chunks ahead of the one this thread
  // records; this thread records, and takes a chunk itself when the helpers are not ahead of it.
  // Waiting is by short sleeps on atomics, not by a condition variable: a chunk takes a tenth of a
  // millisecond or so, and waking every helper at every chunk cost more than the work.
  const std::size_t window = 8 * static_cast<std::size_t>(threads_);
  std::vector<Product> products(window);
  std::vector<std::atomic<bool>> ready(window);
  std::atomic<std::size_t> nextChunk{0};
  std::atomic<std::size_t> consumed{0};
  std::atomic<bool> stop{false};
  std::mutex failureMutex;
  std::exception_ptr failure;
  const auto nap = [] { std::this_thread::sleep_for(std::chrono::microseconds(20)); };
  const auto helper = [&](Worker& worker) {
    try {
      for (;;) {
        const std::size_t c = nextChunk.fetch_add(1);
        if (c >= chunks) return;
        while (!stop.load(std::memory_order_relaxed) &&
               c >= consumed.load(std::memory_order_acquire) + window)
          nap();
        if (stop.load()) return;
        StopIfCancelled(options_);
        produce(worker, c, products[c % window]);
        ready[c % window].store(true, std::memory_order_release);
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
      stop.store(true);
    }
  };
  std::vector<std::thread> helpers;
  const auto finish = [&] {
    stop.store(true);
    for (std::thread& t : helpers) t.join();
  };
  try {
    for (int t = 1; t < threads_; ++t) helpers.emplace_back(helper, std::ref(*workers_[t]));
    for (std::size_t c = 0; c < chunks && !stop.load(); ++c) {
      // Until chunk c is ready, this thread takes the next chunk that no one has taken, near the
      // front, or waits.
      while (!ready[c % window].load(std::memory_order_acquire) && !stop.load()) {
        std::size_t next = nextChunk.load();
        if (next < chunks && next < c + window &&
            nextChunk.compare_exchange_strong(next, next + 1)) {
          produce(*workers_[0], next, products[next % window]);
          ready[next % window].store(true, std::memory_order_release);
          continue;
        }
        StopIfCancelled(options_);
        nap();
      }
      if (stop.load()) break;  // a helper failed
      const bool more = consume(c, products[c % window]);
      ready[c % window].store(false, std::memory_order_relaxed);
      consumed.store(c + 1, std::memory_order_release);
      if (!more) break;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (failure) std::rethrow_exception(failure);
}

void Search::Expand(Worker& worker, std::uint32_t first, std::uint32_t last,
                    std::vector<Reached>& out) {
  out.clear();
  for (std::uint32_t n = first; n < last; ++n) {
    const Node node = nodes_[n];
    for (std::uint64_t rest = node.board.pieces; rest != 0; rest &= rest - 1) {
      const int cell = std::countr_zero(rest);
      // The piece that moved last reaches only boards of this layer or before (see the top).
      if (cell == node.landed || (table_.neighbours[cell] & node.board.pieces) == 0) continue;
      worker.chains.Chains(node.board, cell, [&](const ChainSearcher::State& s) {
        const unsigned jumps = node.jumps + s.length;
        out.push_back({s.board, s.hash, n,
                       static_cast<std::uint16_t>(jumps < 0xFFFF ? jumps : 0xFFFF), s.cell});
        return true;
      });
    }
  }
  // Neighbouring nodes often reach the same boards: merge those here first, which spares them
  // the big set. The table is kept at least twice as large as what it holds, so that a free slot
  // is always found.
  std::size_t size = 8192;
  while (size < 2 * out.size()) size *= 2;
  worker.mergeSlots.assign(size, 0u);
  const std::size_t mask = size - 1;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Reached r = out[i];
    bool merged = false;
    for (std::size_t j = (r.hash >> 20) & mask;; j = (j + 1) & mask) {
      if (worker.mergeSlots[j] == 0) {
        worker.mergeSlots[j] = static_cast<std::uint32_t>(kept + 1);
        break;
      }
      Reached& earlier = out[worker.mergeSlots[j] - 1];
      if (earlier.hash != r.hash || earlier.board != r.board) continue;
      if (r.jumps < earlier.jumps) {
        earlier.jumps = r.jumps;
        earlier.parent = r.parent;
        earlier.landed = r.landed;
      }
      merged = true;
      break;
    }
    if (!merged) out[kept++] = r;
  }
  out.resize(kept);
}

void Search::FindSolved(Worker& worker, std::uint32_t first, std::uint32_t last, SolvedFind& out) {
  out = {};
  for (std::uint32_t n = first; n < last; ++n) {
    const Node node = nodes_[n];
    // During a chain only its piece moves, and every belly-up piece must be jumped over. Those
    // that no jump could pass over while all the pieces stay, `stuck`, need the chain's piece to
    // leave a gap, or they stop every chain (removing a piece from a line only shortens runs or
    // frees ends, so the rest stay jumpable).
    std::uint64_t stuck = 0;
    bool hopeless = false;  // a belly-up piece that no line of squares lets a jump pass over
    for (std::uint64_t b = node.board.bellyUp; b != 0 && !hopeless; b &= b - 1) {
      const int q = std::countr_zero(b);
      if (!CanBeJumpedOver(table_, q, node.board.pieces & ~(std::uint64_t{1} << q))) {
        stuck |= std::uint64_t{1} << q;
        hopeless = !CanBeJumpedOver(table_, q, 0);
      }
    }
    if (hopeless) continue;
    // A belly-up piece stays belly-up as it moves (only the pieces it jumps over turn), so only
    // the chains of the shell-up pieces can solve.
    for (std::uint64_t rest = node.board.pieces & ~node.board.bellyUp; rest != 0;
         rest &= rest - 1) {
      const int cell = std::countr_zero(rest);
      if (cell == node.landed || (table_.neighbours[cell] & node.board.pieces) == 0) continue;
      const std::uint64_t fixed = node.board.pieces & ~(std::uint64_t{1} << cell);
      bool possible = true;
      for (std::uint64_t b = stuck; b != 0 && possible; b &= b - 1) {
        const int q = std::countr_zero(b);
        possible = CanBeJumpedOver(table_, q, fixed & ~(std::uint64_t{1} << q));
      }
      if (!possible) continue;
      worker.chains.Chains(node.board, cell, [&](const ChainSearcher::State& s) {
        if (s.solved && node.jumps + s.length < out.jumps) {
          out.node = n;
          out.jumps = node.jumps + s.length;
          out.chain =
              worker.chains.ChainTo(static_cast<std::int32_t>(worker.chains.states().size() - 1));
        }
        return true;
      });
    }
  }
}

bool Search::Grow() {
  if (!slots_.CanGrow() || slots_.bytesAfterGrow() + nodes_.bytes() > memoryLimit_) return false;
  if (!slots_.Grow([this] { StopIfCancelled(options_); })) return false;
  peakBytes_ = std::max(peakBytes_, Bytes());
  return true;
}

bool Search::Record(const Reached& reached) {
  const PackedBoard packed = Pack(reached.board);
  std::size_t i = slots_.HomeOf(reached.hash);
  for (; i < slots_.used(); ++i) {
    Slot& slot = slots_[i];
    if (slot.rest == 0) break;
    if (slot.key != packed.low || (slot.rest & kPackedHighMask) != packed.high) continue;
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
  if (nodes_.size() >= maxNodes_) return false;
  if (nodes_.bytesAfterPush() > nodes_.bytes() &&
      nodes_.bytesAfterPush() + slots_.bytes() > memoryLimit_)
    return false;
  if (at == slots_.used()) {  // the run of full slots reached the end of the tail
    if (!Grow()) return false;
    return Record(reached);
  }
  const auto index = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back({reached.board, reached.parent, reached.jumps, reached.landed});
  const PackedBoard packed = Pack(reached.board);
  slots_[at] = {packed.low, packed.high | static_cast<std::uint64_t>(reached.jumps) << 8 |
                                (static_cast<std::uint64_t>(index) + 1) << 24};
  peakBytes_ = std::max(peakBytes_, Bytes());
  // Past a load of 0.7 the table doubles (so it is 0.35 to 0.7 full: linear probing stays
  // short, and a board takes 1.4 to 2.9 slots); when the memory limit forbids it, the table
  // fills on to 0.85 before the search gives up.
  if (10 * nodes_.size() > 7 * slots_.homes() && !Grow() &&
      20 * nodes_.size() > 17 * slots_.homes())
    return false;
  return true;
}

bool Search::RecordAll(const std::vector<Reached>& reached) {
  // Each slot fetched a little ahead, with the intent to write (a new board or fewer jumps writes
  // the slot), which measured a little faster than a plain fetch: the look-ups then overlap
  // instead of waiting one after the other.
  constexpr std::size_t kAhead = 64;
  for (std::size_t i = 0; i < reached.size(); ++i) {
    if (i + kAhead < reached.size())
      __builtin_prefetch(&slots_[slots_.HomeOf(reached[i + kAhead].hash)], 1);
    if (!Record(reached[i])) return false;
  }
  return true;
}

std::vector<Jump> Search::Reconstruct(std::uint32_t node) {
  ChainSearcher& chains = workers_[0]->chains;
  std::vector<Jump> jumps;
  while (node != 0) {
    const Node child = nodes_[node];
    const Node parent = nodes_[child.parent];
    // The chain's piece left the one square that the parent has a piece on and the child has
    // not; where there is none, it came back to where it started.
    const std::uint64_t left = parent.board.pieces & ~child.board.pieces;
    const int from = left != 0 ? std::countr_zero(left) : child.landed;
    std::int32_t found = -1;
    chains.Chains(parent.board, from, [&](const ChainSearcher::State& s) {
      if (s.board != child.board) return true;
      found = static_cast<std::int32_t>(chains.states().size() - 1);
      return false;
    });
    if (found < 0 || chains.states()[found].length != child.jumps - parent.jumps) {
      throw std::logic_error("solver: a kept chain cannot be found again");
    }
    std::vector<Jump> chain = chains.ChainTo(found);
    jumps.insert(jumps.begin(), chain.begin(), chain.end());
    node = child.parent;
  }
  return jumps;
}

Result Search::Run(const Position& position) {
  Result result;
  const auto finish = [&](Outcome outcome) {
    result.outcome = outcome;
    result.positions = nodes_.size();
    result.depth = depth_;
    result.peakBytes = std::max(peakBytes_, Bytes());
    return result;
  };
  const Board start = position.board;
  if (IsSolved(start)) {
    finish(Outcome::AlreadySolved);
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
    ChainSearcher& chains = workers_[0]->chains;
    chains.Chains(start, position.lastLanding, [&](const ChainSearcher::State& s) {
      withinBudget = Record({s.board, s.hash, 0, s.length, s.cell});
      return withinBudget;
    });
    if (!withinBudget) return finish(Outcome::BudgetExhausted);
  }
  {
    std::uint32_t best = 0;
    for (std::uint32_t n = 1; n < nodes_.size(); ++n) {
      if (IsSolved(nodes_[n].board) && (best == 0 || nodes_[n].jumps < nodes_[best].jumps))
        best = n;
    }
    if (best != 0) {
      result.jumps = nodes_[best].jumps;
      result.solution = Reconstruct(best);
      return finish(Outcome::Solved);
    }
  }
  std::uint32_t begin = 0;
  for (depth_ = 1;; ++depth_) {
    const auto end = static_cast<std::uint32_t>(nodes_.size());
    const std::size_t chunks = (end - begin + kChunkNodes - 1) / kChunkNodes;
    const auto chunkRange = [&](std::size_t c) {
      const auto first = static_cast<std::uint32_t>(begin + c * kChunkNodes);
      return std::make_pair(first, std::min<std::uint32_t>(first + kChunkNodes, end));
    };
    // Before the next layer is stored, the chains of this one are searched for solved boards:
    // if there are any, that layer is the last and need not be kept.
    if (!options_.storeLastLayer) {
      SolvedFind best;
      ForChunks<SolvedFind>(
          chunks,
          [&](Worker& worker, std::size_t c, SolvedFind& out) {
            const auto [first, last] = chunkRange(c);
            FindSolved(worker, first, last, out);
          },
          [&](std::size_t, SolvedFind& found) {
            if (found.jumps < best.jumps) best = std::move(found);
            Poll();
            return true;
          });
      if (best.found()) {
        result.moves = depth_;
        result.jumps = static_cast<int>(best.jumps);
        result.solution = Reconstruct(best.node);
        result.solution.insert(result.solution.end(), best.chain.begin(), best.chain.end());
        result.movesRuledOut = depth_ - 1;
        return finish(Outcome::Solved);
      }
      result.movesRuledOut = depth_;
    }
    layerStart_ = end;
    bool withinBudget = true;
    ForChunks<std::vector<Reached>>(
        chunks,
        [&](Worker& worker, std::size_t c, std::vector<Reached>& out) {
          const auto [first, last] = chunkRange(c);
          Expand(worker, first, last, out);
        },
        [&](std::size_t, std::vector<Reached>& reached) {
          withinBudget = RecordAll(reached);
          Poll();
          return withinBudget;
        });
    if (!withinBudget) return finish(Outcome::BudgetExhausted);
    Poll(true);
    if (nodes_.size() == end) return finish(Outcome::Unsolvable);
    if (options_.storeLastLayer) {
      std::uint32_t best = 0;
      for (std::uint32_t n = end; n < nodes_.size(); ++n) {
        if (IsSolved(nodes_[n].board) && (best == 0 || nodes_[n].jumps < nodes_[best].jumps))
          best = n;
      }
      if (best != 0) {
        result.moves = depth_;
        result.jumps = nodes_[best].jumps;
        result.solution = Reconstruct(best);
        result.movesRuledOut = depth_ - 1;
        return finish(Outcome::Solved);
      }
      result.movesRuledOut = depth_;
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
  // A label and its entry in the map of states take about this much.
  constexpr std::uint64_t kBytesPerLabel = 100;
  const std::uint64_t memoryLimit = MemoryLimitOf(options);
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
            if (labels.size() >= options.positionBudget ||
                labels.size() * kBytesPerLabel > memoryLimit) {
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
  } catch (const std::bad_alloc&) {  // the system gave less memory than the limit allowed
    Result result;
    result.outcome = Outcome::BudgetExhausted;
    return result;
  }
}

std::uint64_t DefaultMemoryLimit() {
  constexpr std::uint64_t kLeast = std::uint64_t{256} << 20;
  return std::max(detail::AvailableMemory() / 2, kLeast);
}

int UsableCores() {
  return detail::AffinityCores();
}

Result Solve(const Stage& stage, const Options& options) {
  return SolvePosition(stage, {stage.start, -1, 0}, options);
}

std::vector<Result> SolveStages(const std::vector<StageCodes>& stages, std::int32_t mode,
                                const Options& options, int threads,
                                const std::function<void(std::size_t)>& done) {
  std::vector<Result> results(stages.size());
  Options one = options;
  one.threads = 1;
  std::atomic<std::size_t> next{0};
  std::size_t finished = 0;
  std::mutex doneMutex;
  const auto work = [&] {
    for (std::size_t i = next++; i < stages.size(); i = next++) {
      results[i] = Solve(StageFromCodes(stages[i], mode), one);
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

}  // namespace rirezur2::solver
