#!/usr/bin/env bash
# Takes the README's pictures of 新しい面を作る in the real game: the dialog Form7 over the window,
# and the stage it made, and times the making from the click on OK to the stage on the screen. The
# game runs under Xvfb on a copy of the shipped sets, so no record of yours is read or changed.
#   scripts/new-stage-screenshots.sh [--display N]    (N: a display number that is free)
set -euo pipefail
cd "$(dirname "$0")/.."
display=""
if [ "${1:-}" = "--display" ]; then display=$2; fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j8 --target rirezur2 >/dev/null

source scripts/lib/game-under-xvfb.sh
start_game_under_xvfb "$display"

# There is no window manager: the window sits at the screen's corner, and the menu items are
# clicked where the game draws them.
new_stage() {  # パズル > 新しい面を作る, then waits for Form7
  xdotool mousemove --window "$main" 20 7 click 1
  sleep 0.3
  xdotool mousemove --window "$main" 60 117 click 1
  xdotool search --sync --onlyvisible --name '^新しい面$' >/dev/null
  sleep 0.5
}
stage_number() { grep -c '' "$work/MENDATA1.txt" | awk '{print ($1 - 1) / 7}'; }

mkdir -p docs
new_stage
import -window root -crop 1024x660+0+0 docs/new-stage.png

# ★★★★★: the focus is on ★★★, two steps down, then Enter.
xdotool key --delay 50 Down Down
count=$(stage_number)
start=$(date +%s.%N)
xdotool key Return
while [ "$(stage_number)" = "$count" ]; do sleep 0.01; done
end=$(date +%s.%N)
sleep 0.5
import -window root -crop 1024x660+0+0 docs/new-stage-made.png
echo "a stage of ★★★★★: $(echo "$start $end" | awk '{printf "%.2f", $2 - $1}') s, now $(stage_number) stages"
echo "docs/new-stage.png docs/new-stage-made.png"
