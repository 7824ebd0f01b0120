#!/usr/bin/env bash
# Checks that the code is formatted and that no include runs against the layers, builds RIREZUR2
# (every build here with warnings as errors) and runs every test (the desktop entry's and the metainfo's validators among them), builds the
# Debian package and runs the unpacked game from a read-only folder as a user who is not root,
# fuzzes the data file readers and the stage-number entry for a short while with clang's
# libFuzzer, then builds the game again with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test once more.
set -euo pipefail
cd "$(dirname "$0")/.."
RIREZUR2_FUZZ=1 scripts/install-packages.sh
jobs=$(nproc)

scripts/check-format.sh
scripts/check-layers.sh

# The tests and the benchmark on, whatever scripts/play.sh left in build/; every build here treats
# a warning as an error.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIREZUR2_BUILD_TESTS=ON \
  -DRIREZUR2_BUILD_BENCH=ON -DRIREZUR2_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

scripts/check-package.sh

RIREZUR2_WERROR=ON scripts/fuzz.sh 20

# Debug keeps the assertions; -O1, which the sanitizers' guides advise for speed, runs the solver's
# tests three times as fast as -O0.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DRIREZUR2_SANITIZE=ON -DRIREZUR2_BUILD_TESTS=ON -DRIREZUR2_BUILD_BENCH=OFF -DRIREZUR2_WERROR=ON \
  >/dev/null
cmake --build build-sanitize -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
