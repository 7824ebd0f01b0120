// rirezur2-generate: makes the normal and the variant stage set from a seed and writes the six data
// files, with the proven optima as best records and empty player records, into a folder.
//
//   rirezur2-generate --seed N --out FOLDER [--threads N]
//
// The files depend on the seed alone: the same seed gives the same bytes whatever the number of
// threads.

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "storage/data_files.h"
#include "tools/tool_support.h"

namespace {

using namespace rirezur2;

int Usage(const std::string& problem) {
  std::cerr << "rirezur2-generate: " << problem << "\n"
            << "usage: rirezur2-generate --seed N --out FOLDER [--threads N]\n";
  return 2;
}

void Summarise(const char* name, std::int32_t mode,
               const std::vector<solver::GeneratedStage>& stages) {
  std::map<int, int> levels;
  std::set<std::string> shapes;
  std::uint64_t positions = 0;
  for (const solver::GeneratedStage& s : stages) {
    ++levels[s.level];
    shapes.insert(solver::CanonicalShapeKey(s.codes, mode));
    positions += s.result.positions;
  }
  std::cout << name << " set: " << stages.size() << " stages, " << shapes.size()
            << " shapes, stars";
  for (const auto& [level, count] : levels) std::cout << " " << level << ":" << count;
  std::cout << ", " << positions << " positions to prove them all\n";
}

}  // namespace

int main(int argc, char** argv) {
  solver::GeneratorOptions options;
  options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string out;
  bool seedGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string value = i + 1 < argc ? argv[i + 1] : "";
    const bool number = !value.empty() && value.size() <= 18 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    if (arg == "--seed") {
      if (!number) return Usage("--seed takes a whole number");
      options.seed = std::stoull(value);
      seedGiven = true;
      ++i;
    } else if (arg == "--threads") {
      if (!number || std::stoull(value) == 0 || std::stoull(value) > 1024)
        return Usage("--threads takes a number, 1 to 1024");
      options.threads = static_cast<int>(std::stoull(value));
      ++i;
    } else if (arg == "--out") {
      if (value.empty()) return Usage("--out takes a folder");
      out = value;
      ++i;
    } else {
      return Usage("unknown argument " + arg);
    }
  }
  if (!seedGiven || out.empty()) return Usage("--seed and --out are needed");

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
  const auto model = tools::ModelOfGeneratedSets(sets[0], sets[1]);
  const std::string myPath = MyPath(out);
  std::error_code made;
  std::filesystem::create_directories(out, made);
  auto fault = SaveStageSets(*model, myPath);
  if (!fault) fault = SaveBest(*model, myPath);
  if (!fault) fault = SaveMyData(*model, myPath);
  if (fault) {
    std::cerr << "rirezur2-generate: " << fault->path << ": " << fault->reason << "\n";
    return 1;
  }
  Summarise("normal", kNormalMode, sets[0]);
  Summarise("variant", kVariantMode, sets[1]);
  std::cout << "written to " << myPath << "\n";
  return 0;
}
