#!/usr/bin/env bash
# Builds a release of RIREZUR2 without the tests (in BUILD, build-package/ by default) and writes
# its Debian package into OUT (dist/ by default), made by CPack: rirezur2_<version>_<arch>.deb.
# Install it with
#   sudo apt-get install ./dist/rirezur2_*.deb
# The package is reproducible: its times are SOURCE_DATE_EPOCH, by default the time of the last
# commit (of the changelog's latest entry outside a git checkout), so the same tree gives the same
# bytes, whichever folder it is built in.
# RIREZUR2_SCREENSHOT_URL, when set, is the public web address of the README's pictures (docs/),
# listed as screenshots in the package's AppStream data. RIREZUR2_MAINTAINER, when set, is the
# package's maintainer ("Name <address>"), which must be set before publishing it.
#   scripts/package.sh [OUT [BUILD]]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-dist}
build=${2:-build-package}
scripts/install-packages.sh package

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ -e .git ] && command -v git >/dev/null; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  else
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l changelog -S Timestamp)
  fi
fi
export SOURCE_DATE_EPOCH

maintainer=()
[ -n "${RIREZUR2_MAINTAINER:-}" ] && maintainer=("-DRIREZUR2_MAINTAINER=$RIREZUR2_MAINTAINER")
# A system install: every user's records in their own folder, root's too.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRIREZUR2_BUILD_TESTS=OFF \
  -DRIREZUR2_BUILD_BENCH=OFF -DRIREZUR2_SANITIZE=OFF -DRIREZUR2_FUZZ=OFF -DRIREZUR2_HARDEN=ON \
  -DRIREZUR2_SYSTEM_INSTALL=ON \
  "-DRIREZUR2_SCREENSHOT_URL=${RIREZUR2_SCREENSHOT_URL:-}" "${maintainer[@]}" >/dev/null
# Qt's resource compiler writes SOURCE_DATE_EPOCH into the program as the time of each picture,
# but the build does not see it change: its output is made again when it does.
stamp=$build/source-date-epoch
if [ "$(cat "$stamp" 2>/dev/null)" != "$SOURCE_DATE_EPOCH" ]; then
  find "$build" -name 'qrc_*.cpp' -delete
  echo "$SOURCE_DATE_EPOCH" >"$stamp"
fi
cmake --build "$build" -j"$(nproc)"
rm -rf "$build/cpack"
(cd "$build" && cpack -G DEB -B cpack >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
mkdir -p "$out"
for deb in "$build"/cpack/*.deb; do
  cp "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
