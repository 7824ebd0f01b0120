// The exact solver's entry points, and the argument that its answer is exact.
//
// The solver's files, the search's first:
//   solver.h                the solver's interface to the rest of the game
//   solver.cpp              the entry points: they check the position, run the searches below,
//                           and turn a cancel or a lack of memory into an outcome
//   layer_search.h/.cpp     the search in layers by moves, with or without a limit on the jumps,
//                           and the choice of the board's form
//   chain_search.h          the chains of one piece, breadth first, forwards and backwards
//   lower_bounds.h          the moves and the jumps a board still needs, at least (point 10)
//   face_invariants.h/.cpp  the proof that a position cannot be solved from invariants of its
//                           faces, over the layouts of its pieces alone (point 12)
//   seen_set.h              the set of seen boards with their layers and values, cut into parts
//                           that threads add to at once
//   packed_board.h/.cpp     a board kept in one word or in two
//   jump_table.h/.cpp       the jump rules, tabulated for a stage
//   search_limits.h         the cancel and the memory limit that both searches obey
//   system.h/.cpp           every call into the operating system
//   stage_codes.h/.cpp      a Stage from cell codes, and the codes of the kept data's stages
//   generator.h/.cpp        the stage generator, which proves its stages with this solver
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
// 4. The jump limit. A play has at most 99 jumps, so a position in play has L = 99 - jumpsMade
//    left. If the best (M, J) above has J <= L it is also the best within the limit. If not, a
//    completion with more moves may still fit, and the layers cannot tell: they keep a board at
//    its fewest moves, not at its fewest jumps. A second search then runs the same layers within
//    the limit: no chain is followed past L jumps in all, and a board already kept in an earlier
//    layer is kept in this one too when it comes with fewer jumps than in every earlier layer (an
//    entry of the set for each such layer, seen_set.h). Then for any play P of at most L jumps,
//    the board after its k-th move has an entry of some layer d <= k with at most the jumps of
//    P's first k moves: so it is for k = 0 (point 5); the entry for k - 1 is expanded in its
//    layer, and its chains reach the board after the k-th move with no more jumps than P's (or,
//    for the piece that moved last, the chains of the board before it did so in the same layer,
//    see Expand), which is kept there unless an entry of no more jumps was kept before. So the
//    first layer with a solved board, M', is the fewest moves of a completion within the limit,
//    and the fewest jumps over its solved boards the fewest of those completions, as in point 2.
//    Every entry of layer d has at least d jumps and none more than L, so there are at most L + 1
//    layers; one that adds no entry shows that every completion within the limit has been seen,
//    and none exists: BeyondJumpLimit, which so never hides a completion that fits.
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
//    searched for solved boards alone, and only from the pieces whose chains can solve; if one is
//    found, layer d + 1 is layer M, and the fewest jumps over its solved boards is the least that
//    storing it would keep (point 2). The argument is written out beside Search::FindSolved in
//    layer_search.cpp.
// 7. What is kept, and threads. A board's entry in the set of seen boards (seen_set.h) holds its
//    layer and its value, the least of (jumps, landing square) over the chains that reached it
//    in that layer: the fewest jumps, and among the chains that take that few, the least square
//    where the chain's piece landed. Layers, counts and values are what they are whatever order
//    the boards come in (within the jump limit too: whether a layer makes an entry for a board
//    depends on the least jumps it brings and on the entries of the layers before, which are
//    done), so the threads expand the boards of a layer and add what they reach at once, part by
//    part. Where the search picks one of several equal things it picks by the
//    boards, never by the order they came in: of the solved boards with the fewest jumps, the one
//    reached from the least board of the layer before (by its masks), the first in that board's
//    chain search; the path behind it is found again from the set (below). So the answer, the
//    solution, the boards stored and where a budget or a memory limit stops are the same whatever
//    the number of threads, and whichever of the two forms of packed_board.h keeps the boards.
// 8. Kept jumps stop at 255 in the one-word form. A board kept at 255 lies on no play of fewer
//    jumps, and points 1 to 3 do not use jumps; if the best solved board has 255 jumps or more,
//    or the search passes layer 127, it is done again in the two-word form. The argument is
//    written out beside SearchLayers in layer_search.cpp.
// 9. The path. No parent is stored: the chain into each board of the path is found again by
//    walking chains backwards from it to a board of the layer before whose kept jumps add up,
//    which such a walk always reaches, by point 7. The argument is written out beside
//    Search::Reconstruct in layer_search.cpp.
// 10. Lower bounds. Unless the search stores the last layer (the stage generator's measure of
//    effort counts every board), it leaves out boards by the lower bounds of lower_bounds.h: a
//    hopeless board, which no play solves, and within the jump limit a board reached with j jumps
//    that needs more than L - j. Such a board lies on no completion (within the limit), and the
//    bounds fall by at most one a jump, so every board reached from it is left out as well: nothing
//    that a search without the bounds keeps on a best completion is missing, and no entry of it
//    changes (an arrival that sets the value of an entry on a best completion comes from a board on
//    one). The choices of points 7 and 9 look at such boards alone (a board of the layer before
//    whose jumps add up to those of a board on a best completion is on one itself), so the answer
//    and the solution are those of the search without the bounds. Within the jump limit the layer
//    after d is stored in two passes: first only the boards that one more move might solve,
//    MovesNeeded <= 1, whose entries are already whole (no node with two cornered pieces reaches
//    one, and from a node with one only that piece's chains do, so the first pass runs just those),
//    and whose chains are the only ones of the layer that can reach a solved board (point 6). If
//    one does, that layer is the last; if none does, the second pass adds the rest of the layer,
//    and what it adds again changes nothing. The argument of the bounds themselves is in
//    lower_bounds.h.
// 11. Runs with a bound. Without a jump limit, where the search prunes, it runs first with a
//    bound U on the moves, from a lower bound on the position's up (the move under way may take
//    one cornered piece away at no new move), and stores a board of layer d only if
//    d + MovesNeeded <= U; a node whose cornered pieces allow no such board is not expanded, and
//    one that has just as many as that allows only by their chains (the first pass of point 10
//    is this with U = d + 2). Every board of a completion of m <= U moves passes: after its k-th
//    move it lies in layer k or an earlier one, and needs m - k moves or fewer. And a run keeps
//    exactly the boards of the whole layers that pass, in the same layers and with the same
//    entries: every board on a shortest path to a board that passes, and every board of the layer
//    before from which a chain reaches it, passes too, the bound falling by at most one a move.
//    So if M <= U the run finds M, and the same best solved board and solution as a search
//    without the bound (point 10); if it finds none, M > U, and if besides its bound left out
//    nothing, it has seen every board: Unsolvable. Else the next run has the bound U + 1, so the
//    first run that finds a solved board has U = M. Where the bound stops paying (a run stores
//    little more than the one before), the search is done once more without one.
// 12. The proof by the faces. Call the set of squares that hold a board's pieces its layout.
//    Whether a jump can be made, and where it lands, depends on the layout alone; the faces ride
//    along: the moving piece keeps its face, the pieces jumped over turn. Number the pieces of the
//    position 0..P-1 and carry each number with its piece: a board is then its layout, the square
//    of each number, and its faces, a vector of GF(2)^P, to which a jump adds the vector e_R of
//    the numbers jumped over. The proof visits every layout that jumps reach from the position,
//    and keeps for each layout o the numbering and the faces F(o) of the first path of jumps that
//    reached it. For a jump from o to a layout o' reached before, it takes the renumbering t that
//    turns the numbers as the jump leaves them into those kept for o' (a permutation of 0..P-1,
//    linear on GF(2)^P), and the difference d = t(F(o) + e_R) + F(o'). W is the least subspace
//    that holds every such d and that every such t maps into itself. Then every board that jumps
//    reach, of layout o, has faces F(o) + w with w in W, in the numbering kept for o: the position
//    has F(o_0); a jump from faces F(o) + w gives t(F(o) + e_R + w) = F(o') + d + t(w), in
//    F(o') + W, or, when it is the jump by which o' was first reached, with t the identity and
//    d = 0, F(o') + w; the same jump taken back gives F(o) + t^-1(d + w'), and t^-1 maps W into
//    itself too (t has finite order, so t^-1 is a power of it). The proof looks at each jump
//    between two layouts once, from the one visited first, which is enough by the last remark. A
//    board without a belly-up piece has faces 0 in every numbering, so if for no layout o F(o)
//    lies in W, no jump sequence from the position reaches one: none of any number of moves and
//    jumps, so no play (a play is a jump sequence that stops at its first such board), within the
//    jump limit or not, and from a position in play as from a start (the move under way is jumps
//    like any other). That is Unsolvable as point 3 has it. If some F(o) lies in W the proof
//    tells nothing, for W may hold faces that no path brings (FaceInvariants in the tests shows a
//    stage where the faces of each layout are no coset of W), and the layers decide; W only
//    grows, so the first such layout ends the proof. When the proof is tried, beside the runs of
//    point 11 (SearchWith in layer_search.cpp), changes only how soon an answer comes, never what
//    it is, nor the solution.
//
// Two facts that the points use are argued beside the code they concern: inside a chain the
// moving piece's square follows from the board, so the chain search keeps boards alone
// (chain_search.h); and the piece that moved last is not moved again from a board, since every
// chain of it reaches only boards of that layer or before (Search::Expand in layer_search.cpp).

#include "solver/solver.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "model/model.h"
#include "solver/layer_search.h"
#include "solver/search_limits.h"
#include "solver/stage_codes.h"
#include "solver/system.h"

namespace rirezur2::solver {

namespace {

using namespace detail;

void CheckPosition(const Stage& stage, const Position& position) {
  const Board& b = position.board;
  if ((b.pieces & ~stage.squares) != 0 || (b.bellyUp & ~b.pieces) != 0)
    throw std::invalid_argument("solver: a piece off the squares of the stage");
  if (position.jumpsMade < 0 || position.jumpsMade > kJumpLimit)
    throw std::invalid_argument("solver: jumps made outside 0..99");
  if (position.lastLanding < -1 || position.lastLanding >= kCellCount ||
      (position.lastLanding >= 0 && ((b.pieces >> position.lastLanding) & 1) == 0))
    throw std::invalid_argument("solver: no piece on the last landing square");
}

Result SolvePositionIn(const Stage& stage, const Position& position, const Options& options,
                       const SearchChoice& choice) {
  CheckPosition(stage, position);
  try {
    Result result = SearchLayers(stage, position, options, choice);
    const int left = kJumpLimit - position.jumpsMade;
    if (result.outcome != Outcome::Solved || result.jumps <= left) return result;
    // The best completion takes more jumps than are left; one with more moves may still fit
    // (point 4). The first search's tables are gone by now.
    Result within = SearchLayers(stage, position, options, choice, left);
    within.positions += result.positions;
    within.depth = std::max(within.depth, result.depth);
    within.peakBytes = std::max(within.peakBytes, result.peakBytes);
    // No completion at all has fewer moves than the best one.
    within.movesRuledOut = std::max(within.movesRuledOut, result.moves - 1);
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

Result SolvePositionAs(const Stage& stage, const Position& position, const Options& options,
                       const SearchChoice& choice) {
  return SolvePositionIn(stage, position, options, choice);
}

Result SolvePositionUnpruned(const Stage& stage, const Position& position, const Options& options) {
  SearchChoice choice;
  choice.prune = false;
  return SolvePositionIn(stage, position, options, choice);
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
