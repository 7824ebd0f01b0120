# Sourced by the screenshot scripts: builds the game in build/ and starts it under its own Xvfb,
# on a copy of the shipped sets in a temporary folder, so that no record or option of yours is
# read or changed.
# Afterwards $work is that folder, DISPLAY names the server and $main is the game's window; the
# game, the server and the folder go when the script ends. Where $game_cores is set, the game runs
# on those cores alone (taskset -c).
#   build_game        configures build/ for a release with debug information and builds the game
#   start_game_under_xvfb [display number; default: one that Xvfb finds free]
build_game() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target rirezur2 >/dev/null
}

start_game_under_xvfb() {
  local display=${1:-}
  work=$(mktemp -d)
  xvfb_pid=""
  game_pid=""
  trap stop_game_under_xvfb EXIT
  cp build/rirezur2 data/*.txt "$work/"

  if [ -n "$display" ]; then
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    echo "$display" >"$work/display"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  else
    # Xvfb picks a free display and writes its number to the pipe.
    Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  fi
  export DISPLAY=":$(cat "$work/display")"

  local launch=()
  if [ -n "${game_cores:-}" ]; then launch=(taskset -c "$game_cores"); fi
  # The options and the position kept between runs are the copy's own too.
  (cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
    exec "${launch[@]}" ./rirezur2 >"$work/game.log" 2>&1) &
  game_pid=$!
  main=$(xdotool search --sync --name '^RIREZUR2$' | head -1)
  sleep 1
}

stop_game_under_xvfb() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}

# オプション > モード変更 > 変形 > OK. There is no window manager: the window sits at the screen's
# corner, and the menu and the dialog are clicked where the game draws them.
choose_variant_mode() {
  xdotool mousemove --window "$main" 89 7 click 1       # オプション
  sleep 0.5
  xdotool mousemove --window "$main" 115 29 click 1     # モード変更
  local dialog
  dialog=$(xdotool search --sync --name '^モード変更$' | head -1)
  sleep 0.5
  xdotool mousemove --window "$dialog" 135 48 click 1   # 変形
  sleep 0.2
  xdotool mousemove --window "$dialog" 260 64 click 1   # OK
  sleep 0.5
}
