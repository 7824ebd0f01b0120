#!/usr/bin/env bash
# Takes the README's pictures of 新しい面を作る in the real game: the dialog Form7 over the window,
# the stage it made, and the wait for a stage of 達人 with its count of candidates; and times the
# making from the key that gives OK to the stage on the screen. The game runs under Xvfb on a copy
# of the shipped sets, so no record of yours is read or changed.
#   scripts/new-stage-screenshots.sh [--display N] [--cores LIST] [--times N]
# N: a display number that is free. LIST: the cores the game may use (taskset -c), such as 4,5.
# --times N: then N stages of each level, with the median and the slowest time of each.
set -euo pipefail
cd "$(dirname "$0")/.."
display=""
game_cores=""
times=0
while [ $# -gt 0 ]; do
  case "$1" in
    --display) display=$2; shift 2 ;;
    --cores) game_cores=$2; shift 2 ;;
    --times) times=$2; shift 2 ;;
    *) echo "usage: $0 [--display N] [--cores LIST] [--times N]" >&2; exit 2 ;;
  esac
done
source scripts/lib/game-under-xvfb.sh
build_game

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

# The option the focus is on when Form7 opens: the level chosen last, ★★★ at first.
focused=3
# Opens Form7, moves to level $1 (6 for 達人) and gives OK with Enter; once the stage is there,
# $taken holds the seconds from the Enter. With a second argument, a picture of the wait is taken
# into that file once its dialog shows, if it shows. Not to be run in a subshell, which would lose
# track of the focus.
make_stage() {
  local level=$1 picture=${2:-}
  new_stage
  while [ "$focused" -lt "$level" ]; do xdotool key Down; focused=$((focused + 1)); done
  while [ "$focused" -gt "$level" ]; do xdotool key Up; focused=$((focused - 1)); done
  sleep 0.1
  local count start end
  count=$(stage_number)
  start=$(date +%s.%N)
  xdotool key Return
  while [ "$(stage_number)" = "$count" ]; do
    if [ -n "$picture" ] && xdotool search --onlyvisible --name '^新しい面$' >/dev/null 2>&1; then
      sleep 0.5  # the count comes up to date
      import -window root -crop 1024x660+0+0 "$picture"
      picture=""
    fi
    sleep 0.01
  done
  end=$(date +%s.%N)
  taken=$(echo "$start $end" | awk '{printf "%.2f", $2 - $1}')
}

mkdir -p docs
new_stage
import -window root -crop 1024x660+0+0 docs/new-stage.png
xdotool key Escape
sleep 0.3

make_stage 5
echo "a stage of ★★★★★: $taken s, now $(stage_number) stages"
sleep 0.5
import -window root -crop 1024x660+0+0 docs/new-stage-made.png

# The wait shows only for a making that takes over half a second: 達人 until it does.
rm -f "$work/wait.png"
for _ in $(seq 10); do
  make_stage 6 "$work/wait.png"
  echo "a stage of 達人: $taken s, now $(stage_number) stages"
  if [ -e "$work/wait.png" ]; then cp "$work/wait.png" docs/new-stage-wait.png; break; fi
done
echo "docs/new-stage.png docs/new-stage-made.png docs/new-stage-wait.png"

[ "$times" -gt 0 ] || exit 0
for level in 1 2 3 4 5 6; do
  : >"$work/times"
  for _ in $(seq "$times"); do
    make_stage "$level"
    echo "$taken" >>"$work/times"
  done
  sort -n "$work/times" |
    awk -v level="$level" '{ t[NR] = $1 } END {
      m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "level %s: %d stages, median %.2f s, slowest %.2f s\n", level, NR, m, t[NR] }'
done
echo "now $(stage_number) stages"
