// A libFuzzer target for one of the input checks, the one named by RIREZUR2_FUZZ_TARGET when it
// is built. An input that breaks the check is reported and aborts, which libFuzzer keeps as a
// crash input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/input_checks.h"

namespace {

const rirezur2::fuzz::InputCheck& Target() {
  static const rirezur2::fuzz::InputCheck* const target = [] {
    for (const auto& check : rirezur2::fuzz::kInputChecks) {
      if (std::string_view(check.name) == RIREZUR2_FUZZ_TARGET) return &check;
    }
    std::fprintf(stderr, "no input check named %s\n", RIREZUR2_FUZZ_TARGET);
    std::abort();
  }();
  return *target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const rirezur2::fuzz::Problem problem = rirezur2::fuzz::RunCheck(Target(), input)) {
    std::fprintf(stderr, "%s: %s\n", Target().name, problem->c_str());
    std::abort();
  }
  return 0;
}
