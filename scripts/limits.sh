#!/usr/bin/env bash
# Runs the real game (build/) under limits on the player's processes and on its address space, as a
# user who is not root, and prints one line a run: what the game did and how it ended. Each run
# starts the game on a fresh copy of the shipped sets in a folder of that user's own, and a plugin
# (tests/window_probe) does one thing in its window as the player would: nothing, ヒント, the
# editor's 調べる on a crowded board, or 新しい面を作る, and then clicks ＮＥＸＴ. A run must end
# in a window that answers, or in a message and a clean end, within its time limit: a run that
# hangs is killed and counted. Needs root (each run becomes a user id of its own, whose process
# count then holds the game alone), or runs as the user who starts it (the limit on processes is
# then counted on top of that user's other processes).
#
#   scripts/limits.sh [--xvfb] [--nproc "2 3 4 ..."] [--as "100 150 ..." (MiB)] [--actions "..."]
#
# --xvfb runs the game on an X server of its own (the platform with the event reader thread and the
# accessibility bridge's D-Bus connection), else offscreen. RIREZUR2_PROBE_WAIT=N lets a wait run
# N seconds (default 2) before the probe cancels it, RIREZUR2_PROBE_LEVEL=1..5 the level of the new
# stage. Exits 1 when a run hung or crashed.
set -uo pipefail
cd "$(dirname "$0")/.."

nprocs="2 3 4 5 6 7 8 9 10 11 12"
spaces="100 150 200 250 300 400 500 700 1000 1500"
actions="start hint check newstage"
xvfb=0
while [ $# -gt 0 ]; do
  case $1 in
    --xvfb) xvfb=1 ;;
    --nproc) nprocs=$2; shift ;;
    --as) spaces=$2; shift ;;
    --actions) actions=$2; shift ;;
    *) echo "usage: $0 [--xvfb] [--nproc LIST] [--as LIST] [--actions LIST]" >&2; exit 2 ;;
  esac
  shift
done
plugins=build/tests/probe_plugins
[ -x build/rirezur2 ] && [ -d "$plugins" ] || { echo "build the game and its tests in build/ first" >&2; exit 2; }

work=$(mktemp -d)
chmod 755 "$work"
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid"; rm -rf "$work"' EXIT
display=""
if [ $xvfb = 1 ]; then
  Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=":$(cat "$work/display")"
fi

# A user id that no process has, for each run as root: its processes are the game's alone.
next_uid=$((61000 + RANDOM % 2000))
failed=0

# One run: prints "<limit> <action>: <what happened>".
run() {
  local limit=$1 action=$2 as_user=() uid
  local home=$work/run
  rm -rf "$home"
  mkdir -p "$home/program" "$home/runtime"
  cp build/rirezur2 data/*.txt "$home/program/"
  if [ "$(id -u)" = 0 ]; then
    uid=$next_uid
    next_uid=$((next_uid + 1))
    chown -R "$uid:$uid" "$home"
    as_user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
  fi
  chmod 700 "$home/runtime"
  local -a environment=(env -i HOME="$home" XDG_RUNTIME_DIR="$home/runtime" LANG=C.UTF-8
    DBUS_SESSION_BUS_ADDRESS="unix:path=$home/runtime/no-bus" QT_PLUGIN_PATH="$PWD/$plugins"
    QT_QPA_GENERIC_PLUGINS=rirezur2windowprobe RIREZUR2_PROBE="${action/start/next}"
    RIREZUR2_PROBE_WAIT="${RIREZUR2_PROBE_WAIT:-2}" RIREZUR2_PROBE_LEVEL="${RIREZUR2_PROBE_LEVEL:-}")
  if [ -n "$display" ]; then environment+=(DISPLAY="$display"); else environment+=(QT_QPA_PLATFORM=offscreen); fi
  local status
  timeout -s KILL 40 "${as_user[@]}" prlimit $limit -- "${environment[@]}" "$home/program/rirezur2" \
    >"$home/out" 2>&1
  status=$?
  local said
  said=$(grep -E '^(window probe: message|rirezur2:)' "$home/out" | head -n 1 | sed 's/^window probe: message: //')
  if grep -q '^window probe: the window answered' "$home/out"; then
    echo "$limit $action: answered${said:+ ($said)}"
  elif [ $status = 137 ]; then
    echo "$limit $action: HUNG, killed after 40 s${said:+ ($said)}"
    failed=1
  elif [ $status -ge 128 ] || [ $status = 5 ] || [ $status = 4 ]; then
    echo "$limit $action: FAILED, status $status: $(tail -n 2 "$home/out" | tr '\n' ' ')"
    failed=1
  else
    echo "$limit $action: ended with status $status${said:+: $said}"
  fi
}

for action in $actions; do
  for n in $nprocs; do run "--nproc=$n" "$action"; done
  for m in $spaces; do run "--as=$((m * 1024 * 1024))" "$action"; done
done
exit $failed
