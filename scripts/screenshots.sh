#!/usr/bin/env bash
# Takes the README's pictures of the real game: normal stage 1 as the game starts, and a variant
# stage reached through the menu (オプション > モード変更 > 変形) and the NEXT button. The game runs
# under Xvfb on a copy of the shipped sets, so no record of yours is read or changed.
#   scripts/screenshots.sh [variant stage number, default 40]
set -euo pipefail
cd "$(dirname "$0")/.."
variant_stage=${1:-40}
scripts/install-packages.sh
source scripts/lib/game-under-xvfb.sh
build_game

start_game_under_xvfb
mkdir -p docs
import -window "$main" docs/normal-stage-1.png

choose_variant_mode
for _ in $(seq 2 "$variant_stage"); do
  xdotool mousemove --window "$main" 124 232 click 1  # NEXT
  sleep 0.05
done
sleep 0.5
import -window "$main" "docs/variant-stage-$variant_stage.png"
echo "docs/normal-stage-1.png docs/variant-stage-$variant_stage.png"
