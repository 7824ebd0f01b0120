// The solver as a user waits for it: the time and the memory to the answer for a fixed list of
// stages, with one thread, two, and every core this process may use, the wall time of proving
// both shipped sets, and the time to make a new stage of each level in each mode (新しい面を作る).
//
//   build/bench/rirezur2_solver_bench
//
// "MiB" is the most memory the search's tables took (Result::peakBytes); the whole process's peak
// is best read from /usr/bin/time -v around rirezur2-solve, as the README does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "solver/generator.h"
#include "solver/solver.h"
#include "storage/data_files.h"
#include "tools/tool_support.h"

namespace {

using namespace rirezur2;

struct BenchStage {
  std::string name;
  std::int32_t mode;
  solver::StageCodes codes;
};

solver::StageCodes CodesOf(const std::array<const char*, 6>& rows) {
  solver::StageCodes codes{};
  for (int k = 0; k < 36; ++k) codes[k] = rows[k / 6][k % 6] - '0';
  return codes;
}

// The hard stages of bench/stages (20 to 25 squares, 13 pieces, 6 to 9 moves and 10 to 13 jumps,
// made with the generator's candidates), two shipped stages, and a stage whose proof that it
// cannot be solved stores more than twelve million boards (its belly-up piece sits in a corner
// that nothing can jump out of or over).
std::vector<BenchStage> Stages() {
  std::vector<BenchStage> list;
  for (std::int32_t mode : {kNormalMode, kVariantMode}) {
    const std::string path = std::string(RIREZUR2_BENCH_STAGES) + "/hard-" +
                             (mode == kNormalMode ? "normal" : "variant") + ".txt";
    auto model = std::make_unique<GameModel>();
    const auto bytes = ReadWholeFile(path);
    if (!bytes || ReadStageSetFile(*bytes, mode, *model)) continue;
    const auto stages = tools::StagesOfSet(*model, mode);
    for (std::size_t n = 0; n < stages.size(); ++n) {
      list.push_back({std::string("hard ") + tools::SetName(mode) + " " + std::to_string(n + 1),
                      mode, stages[n]});
    }
  }
  list.push_back({"normal113", kNormalMode,
                  CodesOf({"000000", "013322", "022333", "000023", "011133", "000000"})});
  list.push_back({"variant53", kVariantMode,
                  CodesOf({"000000", "002100", "000202", "001223", "002312", "002131"})});
  list.push_back({"cornered (unsolvable)", kNormalMode,
                  CodesOf({"200111", "001111", "131110", "113311", "113311", "011131"})});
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
    for (int i = 0; i < 9; ++i) b->Args({i, threads});
  }
}
BENCHMARK(BM_Solve)->Apply(Arguments)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Proving both shipped sets, every stage to its optimum, one stage a thread on every core (wall
// time).
void BM_ProveShippedSets(benchmark::State& state) {
  auto model = std::make_unique<GameModel>();
  if (const auto fault = LoadData(*model, MyPath(RIREZUR2_SHIPPED_DATA))) {
    state.SkipWithError(fault->Message().c_str());
    return;
  }
  const int threads = solver::UsableCores();
  std::uint64_t positions = 0;
  for (auto _ : state) {
    for (std::int32_t mode : kModes) {
      const auto stages = tools::StagesOfSet(*model, mode);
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

// A new stage as the game makes one for the player: range(0) the mode, range(1) the level and
// range(2) the threads, on the shipped set of the mode, as many requests as kRequests, one seed
// each (the same seeds for every number of threads). The time is the median request's; "largest"
// the slowest request's, in seconds; the rest are a request's mean: candidates drawn, decided,
// stopped above the level's band, not decided within the budget, and the most memory one
// candidate's search took.
constexpr int kRequests = 21;

void BM_NewStage(benchmark::State& state) {
  auto model = std::make_unique<GameModel>();
  if (const auto fault = LoadData(*model, MyPath(RIREZUR2_SHIPPED_DATA))) {
    state.SkipWithError(fault->Message().c_str());
    return;
  }
  solver::StageRequest request;
  request.mode = static_cast<std::int32_t>(state.range(0));
  request.level = static_cast<int>(state.range(1));
  request.threads = static_cast<int>(state.range(2));
  request.set = tools::StagesOfSet(*model, request.mode);
  std::vector<double> seconds;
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
  state.counters["drawn"] = drawn / requests;
  state.counters["decided"] = decided / requests;
  state.counters["above"] = above / requests;
  state.counters["undecided"] = undecided / requests;
  state.counters["MiB"] = static_cast<double>(peak) / (1 << 20);
}
void NewStageArguments(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 2}) {
    for (std::int32_t mode : kModes) {
      for (int level = 1; level <= 5; ++level) b->Args({mode, level, threads});
    }
  }
}
BENCHMARK(BM_NewStage)
    ->Apply(NewStageArguments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
