// rirezur2-solve: the exact optimum of every stage of a data folder or of one stage set file.
//
//   rirezur2-solve [options] FOLDER                     the MENDATA files of a data folder,
//                                                       compared with its BEST records
//   rirezur2-solve [options] --mode normal|variant FILE one stage set file
//   rirezur2-solve [options] --code CODE                the stage of a stage code
//
// --stage N solves one stage only; with a FOLDER, --mode names its set. --print-code prints the
// stage codes of the stages instead of solving them. The options are in --help.
// One line a stage on stdout; progress on stderr, ending with a line for each set. Status 2 for a
// bad command line or data file.

#include <QFileInfo>
#include <QLockFile>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/stage_code.h"
#include "solver/stage_codes.h"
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

// What the command line asks for.
struct Request {
  solver::Options options;
  int threads = solver::UsableCores();
  std::string mode;    // "normal" or "variant": the set of a FOLDER, the mode of a FILE; or empty
  bool folder = true;  // the path is a data folder, not one stage set file
  std::optional<int> stage;  // the one stage to solve, numbered from 1; all when nothing
  bool writeBest = false;
  bool check = false;
  bool printCode = false;           // the stages' codes, not their optima
  std::optional<std::string> code;  // the stage code to solve, in place of a path
  std::string path;
};

std::int32_t ModeOf(const std::string& mode) {
  return mode == "variant" ? kVariantMode : kNormalMode;
}

struct SetRun {
  std::int32_t set;                        // the set's mode
  std::vector<solver::StageCodes> stages;  // all of the set
  std::vector<int> numbers;                // the stages solved, numbered as the game shows them
  std::vector<solver::Result> results;     // theirs, in the same order
};

// One stage, searched by all the threads; a search that runs long tells how it goes on stderr,
// the stage named by `name`.
solver::Result SolveOne(const solver::StageCodes& codes, std::int32_t mode, const Request& request,
                        Progress& progress, const std::string& name) {
  solver::Options one = request.options;
  one.threads = request.threads;
  one.progress = [&](const solver::SearchProgress& p) {
    if (p.seconds < 2) return;
    progress.Report(name + ": layer " + std::to_string(p.layer) + ", " + std::to_string(p.boards) +
                    " boards, " + std::to_string(p.bytes >> 20) + " MiB, " +
                    std::to_string(static_cast<int>(p.seconds)) + " s");
  };
  return solver::Solve(solver::StageFromCodes(codes, mode), one);
}

// The stages one after the other, each searched by all the threads; a long search tells how it
// goes on stderr, and the last line on stderr says the set is done.
SetRun SolveSet(std::int32_t set, std::vector<solver::StageCodes> stages, const Request& request,
                Progress& progress) {
  SetRun run{set, std::move(stages), {}, {}};
  if (request.stage) {
    run.numbers.push_back(*request.stage);
  } else {
    for (std::size_t n = 1; n <= run.stages.size(); ++n) run.numbers.push_back(static_cast<int>(n));
  }
  const std::string name = std::string(tools::SetName(set)) + " set";
  const std::string total = std::to_string(run.numbers.size());
  for (const int number : run.numbers) {
    run.results.push_back(SolveOne(run.stages[number - 1], set, request, progress,
                                   name + " stage " + std::to_string(number)));
    if (run.results.size() < run.numbers.size()) {
      progress.Report(name + ": " + std::to_string(run.results.size()) + " of " + total +
                      " stages done");
    }
  }
  progress.Report(name + ": " +
                      (request.stage ? "stage " + std::to_string(*request.stage) + " done"
                                     : total + " of " + total + " stages done"),
                  true);
  return run;
}

// Whether the stage asked for is in the set; told on stderr when it is not.
bool HasTheStage(const Request& request, std::int32_t set, int count) {
  if (!request.stage || *request.stage <= count) return true;
  std::cerr << "rirezur2-solve: stage " << *request.stage << " is not in the "
            << tools::SetName(set) << " set of " << request.path << " (" << count
            << (count == 1 ? " stage)\n" : " stages)\n");
  return false;
}

// The tool's own options.
struct ToolOptions {
  const QCommandLineOption budget{
      QStringLiteral("budget"),
      QStringLiteral("Boards a stage may store before it is given up as not decided, 1 to "
                     "1000000000 (no limit)."),
      QStringLiteral("N")};
  const QCommandLineOption memory{
      QStringLiteral("memory"),
      QStringLiteral("Memory a stage's search may take, at least 16M, in bytes or with K, M or G, "
                     "such as 2G or 500M (half the memory available)."),
      QStringLiteral("SIZE")};
  const QCommandLineOption threads{
      QStringLiteral("threads"),
      QStringLiteral(
          "Threads that share each stage's search, 1 to 1024 (the cores this process may use)."),
      QStringLiteral("N")};
  const QCommandLineOption mode{
      QStringLiteral("mode"),
      QStringLiteral("With a FILE, the mode of its stages; with a FOLDER, the one set to solve "
                     "(both sets)."),
      QStringLiteral("normal|variant")};
  const QCommandLineOption stage{
      QStringLiteral("stage"),
      QStringLiteral("Solve stage N alone, numbered as the game shows it: 1 to the set's number "
                     "of stages (200 normal or 100 variant at most). With a FOLDER, give --mode."),
      QStringLiteral("N")};
  const QCommandLineOption writeBest{
      QStringLiteral("write-best"),
      QStringLiteral("Write each proven optimum that beats the folder's record into BEST1/BEST2.")};
  const QCommandLineOption check{
      QStringLiteral("check"),
      QStringLiteral("Exit with status 1 unless every BEST record equals the proven optimum.")};
  const QCommandLineOption code{
      QStringLiteral("code"),
      QStringLiteral("Solve the stage of a stage code, as the game's 面のコードをコピー gives it, "
                     "in place of a FOLDER or FILE; with --mode, the code must be of that mode."),
      QStringLiteral("CODE")};
  const QCommandLineOption printCode{
      QStringLiteral("print-code"),
      QStringLiteral("Print the stage code of each stage (of stage N alone with --stage: the code "
                     "only) instead of solving it.")};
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
  if (parser.isSet(o.stage)) {
    const auto n = tools::WholeNumber(parser.value(o.stage), MaxStages(kNormalMode));
    if (!n || *n == 0)
      return tools::UsageFault(
          "--stage takes a stage number, 1 to the set's number of stages (200 at most)");
    request.stage = static_cast<int>(*n);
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
  request.printCode = parser.isSet(o.printCode);
  const QStringList arguments = parser.positionalArguments();
  if (parser.isSet(o.code)) {
    request.code = parser.value(o.code).toStdString();
    if (!arguments.isEmpty())
      return tools::UsageFault("--code takes the place of a folder or file");
    if (request.stage || request.writeBest || request.check || request.printCode)
      return tools::UsageFault(
          "--code solves its own stage: no --stage, --write-best, --check or --print-code");
    return std::nullopt;
  }
  if (request.printCode && (request.writeBest || request.check))
    return tools::UsageFault("--print-code prints codes: no --write-best or --check");
  if (arguments.isEmpty()) return tools::UsageFault("no folder or file given");
  if (arguments.size() > 1) return tools::UsageFault("one folder or file only");
  request.path = arguments.front().toStdString();
  // With --mode, a path that is no folder is a stage set file, which the run names if it cannot
  // be read; without, a path that is no file is a data folder, whose missing files the run names.
  const QFileInfo info(arguments.front());
  request.folder = request.mode.empty() ? !info.isFile() : info.isDir();
  if (!request.folder && request.mode.empty()) {
    return tools::UsageFault(request.path +
                             " is a file: give --mode normal or --mode variant to solve one stage "
                             "set file, or give the data folder that holds it");
  }
  if (!request.folder && (request.writeBest || request.check)) {
    return tools::UsageFault(
        "--write-best and --check work on a data folder, not on one stage set file");
  }
  if (request.folder && request.stage && request.mode.empty())
    return tools::UsageFault("--stage in a data folder needs --mode normal or --mode variant");
  return std::nullopt;
}

// Reads the command line into `request`; the status to end with when the run stops there.
std::optional<int> ReadCommandLine(QCommandLineParser& parser, Request& request) {
  const ToolOptions o;
  parser.addOptions(
      {o.budget, o.memory, o.threads, o.mode, o.stage, o.writeBest, o.check, o.code, o.printCode});
  parser.addPositionalArgument(QStringLiteral("FOLDER|FILE"),
                               QStringLiteral("A data folder, or with --mode one stage set file."));
  if (const auto status = tools::ParseToolCommandLine(parser)) return status;
  if (const auto status = ReadLimits(parser, o, request)) return status;
  return ReadTarget(parser, o, request);
}

// What is wrong with a stage code, for the message.
const char* CodeFaultWords(StageCodeFault fault) {
  switch (fault) {
    case StageCodeFault::Damaged:
      return "a damaged stage code (a character changed, missing or added)";
    case StageCodeFault::UnknownVersion:
      return "a stage code of a later version than this tool reads";
    case StageCodeFault::OtherMode:
      return "a stage code of the other mode than --mode names";
    case StageCodeFault::NotACode:
      break;
  }
  return "not a stage code (RZ and 20 more letters and digits)";
}

// The optimum of the stage of --code.
int SolveCode(const Request& request, Progress& progress) {
  const std::string_view text = TrimCodeText(*request.code);
  const StageCodeReading reading =
      request.mode.empty() ? ReadStageCode(text) : ReadStageCode(text, ModeOf(request.mode));
  if (reading.fault) {
    std::cerr << "rirezur2-solve: " << *request.code << ": " << CodeFaultWords(*reading.fault)
              << "\n";
    return 2;
  }
  const CodedStage& stage = reading.stage;
  const std::string code = WriteStageCode(stage);
  const solver::Result result = SolveOne(stage.cells, stage.mode, request, progress, code);
  std::cout << "code " << code << ": " << tools::SetName(stage.mode) << " mode, level "
            << stage.level << ": "
            << tools::DescribeResult(stage.cells, stage.mode, result,
                                     request.options.positionBudget)
            << "\n";
  return 0;
}

// The codes of a set's stages, one line a stage; of the one stage of --stage, the code alone.
void PrintCodes(const KeptData& data, std::int32_t set, const Request& request) {
  for (std::int32_t slot = FirstSlot(set); slot <= LastSlot(data, set); ++slot) {
    const int number = ShownStageNumber(slot, set);
    const std::string code = WriteStageCode(CodedStageOfSlot(data, slot, set));
    if (!request.stage) {
      std::cout << "stage " << number << ": " << code << "\n";
    } else if (number == *request.stage) {
      std::cout << code << "\n";
    }
  }
}

// The optima of one stage set file.
int SolveSetFile(const Request& request, Progress& progress) {
  const std::int32_t set = ModeOf(request.mode);
  auto data = std::make_unique<KeptData>();
  const auto bytes = ReadWholeFile(request.path);
  if (!bytes) {
    std::cerr << "rirezur2-solve: " << request.path << ": cannot be read\n";
    return 2;
  }
  if (const auto fault = ReadStageSetFile(*bytes, set, *data, Language::English)) {
    std::cerr << "rirezur2-solve: " << request.path << ": " << *fault << "\n";
    return 2;
  }
  const int count = StageCount(*data, set);
  if (!HasTheStage(request, set, count)) return 2;
  if (request.printCode) {
    if (!request.stage)
      std::cout << tools::SetName(set) << " set " << request.path << ": " << count << " stages\n";
    PrintCodes(*data, set, request);
    return 0;
  }
  const SetRun run = SolveSet(set, solver::StagesOfSet(*data, set), request, progress);
  std::cout << tools::SetName(set) << " set " << request.path << ": " << count << " stages\n";
  for (std::size_t i = 0; i < run.numbers.size(); ++i) {
    const int number = run.numbers[i];
    std::cout << "stage " << number << ": "
              << tools::DescribeResult(run.stages[number - 1], set, run.results[i],
                                       request.options.positionBudget)
              << "\n";
  }
  return 0;
}

// Tells each stage's optimum beside its record, and takes into the kept data each optimum that
// beats the record; the number taken. `allEqual` is cleared where an optimum and its record differ.
int CompareWithRecords(const SetRun& run, std::uint64_t budget, KeptData& data, bool& allEqual) {
  int improved = 0;
  for (std::size_t i = 0; i < run.numbers.size(); ++i) {
    const int number = run.numbers[i];
    const int slot = FirstSlot(run.set) + number - 1;
    const solver::Result& r = run.results[i];
    const std::int32_t moves = data.BestMoves(slot), jumps = data.BestJumps(slot);
    std::cout << "stage " << number << ": "
              << tools::DescribeResult(run.stages[number - 1], run.set, r, budget)
              << AgainstRecord(r, moves, jumps) << "\n";
    const bool solved = r.outcome == solver::Outcome::Solved;
    if (!solved || r.moves != moves || r.jumps != jumps) allEqual = false;
    if (solved && IsBetterResult({r.moves, r.jumps}, {moves, jumps})) {
      data.BestMoves(slot) = r.moves;
      data.BestJumps(slot) = r.jumps;
      ++improved;
    }
  }
  return improved;
}

// Writes the set's records of the kept data into the folder's BEST file; false, told on stderr,
// when the file is not as the game writes it or cannot be written.
bool WriteBest(const KeptData& data, const std::string& myPath, std::int32_t set, int improved) {
  const std::string bestPath = myPath + DataFileName(DataFile::BestFile, set);
  // Only the improved lines may change: the file must be in the layout that the game writes, or
  // rewriting it would change more than those lines.
  const auto before = ReadWholeFile(bestPath);
  auto unchanged = std::make_unique<KeptData>();
  if (!before || ReadBestFile(*before, set, *unchanged, Language::English) ||
      FormatBestFile(*unchanged, set) != *before) {
    std::cerr << "rirezur2-solve: " << bestPath
              << ": not in the layout the game writes (one record a line, CR LF); left as it is\n";
    return false;
  }
  if (!ReplaceFileAtomically(bestPath, FormatBestFile(data, set))) {
    std::cerr << "rirezur2-solve: " << bestPath << ": cannot be written\n";
    return false;
  }
  std::cout << bestPath << ": " << improved << (improved == 1 ? " record" : " records")
            << " set to the proven optimum\n";
  return true;
}

// The optima of both sets of a data folder, or of the one set of --mode, against its records.
int SolveDataFolder(const Request& request, Progress& progress) {
  auto data = std::make_unique<KeptData>();
  const std::string myPath = MyPath(request.path);
  // A game on the folder rewrites BEST from its own memory: the records are read and written under
  // the folder's lock, as the game holds it, so that neither overwrites the other.
  QLockFile lock(QString::fromStdString(myPath + kLockFileName));
  if (request.writeBest && !lock.tryLock(0)) {
    std::cerr << "rirezur2-solve: " << myPath
              << (lock.error() == QLockFile::LockFailedError
                      ? ": a game is using this folder; nothing written\n"
                      : ": its lock file cannot be made; nothing written\n");
    return 2;
  }
  if (const auto fault = LoadData(*data, myPath, Language::English)) {
    std::cerr << "rirezur2-solve: " << fault->path << ": " << fault->reason << "\n";
    return 2;
  }
  bool allEqual = true;
  for (std::int32_t set : kModes) {
    if (!request.mode.empty() && set != ModeOf(request.mode)) continue;
    const int count = StageCount(*data, set);
    if (!HasTheStage(request, set, count)) return 2;
    const std::string setFile = myPath + DataFileName(DataFile::StageSetFile, set);
    if (request.printCode) {
      if (!request.stage)
        std::cout << tools::SetName(set) << " set " << setFile << ": " << count << " stages\n";
      PrintCodes(*data, set, request);
      continue;
    }
    const SetRun run = SolveSet(set, solver::StagesOfSet(*data, set), request, progress);
    std::cout << tools::SetName(set) << " set " << setFile << ": " << count << " stages\n";
    const int improved = CompareWithRecords(run, request.options.positionBudget, *data, allEqual);
    if (request.writeBest && improved > 0 && !WriteBest(*data, myPath, set, improved)) return 2;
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
      "records, of one stage set file, or of the stage of a stage code; or the stage codes of "
      "the stages.");
  Request request;
  if (const auto status = ReadCommandLine(parser, request)) return *status;
  Progress progress("rirezur2-solve");
  if (request.code) return SolveCode(request, progress);
  return request.folder ? SolveDataFolder(request, progress) : SolveSetFile(request, progress);
}
