#!/usr/bin/env bash
# Takes the README's pictures of the stage list, the hint and play by keys in the real game, and
# times the hint on the hardest shipped stages from their start: from the click on ヒント to its
# message box.
# The game runs under Xvfb on a copy of the shipped sets, so no record of yours is read or changed.
#   scripts/hint-screenshots.sh [--display N]    (N: a display number that is free; default: any)
set -euo pipefail
cd "$(dirname "$0")/.."
display=""
if [ "${1:-}" = "--display" ]; then display=$2; fi
source scripts/lib/game-under-xvfb.sh
build_game

start_game_under_xvfb "$display"

# There is no window manager: the window sits at the screen's corner, and the menu items and the
# squares are clicked where the game draws them.
menu() {  # a パズル item, by its place in the menu
  xdotool mousemove --window "$main" 20 7 click 1
  sleep 0.3
  xdotool mousemove --window "$main" 60 "$1" click 1
}
list() { menu 95; }
hint() { menu 139; }
square() {  # the square in column $1, row $2
  xdotool mousemove --window "$main" $((232 + 72 * ($1 - 1) + 32)) $((179 + 72 * ($2 - 1) + 32)) click 1
  sleep 0.2
}
boxes() { xdotool search --name '^RIREZUR2$' 2>/dev/null | wc -l; }
# Chooses stage $1 of the mode in the list: from the stage shown ($2) by the arrow keys, then OK.
choose() {
  list
  xdotool search --sync --name '^面の一覧$' >/dev/null
  sleep 0.3
  local steps=$(($1 - $2))
  if [ "$steps" -gt 0 ]; then xdotool key --repeat "$steps" --delay 5 Down; fi
  if [ "$steps" -lt 0 ]; then xdotool key --repeat "$((-steps))" --delay 5 Up; fi
  xdotool key Return
  sleep 0.5
}
# Seconds from the click on ヒント to its message box, which it then closes.
timed_hint() {
  local before start end
  before=$(boxes)
  xdotool mousemove --window "$main" 20 7 click 1
  sleep 0.3
  start=$(date +%s.%N)
  xdotool mousemove --window "$main" 60 139 click 1
  while [ "$(boxes)" -le "$before" ]; do sleep 0.01; done
  end=$(date +%s.%N)
  echo "$start $end" | awk '{printf "%.2f", $2 - $1}'
}

mkdir -p docs
# Stage 1 cleared (A-C), then the list opened on it.
square 2 3
square 4 3
choose 1 1 >/dev/null 2>&1 || true
list
xdotool search --sync --name '^面の一覧$' >/dev/null
sleep 0.5
xdotool key --repeat 5 --delay 20 Down
sleep 0.3
import -window root -crop 1024x660+0+0 docs/stage-list.png
xdotool key Escape
sleep 0.3

# The hint on normal stage 61 from its start.
choose 61 1
hint
sleep 1
import -window root -crop 1024x660+0+0 docs/hint.png
xdotool key Return
sleep 0.3
# The hinted move marked on the board once its box is closed, and the keyboard's cursor, shown by
# the first arrow key on A.
xdotool key Down
sleep 0.3
import -window root -crop 1024x660+0+0 docs/keys.png

# The list of the 120 normal stages, from the click to the dialog on the screen.
xdotool mousemove --window "$main" 20 7 click 1
sleep 0.3
start=$(date +%s.%N)
xdotool mousemove --window "$main" 60 95 click 1
xdotool search --sync --onlyvisible --name '^面の一覧$' >/dev/null
end=$(date +%s.%N)
echo "the stage list: $(echo "$start $end" | awk '{printf "%.2f", $2 - $1}') s"
xdotool key Escape
sleep 0.3

# The hardest shipped stages from their start.
choose 113 61
echo "normal stage 113: $(timed_hint) s"; xdotool key Return; sleep 0.3
choose 120 113
echo "normal stage 120: $(timed_hint) s"; xdotool key Return; sleep 0.3
choose_variant_mode
choose 60 1
echo "variant stage 60: $(timed_hint) s"; xdotool key Return; sleep 0.3
echo "game's resident memory after the hints: $(ps -o rss= -p "$(pgrep -P "$game_pid" rirezur2 || echo "$game_pid")" | awk '{printf "%d MiB", $1 / 1024}')"
echo "docs/stage-list.png docs/hint.png docs/keys.png"
