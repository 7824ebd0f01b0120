#!/usr/bin/env bash
# Takes the README's pictures of the stages that travel between players, in the real game: the
# パズル menu with its items, the file dialog, the mode question, the progress and the summary of
# 面を読み込む…, and the message of a pasted code whose stage the set holds. The game runs under
# Xvfb on a copy of the shipped sets, with a home folder of its own holding a friend's stage set
# file, so no record or file of yours is read or changed.
#   scripts/exchange-screenshots.sh [--display N]    (N: a display number that is free)
set -euo pipefail
cd "$(dirname "$0")/.."
display=""
if [ "${1:-}" = "--display" ]; then display=$2; fi
source scripts/lib/game-under-xvfb.sh
build_game

# The friend's file: five crowded stages that take a while to prove, the 60 variant stages to be
# played in the normal mode, then the first five normal stages (which the set holds) and a lone
# belly-up piece (which cannot be solved).
crowded=(
  "3,3,3,3,3,1 3,3,3,3,3,3 3,3,3,3,3,2 2,1,3,3,3,1 3,3,1,3,1,3 3,3,3,1,3,3"
  "1,2,3,3,1,3 3,3,3,3,1,3 1,3,1,3,3,3 3,3,1,1,3,3 1,3,3,3,3,1 3,2,2,3,1,3"
  "1,1,3,3,1,3 3,3,3,1,3,1 3,2,1,3,3,3 1,1,3,1,3,2 3,1,1,2,3,3 3,3,1,1,3,3"
  "1,1,3,1,1,3 2,2,3,3,3,3 3,1,3,1,1,3 3,3,1,3,3,3 3,1,1,1,3,3 2,3,1,3,3,3"
  "3,3,1,2,1,3 1,3,1,3,3,1 1,2,3,1,1,1 1,3,3,3,3,3 1,3,3,3,1,3 2,3,3,3,3,3"
)
home=$(mktemp -d)
{
  printf '71\r\n'
  for stage in "${crowded[@]}"; do printf '5\r\n'; printf '%s\r\n' $stage; done
  tail -n +2 data/MENDATA2.txt
  sed -n '2,36p' data/MENDATA1.txt
  printf '1\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,2,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n'
} >"$home/friend-stages.txt"
export HOME=$home

start_game_under_xvfb "$display"
trap 'stop_game_under_xvfb; rm -rf "$home"' EXIT

shot() { sleep 0.4; import -window root -crop 1024x660+0+0 "docs/$1.png"; }
# There is no window manager: the window sits at the screen's corner; the パズル menu is opened where
# the game draws it, and its items are walked with the arrow keys.
puzzle_item() {  # the n-th item of the パズル menu, separators not counted
  xdotool mousemove --window "$main" 20 7 click 1
  sleep 0.3
  xdotool key --repeat "$1" --delay 30 Down
}
wait_for() { xdotool search --sync --onlyvisible --name "$1" >/dev/null; }

mkdir -p docs
puzzle_item 9  # 面を読み込む…, selected
shot exchange-menu
xdotool key Return
wait_for '^面を読み込む$'
sleep 0.5
xdotool type --delay 20 friend-stages.txt
shot import-file
xdotool key Return
sleep 0.5
wait_for '^面を読み込む$'
shot import-mode
xdotool key Return  # the current mode, 通常モード
sleep 1.2
shot import-progress
# The summary once the progress dialog has gone.
while xdotool search --onlyvisible --name '^面を読み込む$' >/dev/null 2>&1; do sleep 0.1; done
shot import-summary
xdotool key Return
sleep 0.5

# The stage shown, the first one added, copied and pasted again: the set holds it. A click on an
# empty part of the window gives it the keyboard first.
xdotool mousemove --window "$main" 900 600 click 1
sleep 0.3
xdotool key ctrl+c
xdotool key ctrl+v
sleep 0.6
shot paste-same
xdotool key Return
echo "docs/exchange-menu.png docs/import-file.png docs/import-mode.png docs/import-progress.png"
echo "docs/import-summary.png docs/paste-same.png"
