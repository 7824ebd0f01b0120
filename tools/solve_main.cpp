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

// What the command line asks for.
struct Request {
  solver::Options options;
  int threads = solver::UsableCores();
  std::string mode;  // "normal" or "variant" for one stage set file, empty for a data folder
  bool writeBest = false;
  bool check = false;
  std::string path;
};

// The tool's own options.
struct ToolOptions {
  const QCommandLineOption budget{
      QStringLiteral("budget"),
      QStringLiteral("Boards a stage may store before it is given up as not decided (no limit)."),
      QStringLiteral("N")};
  const QCommandLineOption memory{
      QStringLiteral("memory"),
      QStringLiteral("Memory a stage's search may take, such as 2G or 500M (half the memory "
                     "available)."),
      QStringLiteral("SIZE")};
  const QCommandLineOption threads{
      QStringLiteral("threads"),
      QStringLiteral("Threads that share each stage's search (the cores this process may use)."),
      QStringLiteral("N")};
  const QCommandLineOption mode{
      QStringLiteral("mode"),
      QStringLiteral("The argument is one stage set file of the normal or the variant mode."),
      QStringLiteral("normal|variant")};
  const QCommandLineOption writeBest{
      QStringLiteral("write-best"),
      QStringLiteral("Write each proven optimum that beats the folder's record into BEST1/BEST2.")};
  const QCommandLineOption check{
      QStringLiteral("check"),
      QStringLiteral("Exit with status 1 unless every BEST record equals the proven optimum.")};
};

// The limits of the searches, from their options; the status to end with on a fault.
std::optional<int> ReadLimits(const QCommandLineParser& parser, const ToolOptions& o,
                              Request& request) {
  if (parser.isSet(o.budget)) {
    const auto n = tools::WholeNumber(parser.value(o.budget), 1'000'000'000);
    if (!n || *n == 0)
      return tools::UsageFault("--budget takes a number of positions, 1 to 1000000000");
    request.options.positionBudget = *n;
  }
  if (parser.isSet(o.memory)) {
    const auto n = Size(parser.value(o.memory));
    if (!n || *n < (std::uint64_t{16} << 20))
      return tools::UsageFault("--memory takes a size of at least 16M, such as 2G or 500M");
    request.options.memoryLimit = *n;
  }
  if (parser.isSet(o.threads)) {
    const auto n = tools::WholeNumber(parser.value(o.threads), 1024);
    if (!n || *n == 0) return tools::UsageFault("--threads takes a number, 1 to 1024");
    request.threads = static_cast<int>(*n);
  }
  return std::nullopt;
}

// What to solve and what to do with it, from the mode, the flags and the argument; the status to
// end with on a fault.
std::optional<int> ReadTarget(const QCommandLineParser& parser, const ToolOptions& o,
                              Request& request) {
  request.mode = parser.value(o.mode).toStdString();
  if (parser.isSet(o.mode) && request.mode != "normal" && request.mode != "variant")
    return tools::UsageFault("--mode is normal or variant");
  request.writeBest = parser.isSet(o.writeBest);
  request.check = parser.isSet(o.check);
  const QStringList arguments = parser.positionalArguments();
  if (arguments.isEmpty()) return tools::UsageFault("no folder or file given");
  if (arguments.size() > 1) return tools::UsageFault("one folder or file only");
  request.path = arguments.front().toStdString();
  if (!request.mode.empty() && (request.writeBest || request.check))
    return tools::UsageFault("--write-best and --check work on a data folder, not --mode");
  if (request.mode.empty() && QFileInfo(arguments.front()).isFile()) {
    return tools::UsageFault(request.path +
                             " is a file: give --mode normal or --mode variant to solve one stage "
                             "set file, or give the data folder that holds it");
  }
  return std::nullopt;
}

// Reads the command line into `request`; the status to end with when the run stops there.
std::optional<int> ReadCommandLine(QCommandLineParser& parser, Request& request) {
  const ToolOptions o;
  parser.addOptions({o.budget, o.memory, o.threads, o.mode, o.writeBest, o.check});
  parser.addPositionalArgument(QStringLiteral("FOLDER|FILE"),
                               QStringLiteral("A data folder, or with --mode one stage set file."));
  if (const auto status = tools::ParseToolCommandLine(parser)) return status;
  if (const auto status = ReadLimits(parser, o, request)) return status;
  return ReadTarget(parser, o, request);
}

// The optima of one stage set file.
int SolveSetFile(const Request& request, Progress& progress) {
  const std::int32_t set = request.mode == "normal" ? kNormalMode : kVariantMode;
  auto model = std::make_unique<GameModel>();
  const auto bytes = ReadWholeFile(request.path);
  if (!bytes) {
    std::cerr << "rirezur2-solve: " << request.path << ": cannot be read\n";
    return 2;
  }
  if (const auto fault = ReadStageSetFile(*bytes, set, *model)) {
    std::cerr << "rirezur2-solve: " << request.path << ": " << *fault << "\n";
    return 2;
  }
  const int count = StageCount(*model, set);
  const SetRun run =
      SolveSet(set, tools::StagesOfSet(*model, set), request.options, request.threads, progress);
  std::cout << tools::SetName(set) << " set " << request.path << ": " << count << " stages\n";
  for (int n = 0; n < count; ++n) {
    std::cout << "stage " << n + 1 << ": "
              << tools::DescribeResult(run.stages[n], set, run.results[n],
                                       request.options.positionBudget)
              << "\n";
  }
  return 0;
}

// Tells each stage's optimum beside its record, and takes into the model each optimum that beats
// the record; the number taken. `allEqual` is cleared where an optimum and its record differ.
int CompareWithRecords(const SetRun& run, std::uint64_t budget, GameModel& model, bool& allEqual) {
  int improved = 0;
  for (std::size_t n = 0; n < run.stages.size(); ++n) {
    const int slot = FirstSlot(run.set) + static_cast<int>(n);
    const solver::Result& r = run.results[n];
    const std::int32_t moves = model.BestMoves(slot), jumps = model.BestJumps(slot);
    std::cout << "stage " << n + 1 << ": "
              << tools::DescribeResult(run.stages[n], run.set, r, budget)
              << AgainstRecord(r, moves, jumps) << "\n";
    const bool solved = r.outcome == solver::Outcome::Solved;
    if (!solved || r.moves != moves || r.jumps != jumps) allEqual = false;
    if (solved && IsBetterResult({r.moves, r.jumps}, {moves, jumps})) {
      model.BestMoves(slot) = r.moves;
      model.BestJumps(slot) = r.jumps;
      ++improved;
    }
  }
  return improved;
}

// Writes the set's records of the model into the folder's BEST file; false, told on stderr, when
// the file is not as the game writes it or cannot be written.
bool WriteBest(const GameModel& model, const std::string& myPath, std::int32_t set, int improved) {
  const std::string bestPath = myPath + DataFileName(DataFile::BestFile, set);
  // Only the improved lines may change: the file must be in the layout that the game writes, or
  // rewriting it would change more than those lines.
  const auto before = ReadWholeFile(bestPath);
  auto unchanged = std::make_unique<GameModel>();
  if (!before || ReadBestFile(*before, set, *unchanged) ||
      FormatBestFile(*unchanged, set) != *before) {
    std::cerr << "rirezur2-solve: " << bestPath
              << ": not in the layout the game writes (one record a line, CR LF); left as it is\n";
    return false;
  }
  if (!ReplaceFileAtomically(bestPath, FormatBestFile(model, set))) {
    std::cerr << "rirezur2-solve: " << bestPath << ": cannot be written\n";
    return false;
  }
  std::cout << bestPath << ": " << improved << (improved == 1 ? " record" : " records")
            << " set to the proven optimum\n";
  return true;
}

// The optima of both sets of a data folder, against its records.
int SolveDataFolder(const Request& request, Progress& progress) {
  auto model = std::make_unique<GameModel>();
  const std::string myPath = MyPath(request.path);
  if (const auto fault = LoadData(*model, myPath)) {
    std::cerr << "rirezur2-solve: " << fault->path << ": " << fault->reason << "\n";
    return 2;
  }
  bool allEqual = true;
  for (std::int32_t set : kModes) {
    const int count = StageCount(*model, set);
    const SetRun run =
        SolveSet(set, tools::StagesOfSet(*model, set), request.options, request.threads, progress);
    const std::string setFile = myPath + DataFileName(DataFile::StageSetFile, set);
    std::cout << tools::SetName(set) << " set " << setFile << ": " << count << " stages\n";
    const int improved = CompareWithRecords(run, request.options.positionBudget, *model, allEqual);
    if (request.writeBest && improved > 0 && !WriteBest(*model, myPath, set, improved)) return 2;
  }
  return request.check && !allEqual ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  tools::SetUpToolParser(
      parser, "rirezur2-solve",
      "The exact optimum of every stage of a data folder, compared with its BEST "
      "records, or of one stage set file.");
  Request request;
  if (const auto status = ReadCommandLine(parser, request)) return *status;
  Progress progress("rirezur2-solve");
  return request.mode.empty() ? SolveDataFolder(request, progress)
                              : SolveSetFile(request, progress);
}
