// The solver's speed: distinct positions a second on one thread over a fixed list of stages, and
// the wall time of proving both shipped sets with every core.
//
//   build/bench/rirezur2_solver_bench

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <thread>

#include "solver/solver.h"
#include "storage/data_files.h"
#include "tools/tool_support.h"

namespace {

using namespace rirezur2;

struct BenchStage {
  const char* name;
  std::int32_t mode;
  std::array<const char*, 6> rows;
};

// The list: three of the hardest shipped stages, a crowded board solved in two moves, and a stage
// whose proof that it cannot be solved visits more than twelve million positions (its belly-up
// piece sits in a corner that nothing can jump out of or over).
const BenchStage kStages[] = {
    {"normal113", kNormalMode, {"000000", "013322", "022333", "000023", "011133", "000000"}},
    {"normal119", kNormalMode, {"000000", "000310", "023020", "221300", "202320", "211020"}},
    {"variant53", kVariantMode, {"000000", "002100", "000202", "001223", "002312", "002131"}},
    {"crowded", kNormalMode, {"111111", "123321", "132231", "123321", "111111", "111111"}},
    {"cornered", kNormalMode, {"200111", "001111", "131110", "113311", "113311", "011131"}},
};

solver::Stage StageOf(const BenchStage& b) {
  solver::StageCodes codes{};
  for (int k = 0; k < 36; ++k) codes[k] = b.rows[k / 6][k % 6] - '0';
  return solver::StageFromCodes(codes, b.mode);
}

// One stage of the list, single-threaded; "positions/s" is distinct positions a second.
void BM_Solve(benchmark::State& state) {
  const BenchStage& b = kStages[state.range(0)];
  state.SetLabel(b.name);
  const solver::Stage stage = StageOf(b);
  solver::Options options;
  options.positionBudget = 100'000'000;
  std::uint64_t positions = 0;
  for (auto _ : state) {
    const solver::Result r = solver::Solve(stage, options);
    benchmark::DoNotOptimize(r.moves);
    positions += r.positions;
    state.counters["positions"] = static_cast<double>(r.positions);
  }
  state.counters["positions/s"] =
      benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Solve)
    ->DenseRange(0, static_cast<int>(std::size(kStages)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

// The whole list in a row, single-threaded: the figure for the list as a whole.
void BM_SolveList(benchmark::State& state) {
  std::uint64_t positions = 0;
  for (auto _ : state) {
    for (const BenchStage& b : kStages) {
      solver::Options options;
      options.positionBudget = 100'000'000;
      positions += solver::Solve(StageOf(b), options).positions;
    }
  }
  state.counters["positions/s"] =
      benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolveList)->Unit(benchmark::kMillisecond)->Iterations(1);

// Proving both shipped sets, every stage to its optimum, with one thread a core (wall time).
void BM_ProveShippedSets(benchmark::State& state) {
  auto model = std::make_unique<GameModel>();
  if (const auto fault = LoadData(*model, MyPath(RIREZUR2_SHIPPED_DATA))) {
    state.SkipWithError(fault->Message().c_str());
    return;
  }
  const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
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
  state.counters["positions"] =
      static_cast<double>(positions) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProveShippedSets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
