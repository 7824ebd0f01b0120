#!/usr/bin/env bash
# Builds a release of RIREZUR2 without the tests (in build-package/) and writes its Debian package
# into OUT (dist/ by default), made by CPack: rirezur2_<version>_<arch>.deb. Install it with
#   sudo apt-get install ./dist/rirezur2_*.deb
# RIREZUR2_SCREENSHOT_URL, when set, is the public web address of the README's pictures (docs/),
# listed as screenshots in the package's AppStream data.
#   scripts/package.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-dist}
scripts/install-packages.sh package

# A system install: every user's records in their own folder, root's too.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DRIREZUR2_BUILD_TESTS=OFF \
  -DRIREZUR2_BUILD_BENCH=OFF -DRIREZUR2_SANITIZE=OFF -DRIREZUR2_FUZZ=OFF -DRIREZUR2_SYSTEM_INSTALL=ON \
  "-DRIREZUR2_SCREENSHOT_URL=${RIREZUR2_SCREENSHOT_URL:-}" >/dev/null
cmake --build build-package -j"$(nproc)"
rm -rf build-package/cpack
(cd build-package && cpack -G DEB -B cpack >cpack.log 2>&1) || { cat build-package/cpack.log; exit 1; }
mkdir -p "$out"
for deb in build-package/cpack/*.deb; do
  cp "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
