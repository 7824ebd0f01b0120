#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "solver/generator.h"
#include "storage/data_files.h"
#include "tests/test_support.h"
#include "tools/tool_support.h"

namespace rirezur2 {
namespace {

using testing::DataFolder;

// The whole of both sets, made again from the seed, gives the six shipped files byte for byte.
// About a minute of one core: it has a test program of its own, labelled slow, and is not built
// under the sanitizers, where it would take many.
TEST(ShippedFiles, AreMadeAgainByteForByteFromTheSeed) {
  solver::GeneratorOptions options;
  options.seed = solver::kShippedSeed;
  options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const auto normal = solver::GenerateSet(solver::ShippedPlan(kNormalMode), options);
  const auto variant = solver::GenerateSet(solver::ShippedPlan(kVariantMode), options);
  const auto data = tools::KeptDataOfGeneratedSets(normal, variant);
  DataFolder shipped;
  shipped.WriteShipped();
  for (std::int32_t mode : kModes) {
    EXPECT_EQ(FormatStageSetFile(*data, mode),
              shipped.Read(DataFileName(DataFile::StageSetFile, mode)));
    EXPECT_EQ(FormatBestFile(*data, mode), shipped.Read(DataFileName(DataFile::BestFile, mode)));
    EXPECT_EQ(FormatMyDataFile(*data, mode),
              shipped.Read(DataFileName(DataFile::MyDataFile, mode)));
  }
}

}  // namespace
}  // namespace rirezur2
