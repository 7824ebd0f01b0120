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
// 7. What is kept, and threads. A board's entry in the set of seen boards (seen_set.h) holds its
//    layer and its value, the least of (jumps, landing square) over the chains that reached it
//    in that layer: the fewest jumps, and among the chains that take that few, the least square
//    where the chain's piece landed. Layers, counts and values are what they are whatever order
//    the boards come in, so the threads expand the boards of a layer and add what they reach at
//    once, part by part. Where the search picks one of several equal things it picks by the
//    boards, never by the order they came in: of the solved boards with the fewest jumps, the one
//    reached from the least board of the layer before (by its masks), the first in that board's
//    chain search; the path behind it is found again from the set (below). So the answer, the
//    solution, the boards stored and where a budget or a memory limit stops are the same whatever
//    the number of threads, and whichever of the two forms of packed_board.h keeps the boards.
// 8. Kept jumps stop at 255 in the one-word form. A board kept at 255 is reached by no fewer
//    than 255 jumps in its layer's moves, so it lies on no play of fewer jumps, and points 1 to 3
//    do not use jumps. If the best solved board found has 255 jumps or more, the whole search is
//    done again in the two-word form (16 bits of jumps), and likewise past layer 127.
// 9. The path. No parent is stored: the chain that reached a board N of layer d >= 1 with value
//    (j, c) is found again by walking chains backwards from N, the piece on c moving back jump by
//    jump (each jump checked forwards against the rules), through unsolved boards only, breadth
//    first, until a board P of layer d - 1 with kept jumps j - (chain length). A chain of that
//    piece into N from a board of layer d - 1 with j jumps in all exists by point 7; backwards
//    breadth first meets its start at its shortest chain length, and no path to N takes fewer
//    than j jumps, so the condition is met there at the latest. A board of layer 0 other than the
//    start is found again by the chains of the piece on the last landing square from the start.
//
// Inside a chain the moving piece's square follows from the board (it is the one piece not where
// it stood at the chain's start, or its own square when it came back), so the chain's breadth
// first search keeps boards alone.
//
// The piece that moved last is not moved again. A board N of layer d >= 1 (or of layer 0 other
// than the start) is kept with the square c of its value, where the piece of a chain that reached
// it from a board P in layer d - 1 (or the start) landed. A chain of that piece from N continues
// the chain from P: the two together are one chain of one piece from P, all of whose boards
// before the last are unsolved (N itself is, or the search would have ended at layer d, and the
// chain search passes through unsolved boards only). So the chain search of P reached every board
// that it reaches, and each of them is in layer d or an earlier one: none can be new in layer
// d + 1, and leaving those chains out changes nothing that the search keeps.

#include "solver/solver.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "model/model.h"
#include "solver/jump_table.h"
#include "solver/packed_board.h"
#include "solver/seen_set.h"
#include "solver/system.h"

namespace rirezur2::solver {

namespace {

using namespace detail;

// Thrown out of a search in the one-word form when it needs the two-word form (point 8).
struct NeedTwoWords {};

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
    std::uint64_t hash = 0;      // HashOf(board), where the chain search needed it
    std::int32_t previous = -1;  // the state this one was reached from
    std::uint16_t length = 0;    // jumps of the chain so far
    std::uint8_t cell = 0;       // the moving piece's square
    bool solved = false;
  };

  // Runs the chain search of the piece on `startCell`; `onState(state)` sees every board that a
  // chain reaches (each once, shortest chain first) and returns false to stop the search.
  template <class OnState>
  void Chains(const Board& board, int startCell, OnState&& onState);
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
      queue_.push_back(State{next, hash, static_cast<std::int32_t>(head),
                             static_cast<std::uint16_t>(length < 0xFFFF ? length + 1 : 0xFFFF),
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
        if (from == kNoBit || (to.pieces & ray.over[s]) != ray.over[s]) break;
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

bool BoardLess(const Board& a, const Board& b) {
  return a.pieces != b.pieces ? a.pieces < b.pieces : a.bellyUp < b.bellyUp;
}

// The best solved board found by the chains of some boards: the fewest jumps, then the least
// board they were reached from, then the first in that board's chain search.
struct SolvedFind {
  bool found = false;
  unsigned jumps = 0;
  Board node;               // the board of the layer before
  std::vector<Jump> chain;  // the chain from it
  bool Beats(unsigned j, const Board& from) const {
    return !found || j < jumps || (j == jumps && BoardLess(from, node));
  }
};

std::uint64_t MemoryLimitOf(const Options& options) {
  return options.memoryLimit != 0 ? options.memoryLimit : DefaultMemoryLimit();
}

template <class Layout>
class Search {
  static constexpr bool kOneWord = std::is_same_v<Layout, OneWordLayout>;

 public:
  Search(const Stage& stage, const Position& position, const Options& options,
         const Layout& layout);
  // The best completion of the position as the layers count it, without the jump limit.
  Result Run();

 private:
  using Set = SeenSet<Layout>;
  using Entry = typename Layout::Entry;
  using Pending = typename Set::Pending;

  // Boards a chunk: the unit of work between looks at the stop flags and the progress.
  static constexpr std::size_t kChunkNodes = 256;
  // Boards waiting for a part before they are added to it together.
  static constexpr std::size_t kFlush = 256;

  struct Node {
    Board board;
    unsigned jumps = 0;
    int landed = 0;
  };
  // The work of one thread: its chain searches, what they reached, and the boards it holds for
  // each part of the set.
  struct Worker {
    explicit Worker(const JumpTable& table) : chains(table) {}
    ChainSearcher chains;
    std::array<std::vector<Pending>, Set::kParts> pending;
    std::vector<Pending> scratch;
    SolvedFind found;
  };

  Node NodeOf(const Entry& e) const {
    const unsigned value = Layout::ValueOf(e);
    return {layout_.BoardOf(Layout::KeyOfEntry(e)), value >> 6, static_cast<int>(value & 63)};
  }
  unsigned ValueOf(unsigned jumps, int landed) const {
    return std::min(jumps, layout_.maxJumps) << 6 | static_cast<unsigned>(landed);
  }
  const Entry* Find(const Board& b) const { return seen_.Find(layout_.KeyOf(b)); }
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

  // Queues the boards that the chains of a node reach for layer `layer`.
  void Expand(Worker& worker, const Node& node, unsigned layer);
  // Hands a board to its part's queue, adding the queue to the set when it is full.
  void Queue(Worker& worker, const Board& board, unsigned value, unsigned layer);
  // Adds a part's queue to the set; with `wait` false it leaves it for later if the part is busy.
  // False, with stop_ and full_ set, when the budget or the memory limit is reached.
  bool Flush(Worker& worker, std::size_t part, unsigned layer, bool wait);
  bool FlushAll(Worker& worker, unsigned layer);
  // Adds every board still waiting in the set, on `threads` threads; false as Flush.
  bool Drain(int threads, unsigned layer);
  // Counts the boards just added; false, with stop_ and full_ set, when the set had no room for
  // them or the budget is passed.
  bool Count(bool room, std::uint64_t added);
  // The best solved board that a chain of the node reaches.
  void FindSolved(Worker& worker, const Node& node, SolvedFind& out);
  // The jumps from the position to the board of layer `layer`.
  std::vector<Jump> Reconstruct(const Board& board, unsigned layer);
  // Checks for a cancel, and, on the first worker, tells the progress when it is due.
  void Poll(const Worker& worker, bool layerDone = false);

  const Options& options_;
  const Position position_;
  const JumpTable table_;
  const Layout layout_;
  const int threads_;
  const std::uint64_t maxBoards_;
  Set seen_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<std::uint64_t> boards_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> full_{false};        // the budget or the memory limit was reached
  std::atomic<bool> memoryFull_{false};  // the memory limit was
  int depth_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastProgress_ = started_;
};

template <class Layout>
Search<Layout>::Search(const Stage& stage, const Position& position, const Options& options,
                       const Layout& layout)
    : options_(options),
      position_(position),
      table_(BuildJumpTable(stage)),
      layout_(layout),
      threads_(std::max(1, options.threads)),
      maxBoards_(options.positionBudget),
      seen_(MemoryLimitOf(options)) {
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
  progress.layer = depth_;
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

template <class Layout>
void Search<Layout>::Expand(Worker& worker, const Node& node, unsigned layer) {
  for (std::uint64_t rest = node.board.pieces; rest != 0; rest &= rest - 1) {
    const int cell = std::countr_zero(rest);
    // The piece that moved last reaches only boards of this layer or before (see the top).
    if (cell == node.landed || (table_.neighbours[cell] & node.board.pieces) == 0) continue;
    worker.chains.Chains(node.board, cell, [&](const ChainSearcher::State& s) {
      Queue(worker, s.board, ValueOf(node.jumps + s.length, s.cell), layer);
      return true;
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
bool Search<Layout>::Count(bool room, std::uint64_t added) {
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
  bool busy = false;
  const bool room = seen_.Hand(part, queue, layer, added, wait, busy, worker.scratch);
  return Count(room, added);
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
      if (!Count(room, added)) return;
    }
  });
  return !full_.load();
}

template <class Layout>
void Search<Layout>::FindSolved(Worker& worker, const Node& node, SolvedFind& out) {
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
    worker.chains.Chains(node.board, cell, [&](const ChainSearcher::State& s) {
      const unsigned jumps = node.jumps + s.length;
      if (s.solved && out.Beats(jumps, node.board)) {
        out.found = true;
        out.jumps = jumps;
        out.node = node.board;
        out.chain = worker.chains.ChainTo(worker.chains.last());
      }
      return true;
    });
  }
}

template <class Layout>
std::vector<Jump> Search<Layout>::Reconstruct(const Board& board, unsigned layer) {
  ChainSearcher& chains = workers_[0]->chains;
  std::vector<std::vector<Jump>> parts;  // the chains, last first
  Board child = board;
  for (unsigned d = layer;; --d) {
    const Entry* entry = Find(child);
    if (entry == nullptr || Layout::LayerOf(*entry) != d)
      throw std::logic_error("solver: a kept board is not where it was kept");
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
      const Entry* before = Find(s.board);
      if (before == nullptr || Layout::LayerOf(*before) != d - 1 ||
          (Layout::ValueOf(*before) >> 6) + s.length != node.jumps)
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
Result Search<Layout>::Run() {
  Result result;
  const auto finish = [&](Outcome outcome) {
    result.outcome = outcome;
    if (outcome != Outcome::BudgetExhausted) result.positions = boards_.load();
    result.memoryLimitReached = memoryFull_.load();
    result.depth = depth_;
    result.peakBytes = seen_.bytes();
    return result;
  };
  // The answer in depth_ moves: the path to `best.node`, kept in `layer`, and its chain on.
  const auto solvedBy = [&](const SolvedFind& best, unsigned layer) {
    if (kOneWord && best.jumps >= layout_.maxJumps) throw NeedTwoWords{};
    result.moves = depth_;
    result.jumps = static_cast<int>(best.jumps);
    result.solution = Reconstruct(best.node, layer);
    result.solution.insert(result.solution.end(), best.chain.begin(), best.chain.end());
    result.movesRuledOut = depth_ - 1;
    return finish(Outcome::Solved);
  };
  const Board start = position_.board;
  if (IsSolved(start)) {
    finish(Outcome::AlreadySolved);
    result.positions = 1;
    return result;
  }
  // Layer 0: the board, and every board that the chains of the piece on the last landing square
  // reach, for they go on with the move under way.
  Worker& first = *workers_[0];
  const bool going = position_.lastLanding >= 0;
  seen_.StartLayer(0);
  Queue(first, start, ValueOf(0, going ? position_.lastLanding : kNoBit), 0);
  if (going) {
    SolvedFind best;
    first.chains.Chains(start, position_.lastLanding, [&](const ChainSearcher::State& s) {
      if (!s.solved) {
        Queue(first, s.board, ValueOf(s.length, s.cell), 0);
      } else if (!best.found || s.length < best.jumps) {
        best.found = true;
        best.jumps = s.length;
        best.chain = first.chains.ChainTo(first.chains.last());
      }
      return !stop_.load();
    });
    if (best.found) {
      result.jumps = static_cast<int>(best.jumps);
      result.solution = best.chain;
      return finish(Outcome::Solved);
    }
  }
  if (!FlushAll(first, 0) || !Drain(1, 0) || stop_.load()) return finish(Outcome::BudgetExhausted);
  std::uint64_t layerBoards = boards_.load();
  for (depth_ = 1;; ++depth_) {
    if (static_cast<unsigned>(depth_) > layout_.maxLayer) {
      if (kOneWord) throw NeedTwoWords{};
      return finish(Outcome::BudgetExhausted);
    }
    const auto layer = static_cast<unsigned>(depth_ - 1);
    const int threads = ThreadsFor(layerBoards);
    // Before the next layer is stored, the chains of this one are searched for solved boards:
    // if there are any, that layer is the last and need not be kept.
    if (!options_.storeLastLayer) {
      for (auto& worker : workers_) worker->found = {};
      ForLayer(
          threads, layer,
          [&](Worker& worker, const Entry* nodes, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
              FindSolved(worker, NodeOf(nodes[i]), worker.found);
          },
          [](Worker&) {});
      SolvedFind best;
      for (auto& worker : workers_) {
        if (worker->found.found && best.Beats(worker->found.jumps, worker->found.node))
          best = std::move(worker->found);
      }
      if (best.found) return solvedBy(best, layer);
      result.movesRuledOut = depth_;
    }
    const std::uint64_t before = boards_.load();
    const auto next = static_cast<unsigned>(depth_);
    seen_.StartLayer(next);
    ForLayer(
        threads, layer,
        [&](Worker& worker, const Entry* nodes, std::size_t from, std::size_t to) {
          for (std::size_t i = from; i < to && !stop_.load(std::memory_order_relaxed); ++i)
            Expand(worker, NodeOf(nodes[i]), next);
        },
        [&](Worker& worker) { FlushAll(worker, next); });
    if (!full_.load()) Drain(threads, next);
    if (full_.load()) {
      result.positions = before;  // the layers stored whole
      return finish(Outcome::BudgetExhausted);
    }
    Poll(first, true);
    layerBoards = boards_.load() - before;
    if (layerBoards == 0) return finish(Outcome::Unsolvable);
    if (options_.storeLastLayer) {
      SolvedFind best;
      for (std::size_t part = 0; part < Set::kParts; ++part) {
        const auto entries = seen_.Collect(part, next);
        for (std::size_t i = 0; i < entries.size; ++i) {
          const Node node = NodeOf(entries.data[i]);
          if (IsSolved(node.board) && best.Beats(node.jumps, node.board)) {
            best.found = true;
            best.jumps = node.jumps;
            best.node = node.board;
          }
        }
      }
      if (best.found) return solvedBy(best, next);
      result.movesRuledOut = depth_;
    }
  }
}

template <class Layout>
Result SearchWith(const Stage& stage, const Position& position, const Options& options,
                  const Layout& layout) {
  Search<Layout> search(stage, position, options, layout);
  return search.Run();
}

// Which form keeps the boards: the one-word form where the stage allows it (with its limits),
// else, or when `twoWords`, the two-word form.
struct Forms {
  bool twoWords = false;
  unsigned maxLayer = OneWordLayout::kMaxLayer;
  unsigned maxJumps = OneWordLayout::kMaxJumps;
};

Result SearchLayers(const Stage& stage, const Position& position, const Options& options,
                    const Forms& forms) {
  if (!forms.twoWords && OneWordLayout::Fits(stage, position.board)) {
    OneWordLayout layout(stage);
    layout.maxLayer = forms.maxLayer;
    layout.maxJumps = forms.maxJumps;
    try {
      return SearchWith(stage, position, options, layout);
    } catch (const NeedTwoWords&) {
    }
  }
  return SearchWith(stage, position, options, TwoWordLayout(stage));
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
              result.memoryLimitReached = labels.size() < options.positionBudget;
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

namespace {

Result SolvePositionIn(const Stage& stage, const Position& position, const Options& options,
                       const Forms& forms) {
  const Board& b = position.board;
  if ((b.pieces & ~stage.squares) != 0 || (b.bellyUp & ~b.pieces) != 0)
    throw std::invalid_argument("solver: a piece off the squares of the stage");
  if (position.jumpsMade < 0 || position.jumpsMade > kJumpLimit)
    throw std::invalid_argument("solver: jumps made outside 0..99");
  if (position.lastLanding < -1 || position.lastLanding >= kCellCount ||
      (position.lastLanding >= 0 && ((b.pieces >> position.lastLanding) & 1) == 0))
    throw std::invalid_argument("solver: no piece on the last landing square");
  try {
    Result result = SearchLayers(stage, position, options, forms);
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
    result.memoryLimitReached = true;
    return result;
  }
}

}  // namespace

Result SolvePosition(const Stage& stage, const Position& position, const Options& options) {
  return SolvePositionIn(stage, position, options, {});
}

namespace detail {

Result SolvePositionInTwoWords(const Stage& stage, const Position& position,
                               const Options& options) {
  return SolvePositionIn(stage, position, options, {true});
}

Result SolvePositionWithOneWordLimits(const Stage& stage, const Position& position,
                                      const Options& options, unsigned maxLayer,
                                      unsigned maxJumps) {
  return SolvePositionIn(stage, position, options, {false, maxLayer, maxJumps});
}

}  // namespace detail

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
