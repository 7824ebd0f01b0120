// rirezur2-solve: the exact optimum of every stage of a data folder or of one stage set file.
//
//   rirezur2-solve [options] FOLDER                     the MENDATA files of a data folder,
//                                                       compared with its BEST records
//   rirezur2-solve [options] --mode normal|variant FILE one stage set file
//
// The options are in --help. One line a stage on stdout; progress on stderr. Status 2 for a bad
// command line or data file.

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "storage/data_files.h"
#include "tools/command_line.h"
#include "tools/tool_support.h"

namespace {

using namespace rirezur2;
using rirezur2::tools::Progress;

// A size in bytes: a whole number with K, M or G (binary units) or none.
std::optional<std::uint64_t> Size(QString text) {
  std::uint64_t unit = 1;
  if (!text.isEmpty()) {
    const QChar last = text.back().toUpper();
    const int shift = last == QLatin1Char('K')   ? 10
                      : last == QLatin1Char('M') ? 20
                      : last == QLatin1Char('G') ? 30
                                                 : 0;
    if (shift != 0) {
      unit = std::uint64_t{1} << shift;
      text.chop(1);
    }
  }
  const auto n = tools::WholeNumber(text, (std::uint64_t{1} << 50) / unit);
  if (!n || *n == 0) return {};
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
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  tools::SetUpToolParser(
      parser, "rirezur2-solve",
      "The exact optimum of every stage of a data folder, compared with its BEST "
      "records, or of one stage set file.");
  const QCommandLineOption budgetOption(
      QStringLiteral("budget"),
      QStringLiteral("Boards a stage may store before it is given up as not decided (no limit)."),
      QStringLiteral("N"));
  const QCommandLineOption memoryOption(
      QStringLiteral("memory"),
      QStringLiteral("Memory a stage's search may take, such as 2G or 500M (half the memory "
                     "available)."),
      QStringLiteral("SIZE"));
  const QCommandLineOption threadsOption(
      QStringLiteral("threads"),
      QStringLiteral("Threads that share each stage's search (the cores this process may use)."),
      QStringLiteral("N"));
  const QCommandLineOption modeOption(
      QStringLiteral("mode"),
      QStringLiteral("The argument is one stage set file of the normal or the variant mode."),
      QStringLiteral("normal|variant"));
  const QCommandLineOption writeBestOption(
      QStringLiteral("write-best"),
      QStringLiteral("Write each proven optimum that beats the folder's record into BEST1/BEST2."));
  const QCommandLineOption checkOption(
      QStringLiteral("check"),
      QStringLiteral("Exit with status 1 unless every BEST record equals the proven optimum."));
  parser.addOptions(
      {budgetOption, memoryOption, threadsOption, modeOption, writeBestOption, checkOption});
  parser.addPositionalArgument(QStringLiteral("FOLDER|FILE"),
                               QStringLiteral("A data folder, or with --mode one stage set file."));
  if (const auto status = tools::ParseToolCommandLine(parser)) return *status;

  solver::Options options;
  int threads = solver::UsableCores();
  if (parser.isSet(budgetOption)) {
    const auto n = tools::WholeNumber(parser.value(budgetOption), 1'000'000'000);
    if (!n || *n == 0)
      return tools::UsageFault("--budget takes a number of positions, 1 to 1000000000");
    options.positionBudget = *n;
  }
  if (parser.isSet(memoryOption)) {
    const auto n = Size(parser.value(memoryOption));
    if (!n || *n < (std::uint64_t{16} << 20))
      return tools::UsageFault("--memory takes a size of at least 16M, such as 2G or 500M");
    options.memoryLimit = *n;
  }
  if (parser.isSet(threadsOption)) {
    const auto n = tools::WholeNumber(parser.value(threadsOption), 1024);
    if (!n || *n == 0) return tools::UsageFault("--threads takes a number, 1 to 1024");
    threads = static_cast<int>(*n);
  }
  const std::string mode = parser.value(modeOption).toStdString();
  if (parser.isSet(modeOption) && mode != "normal" && mode != "variant")
    return tools::UsageFault("--mode is normal or variant");
  const bool writeBest = parser.isSet(writeBestOption), check = parser.isSet(checkOption);
  const QStringList arguments = parser.positionalArguments();
  if (arguments.isEmpty()) return tools::UsageFault("no folder or file given");
  if (arguments.size() > 1) return tools::UsageFault("one folder or file only");
  const std::string path = arguments.front().toStdString();
  if (!mode.empty() && (writeBest || check))
    return tools::UsageFault("--write-best and --check work on a data folder, not --mode");
  if (mode.empty() && QFileInfo(arguments.front()).isFile()) {
    return tools::UsageFault(path +
                             " is a file: give --mode normal or --mode variant to solve one stage "
                             "set file, or give the data folder that holds it");
  }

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
