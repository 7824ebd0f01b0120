// rirezur2-solve: the exact optimum of every stage of a data folder or of one stage set file.
//
//   rirezur2-solve [options] FOLDER            the MENDATA files of a data folder, compared with
//   its
//                                              BEST records
//   rirezur2-solve [options] --mode normal|variant FILE
//                                              one stage set file
// Options:
//   --budget N      boards a stage may store before it is given up as not decided (no limit)
//   --memory SIZE   memory a stage's search may take, e.g. 2G or 500M (half the memory available)
//   --threads N     threads that share each stage's search (the cores this process may use)
//   --write-best    write each proven optimum that beats the folder's record into BEST1/BEST2
//   --check         exit with status 1 unless every BEST record equals the proven optimum
//
// One line a stage on stdout; progress on stderr. Status 2 for a bad command line or data file.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "storage/data_files.h"
#include "tools/tool_support.h"

namespace {

using namespace rirezur2;
using rirezur2::tools::Progress;

int Usage(const std::string& problem) {
  std::cerr << "rirezur2-solve: " << problem << "\n"
            << "usage: rirezur2-solve [--budget N] [--memory SIZE] [--threads N] [--write-best] "
               "[--check] FOLDER\n"
            << "       rirezur2-solve [--budget N] [--memory SIZE] [--threads N] "
               "--mode normal|variant FILE\n";
  return 2;
}

std::optional<std::uint64_t> Number(const std::string& text) {
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
    return {};
  return std::stoull(text);
}

// A size in bytes: a whole number with K, M or G (binary units) or none.
std::optional<std::uint64_t> Size(std::string text) {
  std::uint64_t unit = 1;
  if (!text.empty()) {
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    const int shift = last == 'K' ? 10 : last == 'M' ? 20 : last == 'G' ? 30 : 0;
    if (shift != 0) {
      unit = std::uint64_t{1} << shift;
      text.pop_back();
    }
  }
  const auto n = Number(text);
  if (!n || *n == 0 || *n > (std::uint64_t{1} << 50) / unit) return {};
  return *n * unit;
}

// The comparison of a proven result with a stage's best record.
std::string AgainstRecord(const solver::Result& r, std::int32_t moves, std::int32_t jumps) {
  const std::string record = "best record " + std::to_string(moves) + "," + std::to_string(jumps);
  if (r.outcome != solver::Outcome::Solved) return "  [" + record + "]";
  if (r.moves == moves && r.jumps == jumps) return "  [" + record + ": equal]";
  if (IsBetterResult({r.moves, r.jumps}, {moves, jumps}))
    return "  [" + record + ": the optimum is better]";
  return "  [" + record + ": better than the optimum, so it cannot be true]";
}

struct SetRun {
  std::int32_t set;  // the set's mode
  std::vector<solver::StageCodes> stages;
  std::vector<solver::Result> results;
};

// The stages one after the other, each searched by all the threads; a long search tells how it
// goes on stderr.
SetRun SolveSet(std::int32_t set, std::vector<solver::StageCodes> stages,
                const solver::Options& options, int threads, Progress& progress) {
  SetRun run{set, std::move(stages), {}};
  const std::size_t total = run.stages.size();
  const std::string name = std::string(tools::SetName(set)) + " set";
  for (std::size_t n = 0; n < total; ++n) {
    solver::Options one = options;
    one.threads = threads;
    one.progress = [&](const solver::SearchProgress& p) {
      if (p.seconds < 2) return;
      progress.Report(name + " stage " + std::to_string(n + 1) + ": layer " +
                      std::to_string(p.layer) + ", " + std::to_string(p.boards) + " boards, " +
                      std::to_string(p.bytes >> 20) + " MiB, " +
                      std::to_string(static_cast<int>(p.seconds)) + " s");
    };
    run.results.push_back(solver::Solve(solver::StageFromCodes(run.stages[n], set), one));
    progress.Report(name + ": " + std::to_string(n + 1) + " of " + std::to_string(total) +
                    " stages done");
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path, mode;
  solver::Options options;
  int threads = solver::UsableCores();
  bool writeBest = false, check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (arg == "--budget") {
      const auto n = Number(value());
      if (!n || *n == 0 || *n > 1'000'000'000)
        return Usage("--budget takes a number of positions, 1 to 1000000000");
      options.positionBudget = *n;
    } else if (arg == "--memory") {
      const auto n = Size(value());
      if (!n || *n < (std::uint64_t{16} << 20))
        return Usage("--memory takes a size of at least 16M, such as 2G or 500M");
      options.memoryLimit = *n;
    } else if (arg == "--threads") {
      const auto n = Number(value());
      if (!n || *n == 0 || *n > 1024) return Usage("--threads takes a number, 1 to 1024");
      threads = static_cast<int>(*n);
    } else if (arg == "--mode") {
      mode = value();
      if (mode != "normal" && mode != "variant") return Usage("--mode is normal or variant");
    } else if (arg == "--write-best") {
      writeBest = true;
    } else if (arg == "--check") {
      check = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (path.empty()) {
      path = arg;
    } else {
      return Usage("one folder or file only");
    }
  }
  if (path.empty()) return Usage("no folder or file given");
  if (!mode.empty() && (writeBest || check))
    return Usage("--write-best and --check work on a data folder, not --mode");

  Progress progress("rirezur2-solve");
  auto model = std::make_unique<GameModel>();

  if (!mode.empty()) {
    const std::int32_t set = mode == "normal" ? kNormalMode : kVariantMode;
    const auto bytes = ReadWholeFile(path);
    if (!bytes) {
      std::cerr << "rirezur2-solve: " << path << ": cannot be read\n";
      return 2;
    }
    if (const auto fault = ReadStageSetFile(*bytes, set, *model)) {
      std::cerr << "rirezur2-solve: " << path << ": " << *fault << "\n";
      return 2;
    }
    const int count = StageCount(*model, set);
    const SetRun run = SolveSet(set, tools::StagesOfSet(*model, set), options, threads, progress);
    std::cout << tools::SetName(set) << " set " << path << ": " << count << " stages\n";
    for (int n = 0; n < count; ++n) {
      std::cout << "stage " << n + 1 << ": "
                << tools::DescribeResult(run.stages[n], set, run.results[n], options.positionBudget)
                << "\n";
    }
    return 0;
  }

  const std::string myPath = MyPath(path);
  if (const auto fault = LoadData(*model, myPath)) {
    std::cerr << "rirezur2-solve: " << fault->path << ": " << fault->reason << "\n";
    return 2;
  }
  bool allEqual = true;
  for (std::int32_t set : kModes) {
    const int count = StageCount(*model, set);
    const SetRun run = SolveSet(set, tools::StagesOfSet(*model, set), options, threads, progress);
    const std::string setFile = myPath + DataFileName(DataFile::StageSetFile, set);
    std::cout << tools::SetName(set) << " set " << setFile << ": " << count << " stages\n";
    int improved = 0;
    for (int n = 0; n < count; ++n) {
      const int slot = FirstSlot(set) + n;
      const solver::Result& r = run.results[n];
      const std::int32_t moves = model->BestMoves(slot), jumps = model->BestJumps(slot);
      std::cout << "stage " << n + 1 << ": "
                << tools::DescribeResult(run.stages[n], set, r, options.positionBudget)
                << AgainstRecord(r, moves, jumps) << "\n";
      const bool solved = r.outcome == solver::Outcome::Solved;
      if (!solved || r.moves != moves || r.jumps != jumps) allEqual = false;
      if (solved && IsBetterResult({r.moves, r.jumps}, {moves, jumps})) {
        model->BestMoves(slot) = r.moves;
        model->BestJumps(slot) = r.jumps;
        ++improved;
      }
    }
    if (writeBest && improved > 0) {
      const std::string bestPath = myPath + DataFileName(DataFile::BestFile, set);
      // Only the improved lines may change: the file must be in the layout that the game writes,
      // or rewriting it would change more than those lines.
      const auto before = ReadWholeFile(bestPath);
      auto unchanged = std::make_unique<GameModel>();
      if (!before || ReadBestFile(*before, set, *unchanged) ||
          FormatBestFile(*unchanged, set) != *before) {
        std::cerr
            << "rirezur2-solve: " << bestPath
            << ": not in the layout the game writes (one record a line, CR LF); left as it is\n";
        return 2;
      }
      if (!ReplaceFileAtomically(bestPath, FormatBestFile(*model, set))) {
        std::cerr << "rirezur2-solve: " << bestPath << ": cannot be written\n";
        return 2;
      }
      std::cout << bestPath << ": " << improved << (improved == 1 ? " record" : " records")
                << " set to the proven optimum\n";
    }
  }
  return check && !allEqual ? 1 : 0;
}
