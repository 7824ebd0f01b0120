#!/usr/bin/env bash
# Installs the Debian 12 packages that RIREZUR2 needs, where missing. Runs apt-get as root, or
# through sudo for other users.
#   scripts/install-packages.sh          building, playing, packaging and testing (with
#                                        RIREZUR2_FUZZ=1 also the fuzzing and the formatting)
#   scripts/install-packages.sh play     building and playing only
#   scripts/install-packages.sh package  building the Debian package and checking it as Debian
#                                        does (lintian, and devscripts' hardening-check), and on a
#                                        Wayland compositor (weston, Qt's Wayland plugin)
#   scripts/install-packages.sh orca     hearing the game with the Orca screen reader
#                                        (scripts/orca-check.sh)
set -euo pipefail

# What building and playing the game need.
packages=(
  build-essential cmake
  qt6-base-dev qt6-svg-dev libgl-dev
  fonts-ipafont-gothic qt6-translations-l10n
)
case "${1:-all}" in
  play) ;;
  package) packages+=(dpkg-dev file lintian devscripts weston qt6-wayland) ;;
  orca)
    packages+=(
      orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
      at-spi2-core dbus-daemon dconf-gsettings-backend libglib2.0-bin
      xvfb xauth openbox xdotool
    )
    ;;
  all)
    packages+=(
      pkg-config dpkg-dev file lintian devscripts
      libgtest-dev libgmock-dev libbenchmark-dev
      desktop-file-utils appstream
      xvfb xauth imagemagick xdotool
      at-spi2-core dbus-daemon weston qt6-wayland
    )
    if [ "${RIREZUR2_FUZZ:-0}" = 1 ]; then
      packages+=(clang-14 libclang-rt-14-dev libfuzzer-14-dev clang-format-14)
    fi
    ;;
  *) echo "usage: $0 [play|package|orca]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
