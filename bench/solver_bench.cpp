// The solver as a user waits for it: the time and the memory to the answer for a fixed list of
// stages, with one thread, two, and every core this process may use; the wall time of proving
// both shipped sets; the hint's wait from positions reached in play; and the time to make a new
// stage of each level in each mode (新しい面を作る); and proofs that random stages of 10 to 60
// million boards cannot be solved, beside a plain layered search.
//
//   build/bench/rirezur2_solver_bench
//   build/bench/rirezur2_solver_bench --benchmark_filter=HintInPlay
//
// "MiB" is the most memory the search's tables took (Result::peakBytes); the whole process's peak
// is best read from /usr/bin/time -v around rirezur2-solve, as the README does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "solver/generator.h"
#include "solver/jump_table.h"
#include "solver/solver.h"
#include "solver/stage_codes.h"
#include "storage/data_files.h"
#include "tools/tool_support.h"

namespace {

using namespace rirezur2;

struct BenchStage {
  std::string name;
  std::int32_t mode;
  solver::StageCodes codes;
  bool everyBoard =
      false;  // stores the last layer and leaves out nothing (Options::storeLastLayer)
};

solver::StageCodes CodesOf(const std::array<const char*, 6>& rows) {
  solver::StageCodes codes{};
  for (int k = 0; k < 36; ++k) codes[k] = rows[k / 6][k % 6] - '0';
  return codes;
}

// The hard stages of bench/stages (20 to 25 squares, 13 pieces, 6 to 9 moves and 10 to 13 jumps,
// made with the generator's candidates), two shipped stages, and a stage that cannot be solved
// because its belly-up piece sits in a corner that nothing can jump out of or over: the lower
// bounds see it at once, and its proof with every board stored stores more than twelve million.
std::vector<BenchStage> Stages() {
  std::vector<BenchStage> list;
  for (std::int32_t mode : {kNormalMode, kVariantMode}) {
    const std::string path = std::string(RIREZUR2_BENCH_STAGES) + "/hard-" +
                             (mode == kNormalMode ? "normal" : "variant") + ".txt";
    auto data = std::make_unique<KeptData>();
    const auto bytes = ReadWholeFile(path);
    if (!bytes || ReadStageSetFile(*bytes, mode, *data)) continue;
    const auto stages = solver::StagesOfSet(*data, mode);
    for (std::size_t n = 0; n < stages.size(); ++n) {
      list.push_back({std::string("hard ") + tools::SetName(mode) + " " + std::to_string(n + 1),
                      mode, stages[n]});
    }
  }
  list.push_back({"normal113", kNormalMode,
                  CodesOf({"000000", "013322", "022333", "000023", "011133", "000000"})});
  list.push_back({"variant53", kVariantMode,
                  CodesOf({"000000", "002100", "000202", "001223", "002312", "002131"})});
  for (const bool everyBoard : {false, true}) {
    list.push_back(
        {everyBoard ? "cornered (unsolvable), every board stored" : "cornered (unsolvable)",
         kNormalMode, CodesOf({"200111", "001111", "131110", "113311", "113311", "011131"}),
         everyBoard});
  }
  return list;
}

const std::vector<BenchStage>& List() {
  static const std::vector<BenchStage> list = Stages();
  return list;
}

// One stage of the list: range(0) is its index, range(1) the threads (0 for every core this
// process may use).
void BM_Solve(benchmark::State& state) {
  if (static_cast<std::size_t>(state.range(0)) >= List().size()) {
    state.SkipWithError("no such stage (are the files of bench/stages there?)");
    return;
  }
  const BenchStage& b = List()[state.range(0)];
  const solver::Stage stage = solver::StageFromCodes(b.codes, b.mode);
  solver::Options options;
  options.threads = state.range(1) == 0 ? solver::UsableCores() : static_cast<int>(state.range(1));
  options.storeLastLayer = b.everyBoard;
  solver::Result r;
  for (auto _ : state) {
    r = solver::Solve(stage, options);
    benchmark::DoNotOptimize(r.moves);
  }
  std::string answer = "not decided";
  if (r.outcome == solver::Outcome::Solved)
    answer = std::to_string(r.moves) + " moves " + std::to_string(r.jumps) + " jumps";
  if (r.outcome == solver::Outcome::Unsolvable) answer = "unsolvable";
  state.SetLabel(b.name + ": " + answer);
  state.counters["threads"] = options.threads;
  state.counters["MiB"] = static_cast<double>(r.peakBytes) / (1 << 20);
  state.counters["boards"] = static_cast<double>(r.positions);
}
void Arguments(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 2, 0}) {
    for (int i = 0; i < 10; ++i) b->Args({i, threads});
  }
}
BENCHMARK(BM_Solve)->Apply(Arguments)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Proving both shipped sets, every stage to its optimum, one stage a thread on every core (wall
// time).
void BM_ProveShippedSets(benchmark::State& state) {
  auto data = std::make_unique<KeptData>();
  if (const auto fault = LoadData(*data, MyPath(RIREZUR2_SHIPPED_DATA))) {
    state.SkipWithError(fault->Message().c_str());
    return;
  }
  const int threads = solver::UsableCores();
  std::uint64_t positions = 0;
  for (auto _ : state) {
    for (std::int32_t mode : kModes) {
      const auto stages = solver::StagesOfSet(*data, mode);
      for (const solver::Result& r : solver::SolveStages(stages, mode, {}, threads)) {
        positions += r.positions;
      }
    }
  }
  state.counters["threads"] = threads;
  state.counters["boards"] =
      static_cast<double>(positions) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProveShippedSets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A new stage as the game makes one for the player: range(0) the mode, range(1) the level (6 for
// 達人) and range(2) the threads, on the shipped set of the mode, as many requests as kRequests,
// one seed each (the same seeds for every number of threads). The time is the median request's;
// "largest" the slowest request's, in seconds; "fewest", "median" and "most" the moves of the
// stages made, beside "shipped_fewest", "shipped_median" and "shipped_most" of the shipped stages
// of the level (for 達人 the five hardest of the set); the rest are a request's mean: candidates
// drawn, decided, stopped above the level's band or its moves, not decided within the budget, and
// the most memory one candidate's search took.
constexpr int kRequests = 21;

double Median(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The moves of the shipped stages of a level; for 達人, of the five hardest stages of the set.
std::vector<int> ShippedMoves(const KeptData& data, std::int32_t mode, int level) {
  std::vector<int> moves;
  for (std::int32_t slot = FirstSlot(mode); slot <= LastSlot(data, mode); ++slot) {
    if (data.StageLevel(slot) == solver::StoredLevel(level)) moves.push_back(data.BestMoves(slot));
  }
  std::sort(moves.begin(), moves.end());
  if (level == solver::kMasterLevel) moves.erase(moves.begin(), moves.end() - 5);
  return moves;
}

void BM_NewStage(benchmark::State& state) {
  auto data = std::make_unique<KeptData>();
  if (const auto fault = LoadData(*data, MyPath(RIREZUR2_SHIPPED_DATA))) {
    state.SkipWithError(fault->Message().c_str());
    return;
  }
  solver::StageRequest request;
  request.mode = static_cast<std::int32_t>(state.range(0));
  request.level = static_cast<int>(state.range(1));
  request.threads = static_cast<int>(state.range(2));
  request.set = solver::StagesOfSet(*data, request.mode);
  std::vector<double> seconds;
  std::vector<int> moves;
  double drawn = 0, decided = 0, above = 0, undecided = 0;
  std::uint64_t peak = 0;
  for (auto _ : state) {
    for (int n = 1; n <= kRequests; ++n) {
      request.seed = static_cast<std::uint64_t>(n);
      const auto start = std::chrono::steady_clock::now();
      const solver::MadeStage made = solver::GenerateStage(request);
      const double taken =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (made.outcome != solver::MadeStage::Outcome::Made) {
        state.SkipWithError("no stage of the level within the time limit");
        return;
      }
      seconds.push_back(taken);
      moves.push_back(made.stage.result.moves);
      drawn += made.drawn;
      decided += made.decided;
      above += made.aboveLevel;
      undecided += made.undecided;
      peak = std::max(peak, made.peakBytes);
    }
    std::sort(seconds.begin(), seconds.end());
    state.SetIterationTime(seconds[seconds.size() / 2]);
  }
  const double requests = static_cast<double>(seconds.size());
  state.SetLabel(std::string(tools::SetName(request.mode)) + " level " +
                 std::to_string(request.level));
  state.counters["threads"] = request.threads;
  state.counters["largest"] = seconds.back();
  const std::vector<int> shipped = ShippedMoves(*data, request.mode, request.level);
  state.counters["fewest"] = *std::min_element(moves.begin(), moves.end());
  state.counters["median"] = Median(moves);
  state.counters["most"] = *std::max_element(moves.begin(), moves.end());
  state.counters["shipped_fewest"] = shipped.front();
  state.counters["shipped_median"] = Median(shipped);
  state.counters["shipped_most"] = shipped.back();
  state.counters["drawn"] = drawn / requests;
  state.counters["decided"] = decided / requests;
  state.counters["above"] = above / requests;
  state.counters["undecided"] = undecided / requests;
  state.counters["MiB"] = static_cast<double>(peak) / (1 << 20);
}
void NewStageArguments(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 2}) {
    for (std::int32_t mode : kModes) {
      for (int level = 1; level <= solver::kMasterLevel; ++level) b->Args({mode, level, threads});
    }
  }
}
BENCHMARK(BM_NewStage)
    ->Apply(NewStageArguments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// ---- Proofs that a stage cannot be solved
// ---------------------------------------------------------

// A random stage for the proofs: a rectangle of 4 to 6 squares a side with holes, 16 to 24 squares,
// 9 to 14 pieces each belly-up by even chance, and no belly-up piece on a square that no jump can
// pass over (a cornered one, which the lower bounds see at once). Nothing for a seed whose draw
// falls outside these.
std::optional<solver::Stage> ProofStage(std::int32_t mode, std::uint64_t seed) {
  solver::Random random(seed);
  const int width = 4 + random.Below(3);
  const int height = 4 + random.Below(3);
  const int left = random.Below(7 - width);
  const int top = random.Below(7 - height);
  solver::Stage stage;
  stage.mode = mode;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) stage.squares |= std::uint64_t{1} << (6 * y + x);
  }
  const int holes = random.Below(width * height / 3 + 1);
  for (int h = 0; h < holes; ++h) {
    const int y = top + random.Below(height);
    stage.squares &= ~(std::uint64_t{1} << (6 * y + left + random.Below(width)));
  }
  const int squares = std::popcount(stage.squares);
  const int pieces = 9 + random.Below(6);
  if (squares < 16 || squares > 24 || pieces > squares - 3) return std::nullopt;
  std::vector<int> cells;
  for (int k = 0; k < kCellCount; ++k) {
    if ((stage.squares >> k) & 1) cells.push_back(k);
  }
  for (int i = 0; i < pieces; ++i) {
    std::swap(cells[i], cells[i + random.Below(squares - i)]);
    stage.start.pieces |= std::uint64_t{1} << cells[i];
    if (random.Below(2) == 0) stage.start.bellyUp |= std::uint64_t{1} << cells[i];
  }
  const std::uint64_t cornered =
      stage.start.bellyUp & solver::detail::BuildJumpTable(stage).neverJumpedOver;
  if (stage.start.bellyUp == 0 || cornered != 0) return std::nullopt;
  return stage;
}

// The first five seeds from 1 up of each mode whose stage cannot be solved and reaches 10 to 60
// million boards, with those boards as the plain search counts them. Of the first 150 000 seeds of
// each mode, every stage that the proof by the faces does not prove was searched by single jumps
// until a solved board or 70 million boards, and none in the range cannot be solved.
struct ProofCase {
  std::int32_t mode;
  std::uint64_t seed;
  std::uint64_t boards;
};
constexpr ProofCase kProofCases[] = {
    {kNormalMode, 33784, 10260992},   {kNormalMode, 52522, 11013120},
    {kNormalMode, 55247, 36036608},   {kNormalMode, 93167, 43075584},
    {kNormalMode, 99359, 24004608},   {kVariantMode, 55247, 35493888},
    {kVariantMode, 82870, 13857792},  {kVariantMode, 93167, 11692800},
    {kVariantMode, 118987, 42672128}, {kVariantMode, 158038, 28581888},
};

// One proof: range(0) the case, range(1) the threads, range(2) the search: 0 this solver with its
// default memory limit; 1 a plain layered search by moves, the solver's own layers with no lower
// bound, no run with a bound and no proof by the faces (one word a board, two passes a layer, the
// last layer not stored), which sees every board; 2 this solver as the hint and the editor's
// check run it, within 512 MiB. "boards" are those the stage reaches, "boards/s" them over the
// time, "stored" those the search stored.
void BM_Proof(benchmark::State& state) {
  const ProofCase& c = kProofCases[state.range(0)];
  const std::optional<solver::Stage> stage = ProofStage(c.mode, c.seed);
  if (!stage) {
    state.SkipWithError("the seed draws no stage");
    return;
  }
  const bool plain = state.range(2) == 1;
  solver::Options options;
  options.threads = static_cast<int>(state.range(1));
  if (state.range(2) == 2) options.memoryLimit = std::uint64_t{512} << 20;
  solver::Result r;
  for (auto _ : state) {
    r = plain ? solver::detail::SolvePositionUnpruned(*stage, {stage->start, -1, 0}, options)
              : solver::Solve(*stage, options);
  }
  std::string answer = r.outcome == solver::Outcome::Unsolvable ? "unsolvable" : "not proven";
  if (plain && r.positions != c.boards) answer += ", boards differ from the table's";
  state.SetLabel(std::string(tools::SetName(c.mode)) + " seed " + std::to_string(c.seed) + ", " +
                 (plain ? "plain" : "solver") + ": " + answer);
  state.counters["threads"] = options.threads;
  state.counters["MiB"] = static_cast<double>(r.peakBytes) / (1 << 20);
  state.counters["stored"] = static_cast<double>(r.positions);
  state.counters["boards"] = static_cast<double>(c.boards);
  state.counters["boards/s"] =
      benchmark::Counter(static_cast<double>(c.boards), benchmark::Counter::kIsRate);
}
void ProofArguments(benchmark::internal::Benchmark* b) {
  constexpr auto kCases = static_cast<std::int64_t>(std::size(kProofCases));
  for (std::int64_t i = 0; i < kCases; ++i) b->Args({i, 1, 0});
  for (std::int64_t i = 0; i < kCases; ++i) b->Args({i, 2, 0});
  for (std::int64_t i = 0; i < kCases; ++i) b->Args({i, 2, 2});
  for (std::int64_t i = 0; i < kCases; ++i) b->Args({i, 1, 1});
  for (std::int64_t i = 0; i < kCases; ++i) b->Args({i, 2, 1});
}
BENCHMARK(BM_Proof)
    ->Apply(ProofArguments)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// ---- The hint from positions in play ------------------------------------------------------------

// A position some random play reached on a shipped stage.
struct PlayedPosition {
  std::int32_t mode = kNormalMode;
  int number = 0;  // the stage's number in its set
  solver::Stage stage;
  solver::Position position;
};

// Plays `jumps` random legal jumps from the start of a stage, none of them solving it (a play
// ends there), and stops early where no such jump is left; the last landing square is set.
solver::Position RandomPlay(const solver::Stage& stage, int jumps, std::mt19937& rng) {
  const solver::detail::JumpTable table = solver::detail::BuildJumpTable(stage);
  solver::Position p{stage.start, -1, 0};
  std::vector<Jump> choices;
  std::array<solver::detail::JumpTo, 8> found;
  for (int j = 0; j < jumps; ++j) {
    choices.clear();
    for (int cell = 0; cell < kCellCount; ++cell) {
      if (((p.board.pieces >> cell) & 1) == 0) continue;
      const int count = solver::detail::JumpsFrom(table, p.board.pieces, cell, found);
      for (int f = 0; f < count; ++f) {
        if (!solver::detail::IsSolved(
                solver::detail::Jumped(p.board, cell, found[f].to, found[f].over)))
          choices.push_back({cell, found[f].to});
      }
    }
    if (choices.empty()) break;
    const Jump jump = choices[rng() % choices.size()];
    p.board = solver::ApplyJump(stage, p.board, jump);
    p.lastLanding = jump.to;
    ++p.jumpsMade;
  }
  return p;
}

// The sets of positions: for every shipped stage 20 positions after 0 to 30 random jumps, and for
// every stage of five stars 5 positions after 60 to 98, where few jumps are left; each set by mode.
// The same seed gives the same positions.
std::vector<PlayedPosition> PlayedPositions(std::int32_t mode, bool late) {
  std::vector<PlayedPosition> list;
  auto data = std::make_unique<KeptData>();
  if (LoadData(*data, MyPath(RIREZUR2_SHIPPED_DATA))) return list;
  std::mt19937 rng(late ? 98 + mode : 30 + mode);
  const auto stages = solver::StagesOfSet(*data, mode);
  for (std::size_t n = 0; n < stages.size(); ++n) {
    const int slot = FirstSlot(mode) + static_cast<int>(n);
    if (late && data->StageLevel(slot) != 5) continue;
    const solver::Stage stage = solver::StageFromCodes(stages[n], mode);
    for (int i = 0; i < (late ? 5 : 20); ++i) {
      const int jumps = late ? std::uniform_int_distribution<>(60, 98)(rng)
                             : std::uniform_int_distribution<>(0, 30)(rng);
      list.push_back({mode, static_cast<int>(n) + 1, stage, RandomPlay(stage, jumps, rng)});
    }
  }
  return list;
}

const char* OutcomeName(solver::Outcome outcome) {
  switch (outcome) {
    case solver::Outcome::Solved:
      return "solved";
    case solver::Outcome::AlreadySolved:
      return "already solved";
    case solver::Outcome::Unsolvable:
      return "unsolvable";
    case solver::Outcome::BudgetExhausted:
      return "undecided";
    case solver::Outcome::BeyondJumpLimit:
      return "beyond the jumps left";
    case solver::Outcome::Cancelled:
      return "cancelled";
  }
  return "";
}

// One set of positions, each solved as the hint solves it (within 512 MiB): range(0) is the set
// (0 normal and 1 variant after 0 to 30 jumps, 2 normal and 3 variant five-star stages after 60
// to 98), range(1) the threads. The counters are the quantiles of the time to the answer, the most
// memory one search took and the positions left undecided; the label names the slowest.
void BM_HintInPlay(benchmark::State& state) {
  const std::int32_t mode = state.range(0) % 2 == 0 ? kNormalMode : kVariantMode;
  const bool late = state.range(0) >= 2;
  const std::vector<PlayedPosition> positions = PlayedPositions(mode, late);
  if (positions.empty()) {
    state.SkipWithError("the shipped data cannot be read");
    return;
  }
  solver::Options options;
  options.threads = static_cast<int>(state.range(1));
  options.memoryLimit = std::uint64_t{512} << 20;
  std::vector<double> seconds;
  std::vector<solver::Result> results;
  for (auto _ : state) {
    seconds.clear();
    results.clear();
    for (const PlayedPosition& p : positions) {
      const auto start = std::chrono::steady_clock::now();
      results.push_back(solver::SolvePosition(p.stage, p.position, options));
      seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::uint64_t peakBytes = 0;
  int undecided = 0;
  for (const solver::Result& r : results) {
    peakBytes = std::max(peakBytes, r.peakBytes);
    undecided += r.outcome == solver::Outcome::BudgetExhausted ? 1 : 0;
  }
  // The slowest positions, to stderr, to look into.
  std::vector<std::size_t> order(positions.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&seconds](std::size_t a, std::size_t b) { return seconds[a] > seconds[b]; });
  const auto describe = [&](std::size_t i) {
    const PlayedPosition& p = positions[i];
    const solver::Result& r = results[i];
    char text[200];
    std::snprintf(text, sizeof text,
                  "%s %d after %d jumps: %s, %d moves %d jumps, %llu boards, %.0f MiB, "
                  "%.3f s",
                  tools::SetName(p.mode), p.number, p.position.jumpsMade, OutcomeName(r.outcome),
                  r.moves, r.jumps, static_cast<unsigned long long>(r.positions),
                  static_cast<double>(r.peakBytes) / (1 << 20), seconds[i]);
    return std::string(text);
  };
  for (std::size_t k = 0; k < std::min<std::size_t>(order.size(), 8); ++k)
    std::fprintf(stderr, "  %s\n", describe(order[k]).c_str());
  const std::string slowest = describe(order.front());
  std::vector<double> sorted = seconds;
  std::sort(sorted.begin(), sorted.end());
  const auto quantile = [&sorted](double q) {
    const auto at = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[at] * 1e3;
  };
  state.SetLabel(std::to_string(positions.size()) + " positions, slowest " +
                 slowest.substr(0, slowest.find(':')));
  state.counters["threads"] = options.threads;
  state.counters["p50_ms"] = quantile(0.5);
  state.counters["p90_ms"] = quantile(0.9);
  state.counters["p99_ms"] = quantile(0.99);
  state.counters["max_ms"] = sorted.back() * 1e3;
  state.counters["MiB"] = static_cast<double>(peakBytes) / (1 << 20);
  state.counters["undecided"] = undecided;
}
void HintArguments(benchmark::internal::Benchmark* b) {
  for (int threads : {2, 4}) {
    for (int set = 0; set < 4; ++set) b->Args({set, threads});
  }
}
BENCHMARK(BM_HintInPlay)
    ->Apply(HintArguments)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
