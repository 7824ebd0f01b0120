#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <queue>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/stage_code.h"
#include "solver/face_invariants.h"
#include "solver/jump_table.h"
#include "solver/layer_search.h"
#include "solver/packed_board.h"
#include "solver/search_limits.h"
#include "solver/solver.h"
#include "solver/stage_codes.h"

namespace rirezur2::solver {
namespace {

// ---- A plain brute force, written from the rules of the game and nothing else ----------------
// A board is a string of 36 codes ('0' no square, '1' empty, '2' belly-up, '3' shell-up) in
// cell-index order. The state of play is the board and the square where the last jump landed (a
// jump from there continues the move). Dijkstra over these states, with the cost (moves, jumps)
// compared moves first, gives the best result; a solved board ends the play and is not expanded.

struct Plain {
  int x, y;
};
const std::vector<Plain> kNormalSteps = {{1, 0}, {-1, 0},  {0, 1},  {0, -1},
                                         {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
const std::vector<Plain> kVariantSteps = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}};

bool Inside(int x, int y) {
  return x >= 0 && x < 6 && y >= 0 && y < 6;
}
bool IsPiece(char c) {
  return c == '2' || c == '3';
}

// Every (landing cell, board after) of the piece at cell k.
std::vector<std::pair<int, std::string>> PlainJumps(const std::string& board, int k,
                                                    std::int32_t mode) {
  std::vector<std::pair<int, std::string>> out;
  const int x = k % 6, y = k / 6;
  for (const Plain& d : mode == 1 ? kNormalSteps : kVariantSteps) {
    int run = 0;
    while (Inside(x + (run + 1) * d.x, y + (run + 1) * d.y) &&
           IsPiece(board[(y + (run + 1) * d.y) * 6 + x + (run + 1) * d.x])) {
      ++run;
    }
    if (run < 1 || run > 4) continue;
    const int lx = x + (run + 1) * d.x, ly = y + (run + 1) * d.y;
    if (!Inside(lx, ly) || board[ly * 6 + lx] != '1') continue;
    std::string next = board;
    next[ly * 6 + lx] = board[k];
    next[k] = '1';
    for (int s = 1; s <= run; ++s) {
      char& c = next[(y + s * d.y) * 6 + x + s * d.x];
      c = c == '2' ? '3' : '2';
    }
    out.push_back({ly * 6 + lx, next});
  }
  return out;
}

bool PlainSolved(const std::string& board) {
  return board.find('2') == std::string::npos;
}

struct PlainResult {
  bool solvable = false;
  int moves = 0, jumps = 0;
};

PlainResult BruteForce(const std::string& start, std::int32_t mode, int lastLanding = -1) {
  using Cost = std::pair<int, int>;
  using State = std::pair<std::string, int>;
  std::map<State, Cost> best;
  std::priority_queue<std::pair<Cost, State>, std::vector<std::pair<Cost, State>>, std::greater<>>
      open;
  best[{start, lastLanding}] = {0, 0};
  open.push({{0, 0}, {start, lastLanding}});
  while (!open.empty()) {
    const auto [cost, state] = open.top();
    open.pop();
    if (best[state] < cost) continue;
    if (PlainSolved(state.first)) return {true, cost.first, cost.second};
    for (int k = 0; k < 36; ++k) {
      if (!IsPiece(state.first[k])) continue;
      for (const auto& [to, next] : PlainJumps(state.first, k, mode)) {
        const Cost c = {cost.first + (k == state.second ? 0 : 1), cost.second + 1};
        const State s = {next, to};
        auto it = best.find(s);
        if (it != best.end() && !(c < it->second)) continue;
        best[s] = c;
        open.push({c, s});
      }
    }
  }
  return {};
}

// The best play of at most `left` jumps: every state reachable with exactly j jumps, j = 0 ..
// left, with its fewest moves; the best solved one over all j, moves first.
PlainResult BruteForceWithin(const std::string& start, std::int32_t mode, int lastLanding,
                             int left) {
  using State = std::pair<std::string, int>;
  std::map<State, int> layer = {{{start, lastLanding}, 0}};
  PlainResult best;
  for (int j = 0; j <= left && !layer.empty(); ++j) {
    std::map<State, int> next;
    for (const auto& [state, moves] : layer) {
      if (PlainSolved(state.first)) {
        if (!best.solvable || moves < best.moves) best = {true, moves, j};
        continue;
      }
      for (int k = 0; k < 36; ++k) {
        if (!IsPiece(state.first[k])) continue;
        for (const auto& [to, board] : PlainJumps(state.first, k, mode)) {
          const int m = moves + (k == state.second ? 0 : 1);
          auto [it, added] = next.try_emplace({board, to}, m);
          if (!added && m < it->second) it->second = m;
        }
      }
    }
    layer = std::move(next);
  }
  return best;
}

std::string BoardString(const StageCodes& codes) {
  std::string s;
  for (std::int32_t c : codes) s += static_cast<char>('0' + c);
  return s;
}

StageCodes CodesOf(const std::array<const char*, 6>& rows) {
  StageCodes codes{};
  for (int k = 0; k < 36; ++k) codes[k] = rows[k / 6][k % 6] - '0';
  return codes;
}

// A random small stage: a few pieces on a little region of squares with some holes.
StageCodes RandomSmallStage(std::mt19937& rng) {
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  StageCodes codes{};
  const int w = 3 + below(3), h = 2 + below(3);
  const int ox = below(7 - w), oy = below(7 - h);
  std::vector<int> squares;
  for (int y = oy; y < oy + h; ++y) {
    for (int x = ox; x < ox + w; ++x) {
      if (below(10) < 9) squares.push_back(y * 6 + x);
    }
  }
  for (int k : squares) codes[k] = 1;
  const int pieces = std::min<int>(2 + below(5), static_cast<int>(squares.size()) - 1);
  for (int i = 0; i < pieces; ++i) {
    const std::size_t j = i + below(static_cast<int>(squares.size()) - i);
    std::swap(squares[i], squares[j]);
    codes[squares[i]] = below(2) == 0 ? 2 : 3;
  }
  return codes;
}

// Replays a solution with the brute force's own rules: every jump is legal, no board before the
// last is solved, the last one is, and the counts are the claimed ones.
void ExpectValidSolution(const StageCodes& codes, std::int32_t mode, const Result& r) {
  std::string board = BoardString(codes);
  int moves = 0;
  for (std::size_t j = 0; j < r.solution.size(); ++j) {
    ASSERT_FALSE(PlainSolved(board)) << "solved before jump " << j;
    const Jump& jump = r.solution[j];
    if (j == 0 || jump.from != r.solution[j - 1].to) ++moves;
    ASSERT_TRUE(IsPiece(board[jump.from])) << "jump " << j;
    bool legal = false;
    for (const auto& [to, next] : PlainJumps(board, jump.from, mode)) {
      if (to == jump.to) {
        board = next;
        legal = true;
      }
    }
    ASSERT_TRUE(legal) << "jump " << j << " from " << jump.from << " to " << jump.to;
  }
  EXPECT_TRUE(PlainSolved(board));
  EXPECT_EQ(moves, r.moves);
  EXPECT_EQ(static_cast<int>(r.solution.size()), r.jumps);
  EXPECT_EQ(CountMoves(r.solution), r.moves);
}

// A board string as the solver's board.
Board BoardOf(const std::string& s) {
  Board b;
  for (int k = 0; k < 36; ++k) {
    if (IsPiece(s[k])) b.pieces |= std::uint64_t{1} << k;
    if (s[k] == '2') b.bellyUp |= std::uint64_t{1} << k;
  }
  return b;
}

// The search without the proof by the faces: its layers alone prove that a position cannot be
// solved.
Result SolveWithoutTheFaces(const Stage& stage, const Position& position,
                            const Options& options = {}) {
  detail::SearchChoice choice;
  choice.proveByFaces = false;
  return detail::SolvePositionAs(stage, position, options, choice);
}

// The search with the proof by the faces tried from its first run on, as it is on large searches
// only.
Result SolveWithTheFacesAtOnce(const Stage& stage, const Position& position,
                               const Options& options = {}) {
  detail::SearchChoice choice;
  choice.proofFromBoards = 0;
  return detail::SolvePositionAs(stage, position, options, choice);
}

// Replays the completion of a position: legal jumps, nothing solved before the last, solved
// after it, the claimed counts (the continuation of the move under way counts no move), and no
// more jumps than are left.
void ExpectValidCompletion(const std::string& start, int lastLanding, int left, std::int32_t mode,
                           const Result& r) {
  std::string board = start;
  int moves = 0, landed = lastLanding;
  for (std::size_t j = 0; j < r.solution.size(); ++j) {
    ASSERT_FALSE(PlainSolved(board)) << "solved before jump " << j;
    const Jump& jump = r.solution[j];
    if (jump.from != landed) ++moves;
    bool legal = false;
    for (const auto& [to, next] : PlainJumps(board, jump.from, mode)) {
      if (IsPiece(board[jump.from]) && to == jump.to) {
        board = next;
        legal = true;
      }
    }
    ASSERT_TRUE(legal) << "jump " << j << " from " << jump.from << " to " << jump.to;
    landed = jump.to;
  }
  EXPECT_TRUE(PlainSolved(board));
  EXPECT_EQ(moves, r.moves);
  EXPECT_EQ(static_cast<int>(r.solution.size()), r.jumps);
  EXPECT_LE(r.jumps, left);
}

// Positions from random plays against the brute force: a random stage, a few random jumps (none
// solving it), with the square where the last one landed or without, and a count of jumps made
// that is often just about what the best completion needs, so that the limit cuts in. Under the
// limit the answer is the best completion that fits, which may have more moves than the best one
// without it; BeyondJumpLimit is the brute force finding no completion within the jumps left.
// The search that leaves out boards by its lower bounds gives the very answer and solution of the
// search that does not, and of the search without the proof by the faces and with it from the
// first run on; a search within the jumps left tells its memory and how far it got.
TEST(SolverCrossCheck, AgreesWithBruteForceOnPositionsFromRandomPlays) {
  int longerToFit = 0, pruned = 0, byFaces = 0;
  for (std::int32_t mode : {1, 2}) {
    std::mt19937 rng(20261220u + static_cast<unsigned>(mode));
    auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int solved = 0, going = 0, beyond = 0, unsolvable = 0;
    for (int i = 0; i < 1000; ++i) {
      const StageCodes codes = RandomSmallStage(rng);
      std::string board = BoardString(codes);
      int landed = -1, played = 0;
      for (int n = below(7); n > 0 && !PlainSolved(board); --n) {
        std::vector<std::tuple<int, int, std::string>> options;
        for (int k = 0; k < 36; ++k) {
          if (!IsPiece(board[k])) continue;
          for (auto& [to, next] : PlainJumps(board, k, mode)) {
            if (!PlainSolved(next)) options.emplace_back(k, to, next);
          }
        }
        if (options.empty()) break;
        // Often the piece that landed last goes on, as in a chain.
        std::size_t pick = static_cast<std::size_t>(below(static_cast<int>(options.size())));
        for (std::size_t o = 0; o < options.size(); ++o) {
          if (std::get<0>(options[o]) == landed && below(2) == 0) pick = o;
        }
        landed = std::get<1>(options[pick]);
        board = std::get<2>(options[pick]);
        ++played;
      }
      if (below(4) == 0) landed = -1;
      const PlainResult free = BruteForce(board, mode, landed);
      int made = played;
      if (free.solvable && below(3) != 0) made = std::clamp(99 - free.jumps + below(4) - 1, 0, 99);
      if (below(8) == 0) made = 99;
      const int left = 99 - made;
      SCOPED_TRACE("mode " + std::to_string(mode) + " position " + std::to_string(i) + " " + board +
                   " landed " + std::to_string(landed) + " made " + std::to_string(made));
      const Stage stage = StageFromCodes(codes, mode);
      const Result r = SolvePosition(stage, {BoardOf(board), landed, made});
      // Boards kept in one word or in two, the search is the same.
      const Result wide = detail::SolvePositionInTwoWords(stage, {BoardOf(board), landed, made});
      EXPECT_EQ(wide.outcome, r.outcome);
      EXPECT_EQ(std::make_pair(wide.moves, wide.jumps), std::make_pair(r.moves, r.jumps));
      EXPECT_EQ(wide.solution, r.solution);
      EXPECT_EQ(wide.positions, r.positions);
      // Nor does one word that keeps at most 4 jumps a board, which gives up on plays of 4 or
      // more and does them again in two.
      const Result capped =
          detail::SolvePositionWithOneWordLimits(stage, {BoardOf(board), landed, made}, {}, 127, 4);
      EXPECT_EQ(capped.outcome, r.outcome);
      EXPECT_EQ(std::make_pair(capped.moves, capped.jumps), std::make_pair(r.moves, r.jumps));
      EXPECT_EQ(capped.solution, r.solution);
      const Result unpruned = detail::SolvePositionUnpruned(stage, {BoardOf(board), landed, made});
      EXPECT_EQ(unpruned.outcome, r.outcome);
      EXPECT_EQ(std::make_pair(unpruned.moves, unpruned.jumps), std::make_pair(r.moves, r.jumps));
      EXPECT_EQ(unpruned.solution, r.solution);
      pruned += r.positions < unpruned.positions ? 1 : 0;
      const Result layered = SolveWithoutTheFaces(stage, {BoardOf(board), landed, made});
      const Result faces = SolveWithTheFacesAtOnce(stage, {BoardOf(board), landed, made});
      for (const Result* other : {&layered, &faces}) {
        EXPECT_EQ(other->outcome, r.outcome);
        EXPECT_EQ(std::make_pair(other->moves, other->jumps), std::make_pair(r.moves, r.jumps));
        EXPECT_EQ(other->solution, r.solution);
      }
      byFaces += faces.positions < layered.positions ? 1 : 0;
      if (free.solvable && free.jumps > left) {  // the search within the jumps left ran
        EXPECT_GT(r.peakBytes, 0u);
        EXPECT_GE(r.movesRuledOut, free.moves - 1);
      }
      if (PlainSolved(board)) {
        EXPECT_EQ(r.outcome, Outcome::AlreadySolved);
        continue;
      }
      if (!free.solvable) {
        EXPECT_EQ(r.outcome, Outcome::Unsolvable);
        ++unsolvable;
        continue;
      }
      const PlainResult within =
          free.jumps <= left ? free : BruteForceWithin(board, mode, landed, left);
      if (!within.solvable) {
        EXPECT_EQ(r.outcome, Outcome::BeyondJumpLimit);
        EXPECT_EQ(std::make_pair(r.moves, r.jumps), std::make_pair(free.moves, free.jumps));
        ++beyond;
        continue;
      }
      ASSERT_EQ(r.outcome, Outcome::Solved);
      EXPECT_EQ(std::make_pair(r.moves, r.jumps), std::make_pair(within.moves, within.jumps));
      ExpectValidCompletion(board, landed, left, mode, r);
      ++solved;
      going += !r.solution.empty() && r.solution[0].from == landed ? 1 : 0;
      longerToFit += within.moves > free.moves ? 1 : 0;
    }
    // The sample must reach every kind of answer and the move under way going on.
    EXPECT_GT(solved, 100) << "mode " << mode;
    EXPECT_GT(going, 20) << "mode " << mode;
    EXPECT_GT(beyond, 50) << "mode " << mode;
    EXPECT_GT(unsolvable, 100) << "mode " << mode;
  }
  // And the limit forcing a play with more moves than the best, which is rare.
  EXPECT_GE(longerToFit, 3);
  EXPECT_GT(pruned, 200);
  EXPECT_GT(byFaces, 800);
}

TEST(Solver, SolvePositionRefusesWhatNoPlayReaches) {
  const Stage stage =
      StageFromCodes(CodesOf({"321000", "000000", "000000", "000000", "000000", "000000"}), 1);
  const Board b = stage.start;
  EXPECT_THROW(SolvePosition(stage, {b, -1, 100}), std::invalid_argument);
  EXPECT_THROW(SolvePosition(stage, {b, -1, -1}), std::invalid_argument);
  EXPECT_THROW(SolvePosition(stage, {b, 2, 0}), std::invalid_argument);   // no piece there
  EXPECT_THROW(SolvePosition(stage, {b, 36, 0}), std::invalid_argument);  // no such cell
  EXPECT_THROW(SolvePosition(stage, {{b.pieces | 1u << 8, b.bellyUp}, -1, 0}),
               std::invalid_argument);  // a piece off the squares
  EXPECT_EQ(SolvePosition(stage, {b, 0, 98}).outcome, Outcome::Solved);
  EXPECT_EQ(SolvePosition(stage, {b, 0, 99}).outcome, Outcome::BeyondJumpLimit);
}

// A cancel set before the search, or by another thread while it runs, stops it. (The cornered
// stage is proven unsolvable at once where the search prunes; storing the last layer, it is not,
// and the proof takes seconds.)
TEST(Solver, CancelStopsTheSearch) {
  const StageCodes codes = CodesOf({"200111", "001111", "131110", "113311", "113311", "011131"});
  const Stage stage = StageFromCodes(codes, 1);
  std::atomic<bool> cancel{true};
  Options options;
  options.storeLastLayer = true;
  options.cancel = &cancel;
  options.positionBudget = 4'000'000;  // in case the cancel is missed
  EXPECT_EQ(Solve(stage, options).outcome, Outcome::Cancelled);
  cancel = false;
  std::thread canceller([&cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    cancel = true;
  });
  const Result r = Solve(stage, options);
  canceller.join();
  EXPECT_EQ(r.outcome, Outcome::Cancelled);
}

// The solver against the brute force on several hundred random small stages of each mode, with
// and without the lower bounds that leave out boards, and without the proof by the faces and with
// it from the first run on.
TEST(SolverCrossCheck, AgreesWithBruteForceOnRandomSmallStages) {
  for (std::int32_t mode : {1, 2}) {
    std::mt19937 rng(20240600u + static_cast<unsigned>(mode));
    int solvable = 0, unsolvable = 0, multiMove = 0, pruned = 0, byFaces = 0;
    for (int i = 0; i < 500; ++i) {
      const StageCodes codes = RandomSmallStage(rng);
      SCOPED_TRACE("mode " + std::to_string(mode) + " stage " + std::to_string(i) + " " +
                   BoardString(codes));
      const Stage stage = StageFromCodes(codes, mode);
      const Result r = Solve(stage);
      const Result unpruned = detail::SolvePositionUnpruned(stage, {stage.start, -1, 0});
      EXPECT_EQ(unpruned.outcome, r.outcome);
      EXPECT_EQ(std::make_pair(unpruned.moves, unpruned.jumps), std::make_pair(r.moves, r.jumps));
      EXPECT_EQ(unpruned.solution, r.solution);
      pruned += r.positions < unpruned.positions ? 1 : 0;
      const Result layered = SolveWithoutTheFaces(stage, {stage.start, -1, 0});
      const Result faces = SolveWithTheFacesAtOnce(stage, {stage.start, -1, 0});
      for (const Result* other : {&layered, &faces}) {
        EXPECT_EQ(other->outcome, r.outcome);
        EXPECT_EQ(std::make_pair(other->moves, other->jumps), std::make_pair(r.moves, r.jumps));
        EXPECT_EQ(other->solution, r.solution);
      }
      byFaces += faces.positions < layered.positions ? 1 : 0;
      const std::string start = BoardString(codes);
      if (PlainSolved(start)) {
        EXPECT_EQ(r.outcome, Outcome::AlreadySolved);
        continue;
      }
      const PlainResult plain = BruteForce(start, mode);
      if (!plain.solvable) {
        EXPECT_EQ(r.outcome, Outcome::Unsolvable);
        ++unsolvable;
        continue;
      }
      ASSERT_EQ(r.outcome, Outcome::Solved);
      EXPECT_EQ(std::make_pair(r.moves, r.jumps), std::make_pair(plain.moves, plain.jumps));
      ExpectValidSolution(codes, mode, r);
      ++solvable;
      multiMove += r.moves > 1 ? 1 : 0;
    }
    // The sample must exercise both answers, more than single moves and the pruning to mean
    // anything.
    EXPECT_GT(solvable, 100) << "mode " << mode;
    EXPECT_GT(unsolvable, 20) << "mode " << mode;
    EXPECT_GT(multiMove, 30) << "mode " << mode;
    EXPECT_GT(pruned, 50) << "mode " << mode;
    EXPECT_GT(byFaces, 200) << "mode " << mode;
  }
}

// Hand-made stages whose answer is known from the rules.
TEST(Solver, KnownStages) {
  struct Case {
    const char* name;
    std::int32_t mode;
    std::array<const char*, 6> rows;
    Outcome outcome;
    int moves, jumps;
  } cases[] = {
      {"one jump turns the only belly-up piece",
       1,
       {"321000", "000000", "000000", "000000", "000000", "000000"},
       Outcome::Solved,
       1,
       1},
      {"a run of two is jumped in one go",
       1,
       {"322100", "000000", "000000", "000000", "000000", "000000"},
       Outcome::Solved,
       1,
       1},
      {"a run of four is the longest",
       1,
       {"322221", "000000", "000000", "000000", "000000", "000000"},
       Outcome::Solved,
       1,
       1},
      {"two jumps of one piece are one move",
       1,
       {"321210", "000000", "000000", "000000", "000000", "000000"},
       Outcome::Solved,
       1,
       2},
      {"a hole stops the jump",
       1,
       {"320100", "000000", "000000", "000000", "000000", "000000"},
       Outcome::Unsolvable,
       0,
       0},
      {"normal mode jumps the diagonal up-right",
       1,
       {"001000", "020000", "300000", "000000", "000000", "000000"},
       Outcome::Solved,
       1,
       1},
      {"variant mode has no up-right diagonal",
       2,
       {"001000", "020000", "300000", "000000", "000000", "000000"},
       Outcome::Unsolvable,
       0,
       0},
      {"variant mode jumps the diagonal down-right",
       2,
       {"300000", "020000", "001000", "000000", "000000", "000000"},
       Outcome::Solved,
       1,
       1},
      {"nothing belly-up",
       1,
       {"331000", "000000", "000000", "000000", "000000", "000000"},
       Outcome::AlreadySolved,
       0,
       0},
      {"a lone belly-up piece has nothing to jump",
       1,
       {"211111", "111111", "000000", "000000", "000000", "000000"},
       Outcome::Unsolvable,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Solve(StageFromCodes(CodesOf(c.rows), c.mode));
    EXPECT_EQ(r.outcome, c.outcome);
    if (c.outcome == Outcome::Solved) {
      EXPECT_EQ(r.moves, c.moves);
      EXPECT_EQ(r.jumps, c.jumps);
      ExpectValidSolution(CodesOf(c.rows), c.mode, r);
    }
  }
}

// A play of the piece on A over B onto C, then over D onto E is one move A-CE; a second piece
// starts a move of its own.
TEST(Solver, MoveTextsUseTheBoardsLetters) {
  const Stage stage =
      StageFromCodes(CodesOf({"321210", "000000", "303100", "000000", "000000", "000000"}), 1);
  const SquareNames names = NameSquaresOfMask(stage.squares);
  EXPECT_EQ(names[0], "A");
  EXPECT_EQ(names[4], "E");
  EXPECT_EQ(names[5], "");
  EXPECT_EQ(names[12], "F");
  EXPECT_EQ(names[15], "H");
  const std::vector<Jump> jumps = {{0, 2}, {2, 4}, {12, 15}};
  EXPECT_EQ(MoveTexts(names, jumps), (std::vector<std::string>{"A-CE", "F-H"}));
  EXPECT_EQ(CountMoves(jumps), 2);
  // Back and forth by one piece stays one move.
  EXPECT_EQ(MoveTexts(names, {{0, 2}, {2, 0}}), (std::vector<std::string>{"A-CA"}));
}

TEST(Solver, NamesRunOnToLowerCaseLetters) {
  StageCodes codes{};
  codes.fill(1);
  const SquareNames names = NameSquaresOfMask(StageFromCodes(codes, 1).squares);
  EXPECT_EQ(names[25], "Z");
  EXPECT_EQ(names[26], "a");
  EXPECT_EQ(names[35], "j");
}

TEST(Solver, ApplyJumpRefusesWhatTheRulesForbid) {
  const Stage stage =
      StageFromCodes(CodesOf({"321000", "000000", "000000", "000000", "000000", "000000"}), 1);
  const Board after = ApplyJump(stage, stage.start, {0, 2});
  EXPECT_EQ(after.pieces, (1u << 1) | (1u << 2));
  EXPECT_EQ(after.bellyUp, 0u);
  EXPECT_THROW(ApplyJump(stage, stage.start, {0, 1}), std::invalid_argument);  // onto a piece
  EXPECT_THROW(ApplyJump(stage, stage.start, {2, 0}),
               std::invalid_argument);  // from an empty square
  // The jump table behind them: the piece on A can only jump over B onto C, the one on B nowhere.
  const detail::JumpTable table = detail::BuildJumpTable(stage);
  std::array<detail::JumpTo, 8> found;
  ASSERT_EQ(detail::JumpsFrom(table, stage.start.pieces, 0, found), 1);
  EXPECT_EQ(found[0].to, 2);
  EXPECT_EQ(found[0].over, 1u << 1);
  EXPECT_EQ(detail::JumpsFrom(table, stage.start.pieces, 1, found), 0);
}

// A stage that cannot be solved makes the search that stores every layer see every board that jumps
// can reach, and nothing else: the count must be the number of boards a plain search over single
// jumps finds. These reach more than a hundred thousand boards, so the set of seen boards doubles
// several times on the way (a board lost or kept twice there would change the count), and the
// search leaves out the chains of the piece that moved last (a new board among them would be
// missing from the count). The search that prunes sees at once that the cornered belly-up piece can
// never be turned, and stores the start board alone.
TEST(Solver, AProofOfUnsolvabilitySeesEveryReachableBoard) {
  struct Case {
    std::int32_t mode;
    std::array<const char*, 6> rows;  // the belly-up piece in the corner has nothing to jump
  } cases[] = {
      {1, {"200111", "001311", "131310", "113311", "111111", "111000"}},
      {2, {"200111", "001311", "131310", "113311", "111111", "111000"}},
  };
  for (const Case& c : cases) {
    const StageCodes codes = CodesOf(c.rows);
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " " + BoardString(codes));
    std::unordered_set<std::string> seen = {BoardString(codes)};
    std::vector<std::string> open = {BoardString(codes)};
    bool anySolved = false;
    while (!open.empty()) {
      const std::string board = std::move(open.back());
      open.pop_back();
      for (int k = 0; k < 36; ++k) {
        if (!IsPiece(board[k])) continue;
        for (auto& [to, next] : PlainJumps(board, k, c.mode)) {
          anySolved = anySolved || PlainSolved(next);
          if (seen.insert(next).second) open.push_back(std::move(next));
        }
      }
    }
    ASSERT_FALSE(anySolved);
    ASSERT_GT(seen.size(), 100'000u);
    Options everyBoard;
    everyBoard.storeLastLayer = true;
    const Result r = Solve(StageFromCodes(codes, c.mode), everyBoard);
    EXPECT_EQ(r.outcome, Outcome::Unsolvable);
    EXPECT_EQ(r.positions, seen.size());
    const Result pruned = Solve(StageFromCodes(codes, c.mode));
    EXPECT_EQ(pruned.outcome, Outcome::Unsolvable);
    EXPECT_EQ(pruned.positions, 1u);
  }
}

// A stage that cannot be solved although no belly-up piece is stuck for good. Without the proof by
// the faces, the runs with a bound on the moves find nothing, and once they stop paying a search
// without a bound proves it, as the brute force does; the proof by the faces proves it before they
// have stored as many boards, and after the first run where it is tried from the start.
TEST(Solver, RunsWithABoundOnTheMovesGiveWayToAProof) {
  const StageCodes codes = CodesOf({"111031", "111011", "113302", "201131", "000000", "000000"});
  ASSERT_FALSE(BruteForce(BoardString(codes), 1).solvable);
  const Stage stage = StageFromCodes(codes, 1);
  const Result r = SolveWithoutTheFaces(stage, {stage.start, -1, 0});
  EXPECT_EQ(r.outcome, Outcome::Unsolvable);
  EXPECT_GE(r.movesRuledOut, 12);
  Options everyBoard;
  everyBoard.storeLastLayer = true;
  const Result all = Solve(stage, everyBoard);
  EXPECT_EQ(all.outcome, Outcome::Unsolvable);
  // The runs before the proof stored boards of their own.
  EXPECT_GT(r.positions, all.positions);
  const Result byFaces = Solve(stage);
  EXPECT_EQ(byFaces.outcome, Outcome::Unsolvable);
  EXPECT_LT(byFaces.positions, all.positions);
  const Result atOnce = SolveWithTheFacesAtOnce(stage, {stage.start, -1, 0});
  EXPECT_EQ(atOnce.outcome, Outcome::Unsolvable);
  EXPECT_LT(atOnce.positions, all.positions / 10);
}

// Every board that single jumps reach from a board, by the brute force's rules, up to the first
// with no belly-up piece: whether there is one, and else the layouts of the pieces of them all (bit
// k: a piece on cell k).
struct Reach {
  bool solvable = false;
  std::unordered_set<std::uint64_t> layouts;
};
Reach ReachByJumps(const std::string& start, std::int32_t mode) {
  Reach reach;
  std::unordered_set<std::string> seen = {start};
  std::vector<std::string> open = {start};
  while (!open.empty()) {
    const std::string board = std::move(open.back());
    open.pop_back();
    reach.layouts.insert(BoardOf(board).pieces);
    for (int k = 0; k < 36; ++k) {
      if (!IsPiece(board[k])) continue;
      for (auto& [to, next] : PlainJumps(board, k, mode)) {
        if (PlainSolved(next)) {
          reach.solvable = true;
          return reach;
        }
        if (seen.insert(next).second) open.push_back(std::move(next));
      }
    }
  }
  return reach;
}

// The proof by the faces against every board that single jumps reach, on random small stages of
// both modes: it never calls a stage that can be solved unsolvable; it proves nearly all of those
// that cannot be, having visited every layout of the pieces that jumps reach.
TEST(FaceInvariants, NeverRuleOutAReachableSolvedBoard) {
  for (std::int32_t mode : {1, 2}) {
    std::mt19937 rng(20270101u + static_cast<unsigned>(mode));
    int solvable = 0, unsolvable = 0, proven = 0;
    for (int i = 0; i < 3000; ++i) {
      const StageCodes codes = RandomSmallStage(rng);
      const std::string start = BoardString(codes);
      if (PlainSolved(start)) continue;
      SCOPED_TRACE("mode " + std::to_string(mode) + " stage " + start);
      const Stage stage = StageFromCodes(codes, mode);
      const detail::JumpTable table = detail::BuildJumpTable(stage);
      detail::FaceInvariantProof proof(table, stage.start, std::uint64_t{1} << 30);
      const auto state = proof.Advance(~std::uint64_t{0}, {});
      const Reach reach = ReachByJumps(start, mode);
      if (reach.solvable) {
        EXPECT_EQ(state, detail::FaceInvariantProof::State::Failed);
        ++solvable;
        continue;
      }
      ++unsolvable;
      if (state != detail::FaceInvariantProof::State::Proven) continue;
      ++proven;
      EXPECT_EQ(proof.visited(), reach.layouts.size());
    }
    EXPECT_GT(solvable, 600) << "mode " << mode;
    EXPECT_GT(unsolvable, 1500) << "mode " << mode;
    EXPECT_GT(proven, unsolvable * 98 / 100) << "mode " << mode;
  }
}

// The invariants are sums over GF(2): where the pieces can only go round one another, taking their
// faces along, a layout's faces need not be all the sums of a few of them. On this block of nine
// squares six pieces reach 24 boards, six at each of 4 layouts, and the faces of a board with none
// belly-up are one of those sums. The proof fails; the layers prove it, as the brute force does.
TEST(FaceInvariants, FailWhereTheFacesAreNoCosetAndTheLayersProveIt) {
  const StageCodes codes = CodesOf({"000000", "000000", "003120", "002220", "001120", "000000"});
  const Reach reach = ReachByJumps(BoardString(codes), 1);
  ASSERT_FALSE(reach.solvable);
  ASSERT_EQ(reach.layouts.size(), 4u);
  const Stage stage = StageFromCodes(codes, 1);
  const detail::JumpTable table = detail::BuildJumpTable(stage);
  detail::FaceInvariantProof proof(table, stage.start, std::uint64_t{1} << 30);
  EXPECT_EQ(proof.Advance(~std::uint64_t{0}, {}), detail::FaceInvariantProof::State::Failed);
  const Result r = Solve(stage);
  EXPECT_EQ(r.outcome, Outcome::Unsolvable);
  EXPECT_GT(r.positions, 0u);
}

// A stage of 282 624 boards that cannot be solved, with no cornered piece: the proof by the faces
// decides it from its 1 104 layouts; the layers alone see every board; the answer is the same.
TEST(FaceInvariants, ProveAStageOfManyBoardsFromItsLayouts) {
  const Stage stage =
      StageFromCodes(CodesOf({"301110", "222230", "110130", "212010", "111100", "000000"}), 1);
  const Result r = Solve(stage);
  EXPECT_EQ(r.outcome, Outcome::Unsolvable);
  EXPECT_LT(r.positions, 10'000u);
  Options everyBoard;
  everyBoard.storeLastLayer = true;
  const Result all = Solve(stage, everyBoard);
  EXPECT_EQ(all.outcome, Outcome::Unsolvable);
  EXPECT_EQ(all.positions, 282'624u);
}

// The proof takes no more memory than it is given, failing instead, and stops at a cancel.
TEST(FaceInvariants, StopAtTheMemoryLimitAndTheCancel) {
  const Stage stage =
      StageFromCodes(CodesOf({"301110", "222230", "110130", "212010", "111100", "000000"}), 1);
  const detail::JumpTable table = detail::BuildJumpTable(stage);
  for (const std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{16} << 10}) {
    detail::FaceInvariantProof proof(table, stage.start, limit);
    EXPECT_EQ(proof.Advance(~std::uint64_t{0}, {}), detail::FaceInvariantProof::State::Failed);
    EXPECT_LE(proof.peakBytes(), limit);
    EXPECT_EQ(proof.bytes(), 0u);
  }
  detail::FaceInvariantProof proof(table, stage.start, std::uint64_t{1} << 30);
  EXPECT_EQ(proof.Advance(100, {}), detail::FaceInvariantProof::State::Open);
  EXPECT_EQ(proof.visited(), 100u);
  std::atomic<bool> cancel{true};
  Options options;
  options.cancel = &cancel;
  EXPECT_THROW(proof.Advance(~std::uint64_t{0}, options), detail::CancelledSearch);
  // With too little memory for the proof and the layers, the search says so.
  Options small;
  small.memoryLimit = 64u << 10;
  const Result r = Solve(stage, small);
  EXPECT_EQ(r.outcome, Outcome::BudgetExhausted);
  EXPECT_TRUE(r.memoryLimitReached);
}

TEST(Solver, StopsAtThePositionBudget) {
  // A full board with a scatter of pieces reaches far more than ten boards.
  const StageCodes codes = CodesOf({"111111", "123321", "132231", "123321", "111111", "111111"});
  Options options;
  options.positionBudget = 10;
  const Result r = Solve(StageFromCodes(codes, 1), options);
  EXPECT_EQ(r.outcome, Outcome::BudgetExhausted);
  EXPECT_LE(r.positions, 10u);
}

// On a crowded board single boards reach many thousands of others by chains of one piece, more
// than the search gathers in one chunk; the whole search must still come through, with the last
// layer stored or not, and with the same answer.
TEST(Solver, CrowdedBoardWithLongChains) {
  const StageCodes codes = CodesOf({"111111", "123321", "132231", "123321", "111111", "111111"});
  Options all;
  all.storeLastLayer = true;
  const Result stored = Solve(StageFromCodes(codes, 1), all);
  ASSERT_EQ(stored.outcome, Outcome::Solved);
  EXPECT_GT(stored.positions, 100'000u);
  ExpectValidSolution(codes, 1, stored);
  const Result lean = Solve(StageFromCodes(codes, 1));
  ASSERT_EQ(lean.outcome, Outcome::Solved);
  EXPECT_EQ(std::make_pair(lean.moves, lean.jumps), std::make_pair(stored.moves, stored.jumps));
  EXPECT_LT(lean.positions, stored.positions);
  ExpectValidSolution(codes, 1, lean);
}

// The threads share out the chunks of a layer as they come; the answer, the solution and the
// boards stored are the same whatever their number, on a solved stage, positions in play (with the
// search within the jumps left among them, finding a completion and finding none), an unsolvable
// stage, and searches stopped by the budget and by the memory limit, with boards kept in two words
// (the crowded board has too many squares and pieces for one) and in one. The cornered stage's
// proofs store every layer, which the lower bounds would cut short.
TEST(Solver, ThreadsChangeNothingInTheResult) {
  const Stage crowded =
      StageFromCodes(CodesOf({"111111", "123321", "132231", "123321", "111111", "111111"}), 1);
  const Stage cornered =
      StageFromCodes(CodesOf({"200111", "001311", "131310", "113311", "111111", "111000"}), 2);
  // Proven by the layers after the proof by the faces failed, and by the faces after a run.
  const Stage noCoset =
      StageFromCodes(CodesOf({"000000", "000000", "003120", "002220", "001120", "000000"}), 1);
  const Stage manyBoards =
      StageFromCodes(CodesOf({"301110", "222230", "110130", "212010", "111100", "000000"}), 1);
  // Normal stage 113 of the shipped set: 8 moves 11 jumps, a play of 9 moves 10 jumps besides.
  const Stage shipped =
      StageFromCodes(CodesOf({"000000", "013322", "022333", "000023", "011133", "000000"}), 1);
  struct Case {
    const char* name;
    const Stage& stage;
    Position position;
    Outcome outcome;
    std::uint64_t budget;
    std::uint64_t memory = 0;
    bool storeLastLayer = false;
  } cases[] = {
      {"solved", crowded, {crowded.start, -1, 0}, Outcome::Solved, ~0ull},
      {"in play",
       crowded,
       {ApplyJump(crowded, crowded.start, {7, 25}), 25, 40},
       Outcome::Solved,
       ~0ull},
      {"within the jumps left",
       crowded,
       {ApplyJump(crowded, crowded.start, {7, 25}), 25, 95},
       Outcome::Solved,
       ~0ull},
      {"solved in one word", shipped, {shipped.start, -1, 0}, Outcome::Solved, ~0ull},
      {"within the jumps left in one word",
       shipped,
       {shipped.start, -1, 89},
       Outcome::Solved,
       ~0ull},
      {"beyond the jumps left", shipped, {shipped.start, -1, 90}, Outcome::BeyondJumpLimit, ~0ull},
      {"unsolvable", cornered, {cornered.start, -1, 0}, Outcome::Unsolvable, ~0ull, 0, true},
      {"unsolvable by the faces", noCoset, {noCoset.start, -1, 0}, Outcome::Unsolvable, ~0ull},
      {"unsolvable by the faces, runs before",
       manyBoards,
       {manyBoards.start, -1, 0},
       Outcome::Unsolvable,
       ~0ull},
      {"budget", crowded, {crowded.start, -1, 0}, Outcome::BudgetExhausted, 30'000, 0, true},
      {"budget in one word",
       cornered,
       {cornered.start, -1, 0},
       Outcome::BudgetExhausted,
       50'000,
       0,
       true},
      {"memory limit",
       cornered,
       {cornered.start, -1, 0},
       Outcome::BudgetExhausted,
       ~0ull,
       1u << 20,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options one;
    one.positionBudget = c.budget;
    one.memoryLimit = c.memory;
    one.storeLastLayer = c.storeLastLayer;
    const Result expected = SolvePosition(c.stage, c.position, one);
    ASSERT_EQ(expected.outcome, c.outcome);
    EXPECT_EQ(expected.memoryLimitReached, c.memory != 0);
    for (int threads : {2, 3, 8}) {
      Options options = one;
      options.threads = threads;
      const Result r = SolvePosition(c.stage, c.position, options);
      EXPECT_EQ(r.outcome, expected.outcome) << threads;
      EXPECT_EQ(std::make_pair(r.moves, r.jumps), std::make_pair(expected.moves, expected.jumps));
      EXPECT_EQ(r.solution, expected.solution) << threads;
      EXPECT_EQ(r.positions, expected.positions) << threads;
      EXPECT_EQ(r.movesRuledOut, expected.movesRuledOut) << threads;
      EXPECT_EQ(r.memoryLimitReached, expected.memoryLimitReached) << threads;
    }
  }
}

// Progress comes after every layer, in order, and ends with what the result says.
TEST(Solver, ProgressFollowsTheLayers) {
  const StageCodes codes = CodesOf({"111111", "123321", "132231", "123321", "111111", "111111"});
  std::vector<SearchProgress> seen;
  Options options;
  options.progress = [&seen](const SearchProgress& p) { seen.push_back(p); };
  const Result r = Solve(StageFromCodes(codes, 1), options);
  ASSERT_EQ(r.outcome, Outcome::Solved);
  ASSERT_GE(seen.size(), static_cast<std::size_t>(r.moves - 1));
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GE(seen[i].layer, seen[i - 1].layer);
    EXPECT_GE(seen[i].boards, seen[i - 1].boards);
    EXPECT_GE(seen[i].seconds, seen[i - 1].seconds);
  }
  EXPECT_EQ(seen.back().boards, r.positions);
  EXPECT_LE(seen.back().bytes, r.peakBytes);
}

// A search that reaches its memory limit stops, says so, and tells how far it got.
TEST(Solver, StopsAtTheMemoryLimit) {
  const StageCodes codes = CodesOf({"200111", "001111", "131110", "113311", "113311", "011131"});
  Options options;
  options.storeLastLayer = true;  // the lower bounds would prove it unsolvable at once
  options.memoryLimit = 24u << 20;
  const Result r = Solve(StageFromCodes(codes, 1), options);
  EXPECT_EQ(r.outcome, Outcome::BudgetExhausted);
  EXPECT_LE(r.peakBytes, options.memoryLimit);
  EXPECT_GT(r.positions, 100'000u);
  EXPECT_GE(r.movesRuledOut, 2);
}

// Kept jumps that stop at a cap lose nothing below it, and a search that passes the one-word
// form's limits on layers or kept jumps is done again in two words: the answer, the solution and
// the boards stored are those of the search within the form's own limits.
TEST(Solver, PastTheOneWordLimitsTheAnswerStaysTheSame) {
  struct Limits {
    unsigned layers, jumps;
  } limits[] = {{1, 255}, {2, 255}, {127, 2}, {127, 4}, {127, 7}};
  int deep = 0, longPlays = 0;  // past the layers of {2, 255}, past the jumps of {127, 7}
  for (std::int32_t mode : {1, 2}) {
    std::mt19937 rng(20261221u + static_cast<unsigned>(mode));
    for (int i = 0; i < 300; ++i) {
      const Stage stage = StageFromCodes(RandomSmallStage(rng), mode);
      const Result expected = Solve(stage);
      if (expected.outcome != Outcome::Solved || expected.moves < 2) continue;
      for (const Limits& l : limits) {
        SCOPED_TRACE("mode " + std::to_string(mode) + " stage " + std::to_string(i) + " layers " +
                     std::to_string(l.layers) + " jumps " + std::to_string(l.jumps));
        const Result r = detail::SolvePositionWithOneWordLimits(stage, {stage.start, -1, 0}, {},
                                                                l.layers, l.jumps);
        EXPECT_EQ(r.outcome, expected.outcome);
        EXPECT_EQ(std::make_pair(r.moves, r.jumps), std::make_pair(expected.moves, expected.jumps));
        EXPECT_EQ(r.solution, expected.solution);
        EXPECT_EQ(r.positions, expected.positions);
      }
      deep += expected.moves >= 3 ? 1 : 0;
      longPlays += expected.jumps >= 7 ? 1 : 0;
    }
  }
  EXPECT_GT(deep, 30);
  EXPECT_GT(longPlays, 10);
}

// A board packs into one word and back, the same way with BMI2's instructions as without.
TEST(Solver, BoardsPackIntoOneWordAndBack) {
  std::mt19937_64 rng(20261220u);
  int packed = 0;
  for (int i = 0; i < 20000; ++i) {
    Stage stage;
    stage.squares = rng() & ((std::uint64_t{1} << 36) - 1);
    stage.start.pieces = stage.squares & rng() & (rng() | rng());
    stage.start.bellyUp = stage.start.pieces & rng();
    if (stage.start.pieces == 0 || !detail::OneWordLayout::Fits(stage, stage.start)) continue;
    const detail::OneWordLayout portable(stage, detail::PortablePacking());
    const detail::OneWordLayout fastest(stage, detail::FastestPacking());
    const std::uint64_t key = portable.KeyOf(stage.start);
    ASSERT_EQ(fastest.KeyOf(stage.start), key);
    ASSERT_EQ(portable.BoardOf(key), stage.start);
    ASSERT_EQ(fastest.BoardOf(key), stage.start);
    ASSERT_NE(key, 0u);
    ASSERT_EQ(key & ~detail::OneWordLayout::kKeyMask, 0u);
    ++packed;
  }
  EXPECT_GT(packed, 10000);
}

// Each code on a cell, as the stage takes it: a square, a piece, a belly-up piece; a code outside
// 0..3 (as a selected piece on a working board) counts as no square.
TEST(Solver, StageFromCodesTakesEachCode) {
  struct Case {
    std::int32_t code;
    bool square, piece, bellyUp;
  };
  const Case cases[] = {{CellNone, false, false, false},
                        {CellEmpty, true, false, false},
                        {CellBellyUp, true, true, true},
                        {CellShellUp, true, true, false},
                        {CellBellyUpSelected, false, false, false},
                        {CellShellUpSelected, false, false, false},
                        {-1, false, false, false}};
  for (const Case& c : cases) {
    for (const int k : {0, 17, 35}) {
      SCOPED_TRACE(std::to_string(c.code) + " on cell " + std::to_string(k));
      StageCodes codes{};
      codes[static_cast<std::size_t>(k)] = c.code;
      const Stage stage = StageFromCodes(codes, kVariantMode);
      const std::uint64_t bit = std::uint64_t{1} << k;
      EXPECT_EQ(stage.mode, kVariantMode);
      EXPECT_EQ(stage.squares, c.square ? bit : 0u);
      EXPECT_EQ(stage.start.pieces, c.piece ? bit : 0u);
      EXPECT_EQ(stage.start.bellyUp, c.bellyUp ? bit : 0u);
    }
  }
}

// The boards of the cross-check with the brute force (the same seeds), at every level, go to a
// stage code and back to the same stage.
TEST(SolverCrossCheck, ItsBoardsGoToAStageCodeAndBack) {
  for (std::int32_t mode : {1, 2}) {
    std::mt19937 rng(20240600u + static_cast<unsigned>(mode));
    for (int i = 0; i < 500; ++i) {
      const CodedStage stage{mode, 1 + i % 5, RandomSmallStage(rng)};
      const StageCodeReading reading = ReadStageCode(WriteStageCode(stage));
      ASSERT_FALSE(reading.fault) << BoardString(stage.cells);
      EXPECT_EQ(reading.stage, stage) << BoardString(stage.cells);
    }
  }
}

}  // namespace
}  // namespace rirezur2::solver
