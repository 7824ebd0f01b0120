#!/usr/bin/env bash
# Builds RIREZUR2 and starts it on the stage sets next to the program (build/), placing the
# shipped sets there first where they are absent. A player's records there are never replaced.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
exec build/rirezur2 "$@"
