// The search in layers by moves over compact boards: layer d holds the boards that d chains first
// reach, each with its fewest jumps, and the first layer with a solved board gives the answer. Why
// that answer is exact is argued at the top of solver.cpp; the points of the argument that concern
// one step alone are written out beside that step here.

#include "solver/layer_search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/model.h"
#include "solver/chain_search.h"
#include "solver/face_invariants.h"
#include "solver/jump_table.h"
#include "solver/lower_bounds.h"
#include "solver/packed_board.h"
#include "solver/search_limits.h"
#include "solver/seen_set.h"

namespace rirezur2::solver::detail {

namespace {

// Thrown out of a search in the one-word form when it needs the two-word form (SearchLayers).
struct NeedTwoWords {};

bool BoardLess(const Board& a, const Board& b) {
  return a.pieces != b.pieces ? a.pieces < b.pieces : a.bellyUp < b.bellyUp;
}

// No bound on the moves of a run.
constexpr unsigned kNoBound = ~0u;

// What one run of the search takes besides the position (point 11): the most moves it looks for
// a completion in, and where the runs before it left off, so that the figures go on from there.
struct RunStart {
  unsigned bound = kNoBound;
  std::uint64_t boardsBefore = 0;
  int deepestBefore = 0;
  // The memory the set of seen boards may take: the search's limit less what the proof by the
  // faces holds; 0 for the search's limit.
  std::uint64_t memoryLimit = 0;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// The best solved board found by the chains of some boards: the fewest jumps, then the least
// board they were reached from, then the first in that board's chain search.
struct BestSolved {
  bool found = false;
  unsigned jumps = 0;
  Board node;               // the board of the layer before
  std::vector<Jump> chain;  // the chain from it
  bool Beats(unsigned j, const Board& from) const {
    return !found || j < jumps || (j == jumps && BoardLess(from, node));
  }
};

template <class Layout>
class Search {
  static constexpr bool kOneWord = std::is_same_v<Layout, OneWordLayout>;

 public:
  // `table` is the stage's, and outlives the search.
  Search(const JumpTable& table, const Position& position, const Options& options,
         const Layout& layout, bool prune, int jumpLimit, const RunStart& run);
  // The best completion of the position as the layers count it, within the jump limit if any;
  // within the run's bound, Unsolvable may mean that none has that few moves (CutByBound).
  Result Run();
  // Whether the bound left out a board: Unsolvable is then only what the bound allowed.
  bool CutByBound() const {
    return std::any_of(workers_.begin(), workers_.end(), [](const auto& w) { return w->cut; });
  }

 private:
  using Set = SeenSet<Layout>;
  using Entry = typename Layout::Entry;
  using Pending = typename Set::Pending;

  // Boards a chunk: the unit of work between looks at the stop flags and the progress.
  static constexpr std::size_t kChunkNodes = 256;
  // Boards waiting for a part before they are added to it together.
  static constexpr std::size_t kFlush = 256;

  // A board of a layer, with its value.
  struct Node {
    Board board;
    unsigned jumps = 0;
    int landed = kNoCell;  // where the piece of its last chain landed
  };
  // The work of one thread: its chain searches, what they reached, and the boards it holds for
  // each part of the set.
  struct Worker {
    explicit Worker(const JumpTable& table) : chains(table) {}
    ChainSearcher chains;
    std::array<std::vector<Pending>, Set::kParts> pending;
    std::vector<Pending> scratch;
    BestSolved best;
    bool cut = false;  // the run's bound left out a board
  };

  Node NodeOf(const Entry& e) const {
    const unsigned value = Layout::ValueOf(e);
    return {layout_.BoardOf(Layout::KeyOfEntry(e)), value >> 6, CellOfByte(value & 63)};
  }
  unsigned ValueOf(unsigned jumps, int landed) const {
    return std::min(jumps, layout_.maxJumps) << 6 | CellByteOf(landed);
  }
  const Entry* Find(const Board& b, unsigned layer) const {
    return seen_.Find(layout_.KeyOf(b), layer);
  }
  // Whether a board reached with `jumps` jumps from the position is worth going on from: within
  // the jump limit there must be room left for the jumps it still needs; without one, a hopeless
  // board is left out where the search prunes (point 10).
  bool Worth(const Board& b, unsigned jumps) const {
    if (limited_) return jumps + (prune_ ? JumpsNeeded(table_, b) : IsSolved(b) ? 0 : 1) <= limit_;
    return !prune_ || !IsHopeless(table_, b);
  }
  // Threads for a layer of `boards` boards: a small layer is not worth waking them for.
  int ThreadsFor(std::uint64_t boards) const {
    return static_cast<int>(std::min<std::uint64_t>(threads_, 1 + boards / 2048));
  }
  // Runs work(worker) on `threads` threads, this one among them; rethrows the first failure.
  template <class Work>
  void OnThreads(int threads, const Work& work);
  // Hands the boards of layer `layer` out to the threads, a chunk at a time: onChunk(worker,
  // nodes, first, last) for nodes[first .. last); at the end each thread calls onEnd(worker).
  // Stops early when stop_ is set.
  template <class OnChunk, class OnEnd>
  void ForLayer(int threads, unsigned layer, const OnChunk& onChunk, const OnEnd& onEnd);

  // Notes that the run's bound left out a board, or chains that might reach one.
  void NoteCut(Worker& worker) const {
    if (bound_ != kNoBound) worker.cut = true;
  }
  // Queues the boards that the chains of a node reach for layer `layer`; with `oneMoveFromSolved`
  // only those that one more move might solve (point 10).
  void Expand(Worker& worker, const Node& node, unsigned layer, bool oneMoveFromSolved);
  // Hands a board to its part's queue, adding the queue to the set when it is full.
  void Queue(Worker& worker, const Board& board, unsigned value, unsigned layer);
  // Adds a part's queue to the set; with `wait` false it leaves it for later if the part is busy.
  // False, with stop_ and full_ set, when the budget or the memory limit is reached.
  bool Flush(Worker& worker, std::size_t part, unsigned layer, bool wait);
  bool FlushAll(Worker& worker, unsigned layer);
  // Adds every board still waiting in the set, on `threads` threads; false as Flush.
  bool Drain(int threads, unsigned layer);
  // Counts the boards just added against the budget; false, with stop_ and full_ set, when the
  // set had no room for them or the budget is passed.
  bool WithinLimits(bool room, std::uint64_t added);
  // Keeps in `best` the solved board that a chain of the node reaches, if it beats it.
  void FindSolved(Worker& worker, const Node& node, BestSolved& best);
  // The jumps from the position to the board of layer `layer`.
  std::vector<Jump> Reconstruct(const Board& board, unsigned layer);
  // Checks for a cancel, and, on the first worker, tells the progress when it is due.
  void Poll(const Worker& worker, bool layerDone = false);

  // The steps of Run.
  // Queues layer 0: the position, and what the chains of the move under way reach. The best of
  // those chains that solves the board, if any: then it is the answer.
  BestSolved QueueLayerZero();
  // The best solved board that the chains of layer `layer` reach, from all the threads.
  BestSolved SolvedFromLayer(unsigned layer, int threads);
  // Stores layer `layer` + 1 from the chains of layer `layer`, or with `oneMoveFromSolved` only
  // its boards that one more move might solve; false when a limit stopped it. The set is to have
  // started the layer.
  bool StoreNextLayer(unsigned layer, int threads, bool oneMoveFromSolved);
  // The best solved board that layer `layer`, stored whole, holds.
  BestSolved SolvedInLayer(unsigned layer);
  // The result with `outcome` and the figures of the search so far.
  Result Finish(Result& result, Outcome outcome) const;
  // The answer in depth_ moves: the path to `best.node`, kept in `layer`, and its chain on.
  Result SolvedBy(Result& result, const BestSolved& best, unsigned layer);

  const Options& options_;
  const Position position_;
  const JumpTable& table_;
  const Layout layout_;
  const bool prune_;
  const bool limited_;    // a jump limit holds
  const unsigned limit_;  // the jumps a completion may take, when limited_
  const unsigned bound_;  // the most moves of a completion looked for, or kNoBound
  const int deepestBefore_;
  const std::uint64_t before_;  // the boards that the runs before this one stored
  const int threads_;
  const std::uint64_t maxBoards_;
  Set seen_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<std::uint64_t> boards_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> full_{false};        // the budget or the memory limit was reached
  std::atomic<bool> memoryFull_{false};  // the memory limit was
  int depth_ = 0;
  const std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point lastProgress_ = started_;
};

template <class Layout>
Search<Layout>::Search(const JumpTable& table, const Position& position, const Options& options,
                       const Layout& layout, bool prune, int jumpLimit, const RunStart& run)
    : options_(options),
      position_(position),
      table_(table),
      layout_(layout),
      prune_(prune && !options.storeLastLayer),
      limited_(jumpLimit != kNoJumpLimit),
      limit_(static_cast<unsigned>(std::max(jumpLimit, 0))),
      bound_(run.bound),
      deepestBefore_(run.deepestBefore),
      before_(run.boardsBefore),
      threads_(std::max(1, options.threads)),
      maxBoards_(options.positionBudget),
      seen_(run.memoryLimit != 0 ? run.memoryLimit : MemoryLimitOf(options),
            limited_ ? Set::Keep::KeepFewerJumps : Set::Keep::FirstLayer),
      boards_(run.boardsBefore),
      started_(run.started) {
  for (int t = 0; t < threads_; ++t) workers_.push_back(std::make_unique<Worker>(table_));
}

template <class Layout>
void Search<Layout>::Poll(const Worker& worker, bool layerDone) {
  StopIfCancelled(options_);
  if (!options_.progress || &worker != workers_[0].get()) return;
  const auto now = std::chrono::steady_clock::now();
  if (!layerDone && now - lastProgress_ < std::chrono::seconds(1)) return;
  lastProgress_ = now;
  SearchProgress progress;
  progress.layer = std::max(depth_, deepestBefore_);
  progress.boards = boards_.load();
  progress.bytes = seen_.bytes();
  progress.seconds = std::chrono::duration<double>(now - started_).count();
  options_.progress(progress);
}

template <class Layout>
template <class Work>
void Search<Layout>::OnThreads(int threads, const Work& work) {
  if (threads <= 1) {
    work(*workers_[0]);
    return;
  }
  std::mutex failureMutex;
  std::exception_ptr failure;
  const auto run = [&](Worker& worker) {
    try {
      work(worker);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
      stop_.store(true);
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (int t = 1; t < threads; ++t) helpers.emplace_back(run, std::ref(*workers_[t]));
  } catch (...) {
    stop_.store(true);
    for (std::thread& t : helpers) t.join();
    throw;
  }
  run(*workers_[0]);
  for (std::thread& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
}

template <class Layout>
template <class OnChunk, class OnEnd>
void Search<Layout>::ForLayer(int threads, unsigned layer, const OnChunk& onChunk,
                              const OnEnd& onEnd) {
  // The boards of a part are collected by whichever thread finds no chunk waiting, at most two
  // parts ahead of the chunks handed out, so that the threads share out every part and the
  // layer is never copied whole.
  using Nodes = std::shared_ptr<const typename Set::Entries>;
  constexpr std::size_t kPartsAhead = 2;
  std::mutex mutex;
  std::size_t nextPart = 0;
  std::deque<Nodes> ready;
  std::size_t readyAt = 0;  // the next board of ready.front() to hand out
  std::size_t collecting = 0;
  const auto take = [&](Nodes& nodes, std::size_t& first, std::size_t& last) {
    for (;;) {
      std::size_t part = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        while (!ready.empty() && readyAt == ready.front()->size) {
          ready.pop_front();
          readyAt = 0;
        }
        if (!ready.empty()) {
          nodes = ready.front();
          first = readyAt;
          last = std::min(first + kChunkNodes, nodes->size);
          readyAt = last;
          return true;
        }
        if (nextPart == Set::kParts && collecting == 0) return false;
        if (nextPart == Set::kParts || collecting >= kPartsAhead) {
          lock.unlock();
          if (stop_.load()) return false;
          std::this_thread::sleep_for(std::chrono::microseconds(20));
          continue;
        }
        part = nextPart++;
        ++collecting;
      }
      auto fresh = std::make_shared<typename Set::Entries>(seen_.Collect(part, layer));
      const std::lock_guard<std::mutex> lock(mutex);
      --collecting;
      if (fresh->size != 0) ready.push_back(std::move(fresh));
    }
  };
  OnThreads(threads, [&](Worker& worker) {
    Nodes nodes;
    std::size_t first = 0;
    std::size_t last = 0;
    while (!stop_.load(std::memory_order_relaxed) && take(nodes, first, last)) {
      Poll(worker);
      onChunk(worker, nodes->data, first, last);
    }
    if (!stop_.load()) onEnd(worker);
  });
}

// The piece that moved last is not moved again. A board N of layer d >= 1 (or of layer 0 other
// than the start) is kept with the square c of its value, where the piece of a chain that reached
// it from a board P in layer d - 1 (or the start) landed. A chain of that piece from N continues
// the chain from P: the two together are one chain of one piece from P, all of whose boards
// before the last are unsolved (N itself is, or the search would have ended at layer d, and the
// chain search passes through unsolved boards only). So the chain search of P reached every board
// that it reaches, and each of them is in layer d or an earlier one: none can be new in layer
// d + 1, and leaving those chains out changes nothing that the search keeps. Within the jump
// limit, the chain search of P reached each of them with no more jumps, and in layer d, so none
// can bring layer d + 1 fewer jumps than an entry it has; and a board that the lower bounds leave
// out on the way from N is left out on the way from P too (they fall by at most one a jump).
template <class Layout>
void Search<Layout>::Expand(Worker& worker, const Node& node, unsigned layer,
                            bool oneMoveFromSolved) {
  // The most moves that a board of this layer may still need: one in a first pass, and in a run
  // with a bound what the bound leaves (point 11).
  const unsigned most = oneMoveFromSolved    ? 1
                        : bound_ == kNoBound ? kNeverSolved
                        : layer >= bound_    ? 0
                                             : bound_ - layer;
  std::uint64_t movers = node.board.pieces;
  if (most < kNeverSolved) {
    // A move takes at most one cornered piece from its corner (lower_bounds.h): a board that a
    // chain reaches from a node with k >= 1 of them needs k moves at least, and that few only when
    // the chain is one of theirs; an unsolved one needs one at least.
    const std::uint64_t cornered = node.board.bellyUp & table_.neverJumpedOver;
    const auto k = static_cast<unsigned>(std::popcount(cornered));
    if (std::max(k, 1u) > most) {
      NoteCut(worker);
      return;
    }
    if (k == most) {
      movers = cornered;
      NoteCut(worker);
    }
  }
  const auto offer = [&](const ChainSearcher::State& s) {
    if (most >= kNeverSolved || MovesNeeded(table_, s.board) <= most) {
      Queue(worker, s.board, ValueOf(node.jumps + s.length, s.cell), layer);
    } else {
      NoteCut(worker);
    }
    return true;
  };
  for (std::uint64_t rest = movers; rest != 0; rest &= rest - 1) {
    const int cell = std::countr_zero(rest);
    // The piece that moved last reaches only boards of this layer or before (above).
    if (cell == node.landed || (table_.neighbours[cell] & node.board.pieces) == 0) continue;
    // A search that leaves nothing out has no board to weigh on the way.
    if (!prune_ && !limited_) {
      worker.chains.Chains(node.board, cell, offer);
      continue;
    }
    worker.chains.Chains(node.board, cell, offer, [&](const Board& b, unsigned length) {
      return Worth(b, node.jumps + length);
    });
  }
}

template <class Layout>
void Search<Layout>::Queue(Worker& worker, const Board& board, unsigned value, unsigned layer) {
  const auto key = layout_.KeyOf(board);
  const std::uint64_t hash = Layout::HashOf(key);
  const std::size_t part = Set::PartOf(hash);
  std::vector<Pending>& queue = worker.pending[part];
  queue.push_back({key, hash, value});
  // A busy part is left for later, but not for long.
  if (queue.size() >= kFlush) Flush(worker, part, layer, queue.size() >= 8 * kFlush);
}

template <class Layout>
bool Search<Layout>::WithinLimits(bool room, std::uint64_t added) {
  if (room && (added == 0 || boards_.fetch_add(added) + added <= maxBoards_)) return true;
  if (!room) memoryFull_.store(true);
  full_.store(true);
  stop_.store(true);
  return false;
}

template <class Layout>
bool Search<Layout>::Flush(Worker& worker, std::size_t part, unsigned layer, bool wait) {
  std::vector<Pending>& queue = worker.pending[part];
  if (queue.empty()) return true;
  std::uint64_t added = 0;
  const bool room = seen_.AddBatch(part, queue, layer, added, wait, worker.scratch);
  return WithinLimits(room, added);
}

template <class Layout>
bool Search<Layout>::FlushAll(Worker& worker, unsigned layer) {
  for (std::size_t part = 0; part < Set::kParts; ++part) {
    if (!Flush(worker, part, layer, true)) return false;
  }
  return true;
}

template <class Layout>
bool Search<Layout>::Drain(int threads, unsigned layer) {
  std::atomic<std::size_t> nextPart{0};
  OnThreads(threads, [&](Worker& worker) {
    for (std::size_t part; (part = nextPart.fetch_add(1)) < Set::kParts;) {
      if (stop_.load()) return;
      std::uint64_t added = 0;
      const bool room = seen_.Drain(part, layer, added, worker.scratch);
      if (!WithinLimits(room, added)) return;
    }
  });
  return !full_.load();
}

// Point 6 of the argument: the last layer is not stored. Before layer d + 1 is stored, the chains
// of layer d are searched for solved boards alone, from the shell-up pieces (a belly-up piece stays
// belly-up as it moves, only the pieces it jumps over turn, so no chain of it solves), and only
// from those that leave every belly-up piece a line to be jumped over along: during a chain the
// other pieces stay, so a jump over a piece q passes over the whole run of them that holds q on
// some line, from a square at one end of the run to a square at the other, neither holding one of
// them, and the run is at most four long (CanBeJumpedOver). If one is found, layer d + 1 is layer
// M of point 1, and the fewest jumps over its solved boards is the least of (kept jumps of a board
// of layer d + length of a chain from it to a solved board): the same least that storing layer
// d + 1 would keep (point 2). Only if none is found is layer d + 1 stored, and then it holds no
// solved board. With storeLastLayer the search stores the layer and looks at it instead
// (SolvedInLayer); both give the same moves and jumps.
template <class Layout>
void Search<Layout>::FindSolved(Worker& worker, const Node& node, BestSolved& best) {
  // During a chain only its piece moves, and every belly-up piece must be jumped over. Those
  // that no jump could pass over while all the pieces stay, `stuck`, need the chain's piece to
  // leave a gap, or they stop every chain (removing a piece from a line only shortens runs or
  // frees ends, so the rest stay jumpable).
  std::uint64_t stuck = 0;
  for (std::uint64_t b = node.board.bellyUp; b != 0; b &= b - 1) {
    const int q = std::countr_zero(b);
    if (!CanBeJumpedOver(table_, q, node.board.pieces & ~(std::uint64_t{1} << q))) {
      // A belly-up piece that no line of squares lets a jump pass over.
      if (!CanBeJumpedOver(table_, q, 0)) return;
      stuck |= std::uint64_t{1} << q;
    }
  }
  // A belly-up piece stays belly-up as it moves (only the pieces it jumps over turn), so only
  // the chains of the shell-up pieces can solve.
  for (std::uint64_t rest = node.board.pieces & ~node.board.bellyUp; rest != 0; rest &= rest - 1) {
    const int cell = std::countr_zero(rest);
    if (cell == node.landed || (table_.neighbours[cell] & node.board.pieces) == 0) continue;
    const std::uint64_t fixed = node.board.pieces & ~(std::uint64_t{1} << cell);
    bool possible = true;
    for (std::uint64_t b = stuck; b != 0 && possible; b &= b - 1) {
      const int q = std::countr_zero(b);
      possible = CanBeJumpedOver(table_, q, fixed & ~(std::uint64_t{1} << q));
    }
    if (!possible) continue;
    worker.chains.Chains(
        node.board, cell,
        [&](const ChainSearcher::State& s) {
          const unsigned jumps = node.jumps + s.length;
          if (s.solved && best.Beats(jumps, node.board)) {
            best.found = true;
            best.jumps = jumps;
            best.node = node.board;
            best.chain = worker.chains.ChainTo(worker.chains.last());
          }
          return true;
        },
        [&](const Board& b, unsigned length) { return Worth(b, node.jumps + length); });
  }
}

// Point 9 of the argument: the path. No parent is stored: the chain that reached a board N of
// layer d >= 1 with value (j, c) is found again by walking chains backwards from N, the piece on c
// moving back jump by jump (each jump checked forwards against the rules), through unsolved boards
// only, breadth first, until a board P with an entry of layer d - 1 and kept jumps j - (chain
// length). A chain of that piece into N from a board of layer d - 1 with j jumps in all exists by
// point 7 (within the jump limit too: the entries of layer d - 1 are done when layer d is made);
// backwards breadth first meets its start at its shortest chain length, and no path of d chains
// to N takes fewer than j jumps, so the condition is met there at the latest. A board of layer 0
// other than the start is found again by the chains of the piece on the last landing square from
// the start.
template <class Layout>
std::vector<Jump> Search<Layout>::Reconstruct(const Board& board, unsigned layer) {
  ChainSearcher& chains = workers_[0]->chains;
  std::vector<std::vector<Jump>> parts;  // the chains, last first
  Board child = board;
  for (unsigned d = layer;; --d) {
    const Entry* entry = Find(child, d);
    if (entry == nullptr) throw std::logic_error("solver: a kept board is not where it was kept");
    const Node node = NodeOf(*entry);
    if (d == 0) {
      if (child == position_.board) break;
      // Reached from the start by a chain of the piece on the last landing square.
      std::int32_t found = -1;
      chains.Chains(position_.board, position_.lastLanding, [&](const ChainSearcher::State& s) {
        if (s.board != child) return true;
        found = chains.last();
        return false;
      });
      if (found < 0 || chains.states()[found].length != node.jumps)
        throw std::logic_error("solver: a kept chain cannot be found again");
      parts.push_back(chains.ChainTo(found));
      break;
    }
    bool found = false;
    chains.ChainsInto(child, node.landed, [&](const ChainSearcher::State& s) {
      const Entry* before = Find(s.board, d - 1);
      if (before == nullptr || (Layout::ValueOf(*before) >> 6) + s.length != node.jumps)
        return true;
      parts.push_back(chains.ChainFrom(chains.last()));
      child = s.board;
      found = true;
      return false;
    });
    if (!found) throw std::logic_error("solver: a kept chain cannot be found again");
  }
  std::vector<Jump> jumps;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it)
    jumps.insert(jumps.end(), it->begin(), it->end());
  return jumps;
}

template <class Layout>
Result Search<Layout>::Finish(Result& result, Outcome outcome) const {
  result.outcome = outcome;
  if (outcome != Outcome::BudgetExhausted) result.positions = boards_.load();
  result.memoryLimitReached = memoryFull_.load();
  result.depth = depth_;
  result.peakBytes = seen_.bytes();
  return result;
}

template <class Layout>
Result Search<Layout>::SolvedBy(Result& result, const BestSolved& best, unsigned layer) {
  if (kOneWord && best.jumps >= layout_.maxJumps) throw NeedTwoWords{};
  result.moves = depth_;
  result.jumps = static_cast<int>(best.jumps);
  result.solution = Reconstruct(best.node, layer);
  result.solution.insert(result.solution.end(), best.chain.begin(), best.chain.end());
  result.movesRuledOut = depth_ - 1;
  return Finish(result, Outcome::Solved);
}

// Layer 0 is the board, and every board that the chains of the piece on the last landing square
// reach, for they go on with the move under way (point 5).
template <class Layout>
BestSolved Search<Layout>::QueueLayerZero() {
  const Board start = position_.board;
  Worker& first = *workers_[0];
  const bool moveUnderWay = position_.lastLanding != kNoCell;
  seen_.StartLayer(0);
  Queue(first, start, ValueOf(0, position_.lastLanding), 0);
  BestSolved best;
  if (!moveUnderWay) return best;
  first.chains.Chains(
      start, position_.lastLanding,
      [&](const ChainSearcher::State& s) {
        if (!s.solved) {
          Queue(first, s.board, ValueOf(s.length, s.cell), 0);
        } else if (!best.found || s.length < best.jumps) {
          best.found = true;
          best.jumps = s.length;
          best.chain = first.chains.ChainTo(first.chains.last());
        }
        return !stop_.load();
      },
      [&](const Board& b, unsigned length) { return Worth(b, length); });
  return best;
}

template <class Layout>
BestSolved Search<Layout>::SolvedFromLayer(unsigned layer, int threads) {
  for (auto& worker : workers_) worker->best = {};
  ForLayer(
      threads, layer,
      [&](Worker& worker, const Entry* nodes, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) FindSolved(worker, NodeOf(nodes[i]), worker.best);
      },
      [](Worker&) {});
  BestSolved best;
  for (auto& worker : workers_) {
    if (worker->best.found && best.Beats(worker->best.jumps, worker->best.node))
      best = std::move(worker->best);
  }
  return best;
}

template <class Layout>
bool Search<Layout>::StoreNextLayer(unsigned layer, int threads, bool oneMoveFromSolved) {
  const unsigned next = layer + 1;
  ForLayer(
      threads, layer,
      [&](Worker& worker, const Entry* nodes, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && !stop_.load(std::memory_order_relaxed); ++i)
          Expand(worker, NodeOf(nodes[i]), next, oneMoveFromSolved);
      },
      [&](Worker& worker) { FlushAll(worker, next); });
  if (!full_.load()) Drain(threads, next);
  if (full_.load()) return false;
  Poll(*workers_[0], true);
  return true;
}

template <class Layout>
BestSolved Search<Layout>::SolvedInLayer(unsigned layer) {
  BestSolved best;
  for (std::size_t part = 0; part < Set::kParts; ++part) {
    const auto entries = seen_.Collect(part, layer);
    for (std::size_t i = 0; i < entries.size; ++i) {
      const Node node = NodeOf(entries.data[i]);
      if (IsSolved(node.board) && best.Beats(node.jumps, node.board)) {
        best.found = true;
        best.jumps = node.jumps;
        best.node = node.board;
      }
    }
  }
  return best;
}

template <class Layout>
Result Search<Layout>::Run() {
  Result result;
  if (IsSolved(position_.board)) {
    Finish(result, Outcome::AlreadySolved);
    result.positions = 1;
    return result;
  }
  const BestSolved underWay = QueueLayerZero();
  if (underWay.found) {
    result.jumps = static_cast<int>(underWay.jumps);
    result.solution = underWay.chain;
    return Finish(result, Outcome::Solved);
  }
  Worker& first = *workers_[0];
  if (!FlushAll(first, 0) || !Drain(1, 0) || stop_.load())
    return Finish(result, Outcome::BudgetExhausted);
  std::uint64_t layerBoards = boards_.load() - before_;
  // Within the jump limit, a search that runs out of boards has seen every completion that fits.
  const Outcome noneLeft = limited_ ? Outcome::BeyondJumpLimit : Outcome::Unsolvable;
  // Within the jump limit each layer is stored in two passes (point 10); a run with a bound
  // leaves out what a first pass would (point 11), and a search without either stores it whole.
  const bool twoPasses = prune_ && limited_;
  for (depth_ = 1;; ++depth_) {
    if (static_cast<unsigned>(depth_) > layout_.maxLayer) {
      if (kOneWord) throw NeedTwoWords{};
      return Finish(result, Outcome::BudgetExhausted);
    }
    const auto layer = static_cast<unsigned>(depth_ - 1);
    const auto next = layer + 1;
    const int threads = ThreadsFor(layerBoards);
    const std::uint64_t whole = boards_.load();  // the layers stored whole
    // The chains of this layer are searched for solved boards before the next layer is stored:
    // if there are any, that layer is the last and need not be kept (point 6). Where the layers
    // are stored in two passes, the first pass over the layer before did it already, but for
    // layer 0.
    if (!options_.storeLastLayer && (!twoPasses || layer == 0)) {
      const BestSolved best = SolvedFromLayer(layer, threads);
      if (best.found) return SolvedBy(result, best, layer);
    }
    if (!options_.storeLastLayer) result.movesRuledOut = depth_;
    seen_.StartLayer(next);
    // In two passes: first the boards of the next layer that one more move might solve, which are
    // all that its chains are searched from for solved boards; and only if none of them is solved
    // in one more move, the rest (point 10).
    if (twoPasses) {
      if (!StoreNextLayer(layer, threads, true)) {
        result.positions = whole;
        return Finish(result, Outcome::BudgetExhausted);
      }
      const BestSolved best = SolvedFromLayer(next, ThreadsFor(boards_.load() - whole));
      if (best.found) {
        ++depth_;
        return SolvedBy(result, best, next);
      }
      result.movesRuledOut = depth_ + 1;
    }
    if (!StoreNextLayer(layer, threads, false)) {
      result.positions = whole;
      return Finish(result, Outcome::BudgetExhausted);
    }
    layerBoards = boards_.load() - whole;
    if (layerBoards == 0) return Finish(result, noneLeft);
    if (options_.storeLastLayer) {
      const BestSolved best = SolvedInLayer(next);
      if (best.found) return SolvedBy(result, best, next);
      result.movesRuledOut = depth_;
    }
  }
}

// Point 11 of the argument: runs with a bound on the moves (the argument at the top of
// solver.cpp). Without a jump limit, where the search prunes, it looks first for a completion of
// at most U moves, for U = a lower bound of the position's and up; a run stores a board of layer d
// only if d + MovesNeeded <= U. A run that finds a solved board has found the best completion,
// and one that runs out of boards without its bound leaving any out has proven that there is
// none; else the next run has the bound U + 1. Where the bound stops paying (a run that stored a
// thousand boards or more stored less than half as many again as the run before, as when a
// search sees nearly every board it can reach, proving that none is solved), the search is done
// once more without one.
//
// Point 12: beside the runs, the proof by the faces (face_invariants.h) visits the layouts of the
// pieces: after each run, once the runs have stored a few thousand boards, up to sixteen for every
// board they have stored so far, and all that are left before a search without a bound; it gives
// up where it would take more than a quarter of the memory limit. Once it has proven that no board
// without a belly-up piece can be reached, the position cannot be solved, in any number of moves
// and jumps; once it has failed, the runs go on as they would without it.
template <class Layout>
Result SearchWith(const Stage& stage, const Position& position, const Options& options,
                  const Layout& layout, const SearchChoice& choice, int jumpLimit) {
  RunStart run;
  const JumpTable table = BuildJumpTable(stage);
  if (!choice.prune || options.storeLastLayer || jumpLimit != kNoJumpLimit ||
      IsHopeless(table, position.board) || IsSolved(position.board)) {
    Search<Layout> search(table, position, options, layout, choice.prune, jumpLimit, run);
    return search.Run();
  }
  // The move under way may take a cornered piece from its corner at no new move.
  const unsigned needed = MovesNeeded(table, position.board);
  run.bound = std::max(1u, needed - (position.lastLanding != kNoCell ? 1 : 0));
  std::uint64_t peakBytes = 0;
  std::uint64_t storedBefore = 0;
  // No completion has fewer moves than the lower bound, nor as few as a run's bound when the run
  // found none within it.
  int ruledOut = static_cast<int>(run.bound) - 1;
  const std::uint64_t memoryLimit = MemoryLimitOf(options);
  FaceInvariantProof proof(table, position.board, choice.proveByFaces ? memoryLimit / 4 : 0);
  const auto proven = [&](std::uint64_t layouts) {
    if (proof.state() != FaceInvariantProof::State::Open) return false;
    const bool done = proof.Advance(layouts, options) == FaceInvariantProof::State::Proven;
    peakBytes = std::max(peakBytes, proof.peakBytes());
    return done;
  };
  const auto unsolvable = [&] {
    Result result;
    result.outcome = Outcome::Unsolvable;
    result.positions = run.boardsBefore;
    result.depth = run.deepestBefore;
    result.movesRuledOut = ruledOut;
    result.peakBytes = peakBytes;
    return result;
  };
  // Layouts the proof may have visited by the start of a run, for each board that the runs have
  // stored before it, once they have stored choice.proofFromBoards: a search smaller than that is
  // over about as soon as a proof would be, and most are (the hint's). A position that cannot be
  // solved has a few thousandths as many layouts as boards, so the runs end soon after the proof
  // starts; on one that can, the proof mostly fails within a few hundred layouts, a layout costing
  // about a board's time.
  constexpr std::uint64_t kLayoutsPerBoard = 16;
  for (std::uint64_t visits = 0;;) {
    if (proven(visits > proof.visited() ? visits - proof.visited() : 0)) return unsolvable();
    run.memoryLimit = memoryLimit - std::min(proof.bytes(), memoryLimit);
    Search<Layout> search(table, position, options, layout, choice.prune, jumpLimit, run);
    Result result = search.Run();
    peakBytes = std::max(peakBytes, result.peakBytes + proof.bytes());
    result.peakBytes = peakBytes;
    result.movesRuledOut = std::max(result.movesRuledOut, ruledOut);
    if (result.outcome != Outcome::Unsolvable || !search.CutByBound()) return result;
    ruledOut = static_cast<int>(run.bound);
    const std::uint64_t stored = result.positions - run.boardsBefore;
    const bool stopsPaying = stored >= 1000 && 2 * stored < 3 * storedBefore;
    storedBefore = stored;
    run.boardsBefore = result.positions;
    run.deepestBefore = std::max(run.deepestBefore, result.depth);
    run.bound = stopsPaying ? kNoBound : run.bound + 1;
    visits = stopsPaying                                 ? ~std::uint64_t{0}
             : run.boardsBefore < choice.proofFromBoards ? 0
                                                         : kLayoutsPerBoard * run.boardsBefore;
  }
}

}  // namespace

// Point 8 of the argument: kept jumps stop at 255 in the one-word form. A board kept at 255 is
// reached by no fewer than 255 jumps in its layer's moves, so it lies on no play of fewer jumps,
// and points 1 to 3 do not use jumps. If the best solved board found has 255 jumps or more, the
// whole search is done again in the two-word form (16 bits of jumps), and likewise past layer 127.
// Within a jump limit the same holds of the entries that a board may have in several layers: an
// entry kept at 255 came with more jumps than the board has on any play of fewer, so it never
// keeps the board of such a play out of a later layer (only an entry of no more jumps does).
Result SearchLayers(const Stage& stage, const Position& position, const Options& options,
                    const SearchChoice& choice, int jumpLimit) {
  if (!choice.twoWordsOnly && OneWordLayout::Fits(stage, position.board)) {
    OneWordLayout layout(stage);
    layout.maxLayer = choice.oneWordMaxLayer;
    layout.maxJumps = choice.oneWordMaxJumps;
    try {
      return SearchWith(stage, position, options, layout, choice, jumpLimit);
    } catch (const NeedTwoWords&) {
    }
  }
  return SearchWith(stage, position, options, TwoWordLayout(stage), choice, jumpLimit);
}

}  // namespace rirezur2::solver::detail
