#!/usr/bin/env bash
# The whole check of the shipped sets, as a tool run: makes both sets again from the seed and
# compares the six files byte for byte with data/, then proves every stage and checks each BEST
# line against the proven optimum.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target rirezur2-generate rirezur2-solve >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
time build/rirezur2-generate --seed 1 --out "$out"
for f in MENDATA1.txt MENDATA2.txt BEST1.txt BEST2.txt MYDATA1.txt MYDATA2.txt; do
  cmp "data/$f" "$out/$f"
done
echo "the six files are made again byte for byte"
time build/rirezur2-solve --check data >"$out/solve.txt"
echo "every BEST line is the proven optimum ($(grep -c ': equal]' "$out/solve.txt") stages)"
