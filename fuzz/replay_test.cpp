// Replays every committed fuzz input through the checks the fuzz targets run: the seed corpus,
// the inputs that once broke a check (regressions/), and the shipped data files as they stand.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/input_checks.h"
#include "storage/value_reader.h"
#include "tests/test_support.h"

namespace rirezur2::fuzz {

// Test names show the check by its name.
void PrintTo(const InputCheck& check, std::ostream* out) {
  *out << check.name;
}

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Input {
  std::string origin;
  std::string bytes;
};

std::vector<Input> CommittedInputs(const std::string& name) {
  std::vector<Input> inputs;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path dir = fs::path(RIREZUR2_FUZZ_DIR) / kind / name;
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file())
        inputs.push_back({entry.path().string(), ReadBytes(entry.path())});
    }
  }
  return inputs;
}

// The shipped files as inputs of the file checks; a MYDATA file goes with the stage count of
// its BEST file.
std::vector<Input> ShippedInputs(const std::string& name) {
  const fs::path data = testing::ShippedDataFolder();
  std::vector<Input> inputs;
  for (const char* set : {"1", "2"}) {
    const fs::path stages = data / ("MENDATA" + std::string(set) + ".txt");
    const fs::path best = data / ("BEST" + std::string(set) + ".txt");
    const fs::path mydata = data / ("MYDATA" + std::string(set) + ".txt");
    if (name == "stage_set_file") inputs.push_back({stages.string(), ReadBytes(stages)});
    if (name == "best_file") inputs.push_back({best.string(), ReadBytes(best)});
    if (name == "mydata_file") {
      const std::string bestBytes = ReadBytes(best);
      ValueReader reader(bestBytes);
      std::int32_t count = 0;
      if (reader.ReadNumber(count) != ReadStatus::Ok || count < 0 || count > 255) {
        ADD_FAILURE() << best << " has no stage count";
        continue;
      }
      inputs.push_back(
          {mydata.string(), std::string(1, static_cast<char>(count)) + ReadBytes(mydata)});
    }
  }
  return inputs;
}

class FuzzReplay : public ::testing::TestWithParam<InputCheck> {};

TEST_P(FuzzReplay, EveryCommittedInputPassesItsCheck) {
  const InputCheck& check = GetParam();
  std::vector<Input> inputs = CommittedInputs(check.name);
  EXPECT_FALSE(inputs.empty()) << "no corpus for " << check.name;
  for (Input& shipped : ShippedInputs(check.name)) inputs.push_back(std::move(shipped));
  for (const Input& input : inputs) {
    const Problem problem = RunCheck(check, input.bytes);
    EXPECT_FALSE(problem) << input.origin << ": " << *problem;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzReplay, ::testing::ValuesIn(kInputChecks),
                         [](const ::testing::TestParamInfo<InputCheck>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace rirezur2::fuzz
