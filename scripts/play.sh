#!/usr/bin/env bash
# Builds RIREZUR2 and starts it on the stage sets next to the program (build/), placing the
# shipped sets there first where they are absent. A player's records there are never replaced.
# Installs only what playing needs, and builds neither the tests nor the benchmark; a warning of
# the compiler stays a warning, whatever scripts/test.sh left in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIREZUR2_BUILD_TESTS=OFF \
  -DRIREZUR2_BUILD_BENCH=OFF -DRIREZUR2_WERROR=OFF >/dev/null
cmake --build build -j"$(nproc)" --target rirezur2 rirezur2_data
exec build/rirezur2 "$@"
