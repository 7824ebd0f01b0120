#!/usr/bin/env bash
# Takes the README's pictures of what play has beside the window's design: the オプション menu with
# its two options, the landing marks of a selected piece (行き先を表示), a replay of a best solution
# with its panel, and the editor's check (調べる) with its first move marked and named beside the
# board.
# The game runs under Xvfb on a copy of the shipped sets, so no record or option of yours is read
# or changed.
#   scripts/play-screenshots.sh [--display N]    (N: a display number that is free; default: any)
set -euo pipefail
cd "$(dirname "$0")/.."
display=""
if [ "${1:-}" = "--display" ]; then display=$2; fi
source scripts/lib/game-under-xvfb.sh
build_game

start_game_under_xvfb "$display"

# There is no window manager: the window sits at the screen's corner, and the menu items and the
# squares are clicked where the game draws them.
puzzle() {  # a パズル item, by its place in the menu
  xdotool mousemove --window "$main" 20 7 click 1
  sleep 0.3
  xdotool mousemove --window "$main" 60 "$1" click 1
  sleep 0.3
}
options() {  # an オプション item, by its place in the menu
  xdotool mousemove --window "$main" 89 7 click 1
  sleep 0.3
  xdotool mousemove --window "$main" 120 "$1" click 1
  sleep 0.3
}
square() {  # the square in column $1, row $2; in the variant mode row $2 starts further left
  local shift=${3:-0}
  xdotool mousemove --window "$main" $((232 + 72 * ($1 - 1) - shift * 36 * ($2 - 1) + 32)) \
    $((179 + 72 * ($2 - 1) + 32)) click "${4:-1}"
  sleep 0.1
}
shot() { import -window root -crop 1024x740+0+0 "$1"; }
# Normal stage $1 through 面を選択する.
choose() {
  puzzle 73
  xdotool search --sync --name '^パズル面選択$' >/dev/null
  sleep 0.3
  xdotool type "$1"
  xdotool key Return
  sleep 0.5
}

mkdir -p docs
# 行き先を表示 on, shown checked in the オプション menu, and a piece of normal stage 87 selected: its
# four landing squares framed.
options 119
xdotool mousemove --window "$main" 89 7 click 1
sleep 0.5
shot docs/options-menu.png
xdotool key Escape
sleep 0.3
choose 87
square 4 4
shot docs/landings.png

# The best solution of the stage replayed, three jumps in.
xdotool key Escape
puzzle 297
sleep 1
xdotool key Right Right Right
sleep 0.3
shot docs/replay.png
xdotool key Escape
sleep 0.3

# 調べる in the variant editor, on a stage composed by clicks (left: empty square, then belly-up;
# right: shell-up): the letters of its first move, its box beside the board, then its marks.
choose_variant_mode
options 73
sleep 0.3
rows=("011100" "032310" "002200" "013100")
for y in 1 2 3 4; do
  row=${rows[$((y - 1))]}
  for x in 1 2 3 4 5 6; do
    case ${row:$((x - 1)):1} in
      1) square "$x" "$y" 1 ;;
      2) square "$x" "$y" 1; square "$x" "$y" 1 ;;
      3) square "$x" "$y" 1 3 ;;
    esac
  done
done
xdotool mousemove --window "$main" 580 79 click 1  # 調べる
sleep 1
shot docs/check.png
xdotool key Return
sleep 0.3
shot docs/check-marks.png
echo "docs/options-menu.png docs/landings.png docs/replay.png docs/check.png docs/check-marks.png"
