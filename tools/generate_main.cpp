// rirezur2-generate: makes the normal and the variant stage set from a seed and writes the six data
// files, with the proven optima as best records and empty player records, into a folder.
//
//   rirezur2-generate --seed N --out FOLDER [--threads N] [--force]
//
// It refuses, before the run, a folder under /usr (whatever the options), a folder that already
// holds any of the six files (unless --force), and one that cannot be written. The files depend on
// the seed alone: the same seed gives the same bytes whatever the number of threads.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "storage/data_files.h"
#include "storage/data_folder.h"
#include "tools/command_line.h"
#include "tools/tool_support.h"

namespace {

using namespace rirezur2;

// Whether `folder`, made absolute and with its links resolved as far as it exists, is /usr or
// lies under it.
bool UnderUsr(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path path = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) path = fs::absolute(folder, error).lexically_normal();
  auto part = path.begin();
  return path.has_root_directory() && part != path.end() && ++part != path.end() && *part == "usr";
}

// Why the six files cannot go into the folder (made here where missing), checked before the run:
// a folder under /usr, where the system's packages keep their files (a system install's stage
// sets among them), whatever `force` says; a data file already there, unless `force` (a player's
// records are not replaced by mistake); or a folder or file that cannot be written. Nothing when
// they can.
std::optional<std::string> RefuseFolder(const std::string& myPath, bool force) {
  if (UnderUsr(myPath)) {
    return myPath +
           " is in /usr, where the system's packages keep their files; give --out a folder "
           "of your own";
  }
  const QString folder = QString::fromStdString(myPath);
  std::string present;
  for (const std::string name : kDataFiles) {
    const QFileInfo info(QString::fromStdString(myPath + name));
    if (!info.exists()) continue;
    if (!force)
      present += (present.empty() ? "" : ", ") + name;
    else if (!info.isFile() || !info.isWritable())
      return myPath + name + ": cannot be replaced";
  }
  if (!present.empty()) {
    return myPath + " already holds " + present +
           "; give --force to replace them, or --out a folder of its own";
  }
  if (!QDir().mkpath(folder)) return myPath + ": the folder cannot be made";
  QTemporaryFile probe(folder + QStringLiteral("rirezur2-generate-XXXXXX"));
  if (!probe.open()) return myPath + ": the folder cannot be written";
  return std::nullopt;
}

// One line a set: its stages, shapes, the stages of each level with their fewest and most moves
// (the ramp that new stages of the level follow), and the boards it took to prove them.
void Summarise(const char* name, std::int32_t mode,
               const std::vector<solver::GeneratedStage>& stages) {
  struct Level {
    int count = 0;
    int fewest = 1 << 30;
    int most = 0;
  };
  std::map<int, Level> levels;
  std::set<std::string> shapes;
  std::uint64_t positions = 0;
  for (const solver::GeneratedStage& s : stages) {
    Level& level = levels[s.level];
    ++level.count;
    level.fewest = std::min(level.fewest, s.result.moves);
    level.most = std::max(level.most, s.result.moves);
    shapes.insert(solver::CanonicalShapeKey(s.codes, mode));
    positions += s.result.positions;
  }
  std::cout << name << " set: " << stages.size() << " stages, " << shapes.size()
            << " shapes, stars";
  for (const auto& [stars, level] : levels) {
    std::cout << " " << stars << ":" << level.count << " (" << level.fewest;
    if (level.most != level.fewest) std::cout << "-" << level.most;
    std::cout << (level.most == 1 ? " move)" : " moves)");
  }
  std::cout << ", " << positions << " positions to prove them all\n";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  tools::SetUpToolParser(parser, "rirezur2-generate",
                         "Makes the normal and the variant stage set from a seed and writes the "
                         "six data files into a folder.");
  const QCommandLineOption seedOption(
      QStringLiteral("seed"),
      QStringLiteral("The seed, a whole number from 0 to 999999999999999999."),
      QStringLiteral("N"));
  const QCommandLineOption outOption(
      QStringLiteral("out"),
      QStringLiteral("The folder to write into; made where missing. Never one under /usr."),
      QStringLiteral("FOLDER"));
  const QCommandLineOption threadsOption(
      QStringLiteral("threads"),
      QStringLiteral("Candidate stages solved at once, 1 to 1024 (all cores)."),
      QStringLiteral("N"));
  const QCommandLineOption forceOption(
      QStringLiteral("force"),
      QStringLiteral("Replace the data files the folder already holds (never under /usr)."));
  parser.addOptions({seedOption, outOption, threadsOption, forceOption});
  if (const auto status = tools::ParseToolCommandLine(parser)) return *status;

  solver::GeneratorOptions options;
  options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (!parser.positionalArguments().isEmpty())
    return tools::UsageFault("unknown argument " +
                             parser.positionalArguments().front().toStdString());
  if (!parser.isSet(seedOption) || !parser.isSet(outOption))
    return tools::UsageFault("--seed and --out are needed");
  const auto seedValue = tools::WholeNumber(parser.value(seedOption), 999'999'999'999'999'999ULL);
  if (!seedValue) return tools::UsageFault("--seed takes a whole number, 0 to 999999999999999999");
  options.seed = *seedValue;
  if (parser.isSet(threadsOption)) {
    const auto n = tools::WholeNumber(parser.value(threadsOption), 1024);
    if (!n || *n == 0) return tools::UsageFault("--threads takes a number, 1 to 1024");
    options.threads = static_cast<int>(*n);
  }
  const QString outFolder = parser.value(outOption);
  if (outFolder.isEmpty()) return tools::UsageFault("--out takes a folder");
  const std::string out = outFolder.toStdString();
  const std::string myPath = MyPath(out);
  // A run takes all cores for half a minute: find out first whether its files may be written.
  if (const auto refusal = RefuseFolder(myPath, parser.isSet(forceOption)))
    return tools::UsageFault(*refusal);

  tools::Progress progress("rirezur2-generate");
  std::vector<solver::GeneratedStage> sets[2];
  for (std::int32_t set : kModes) {
    options.progress = [&progress, set](int kept, int wanted) {
      progress.Report(std::string(tools::SetName(set)) + " set: " + std::to_string(kept) + " of " +
                      std::to_string(wanted) + " stages");
    };
    try {
      sets[set == kNormalMode ? 0 : 1] = solver::GenerateSet(solver::ShippedPlan(set), options);
    } catch (const std::exception& e) {
      std::cerr << "rirezur2-generate: " << e.what() << "\n";
      return 1;
    }
  }
  const auto data = tools::KeptDataOfGeneratedSets(sets[0], sets[1]);
  auto fault = SaveStageSets(*data, myPath, Language::English);
  if (!fault) fault = SaveBest(*data, myPath, Language::English);
  if (!fault) fault = SaveMyData(*data, myPath, Language::English);
  if (fault) {
    std::cerr << "rirezur2-generate: " << fault->path << ": " << fault->reason << "\n";
    return 1;
  }
  Summarise("normal", kNormalMode, sets[0]);
  Summarise("variant", kVariantMode, sets[1]);
  std::cout << "written to " << myPath << "\n";
  return 0;
}
