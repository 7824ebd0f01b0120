#!/usr/bin/env bash
# Plays the game by keys with the Orca screen reader listening, and prints what Orca spoke after
# each key, from Orca's own debug output. Everything runs apart from your desktop and your records:
# its own X server (Xvfb, with the openbox window manager), its own D-Bus session with at-spi2's
# bus launcher and the screen reader marked on (gsettings, in a home folder of its own), Orca
# speaking through speech-dispatcher and espeak-ng into ALSA's null device, and the game on a copy
# of the shipped sets.
#   scripts/orca-check.sh                 the keys below, on normal stage 1
#   scripts/orca-check.sh KEY ...         other keys, as xdotool names them (Right, space, F5 ...)
#   ORCA_CHECK_KEEP=1 scripts/orca-check.sh   keeps the folder with Orca's whole debug log
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
  keys=("$@")
else
  # The cursor onto A; select A, take it back (deselect), select it again; onto C and jump (the
  # stage is cleared); 1手戻し; やり直し; B, which cannot jump (a message box), closed; ＮＥＸＴ;
  # the stage list, a row down, closed.
  keys=(Right space BackSpace space Right Right space BackSpace F5 Right Right space Return Next
    l Down Escape)
fi

scripts/install-packages.sh orca
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target rirezur2 >/dev/null

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ "${ORCA_CHECK_KEEP:-0}" = 1 ]; then echo "orca-check: kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
mkdir -p "$work/game" "$work/home/.config/speech-dispatcher" "$work/runtime"
chmod 700 "$work/runtime"
cp build/rirezur2 data/*.txt "$work/game/"
cat >"$work/home/.config/speech-dispatcher/speechd.conf" <<'CONF'
AudioOutputMethod "alsa"
AudioALSADevice "null"
DefaultModule espeak-ng
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
CONF
printf '%s\n' "${keys[@]}" >"$work/keys"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "orca-check: Xvfb did not start" >&2; exit 1; }

# The session: its programs are this script's children, each ended by its own process id.
env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
  DISPLAY=":$(cat "$work/display")" WORK="$work" dbus-run-session -- bash -euo pipefail -c '
  cd "$WORK"
  openbox >openbox.log 2>&1 &
  wm=$!
  gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true
  /usr/libexec/at-spi-bus-launcher --launch-immediately >launcher.log 2>&1 &
  launcher=$!
  orca --debug-file="$WORK/orca.log" >orca.out 2>&1 &
  orca=$!
  for _ in $(seq 150); do grep -q "Starting ATSPI registry" orca.log 2>/dev/null && break; sleep 0.1; done
  sleep 2
  (cd game && exec ./rirezur2 >../game.log 2>&1) &
  game=$!
  xdotool search --sync --name "^RIREZUR2$" >/dev/null
  sleep 3
  while read -r key; do
    echo "$(date +%H:%M:%S.%N) $key" >>marks
    xdotool key "$key"
    sleep 2
  done <keys
  kill "$game" && wait "$game" || true
  kill "$orca" && wait "$orca" || true
  speechd=runtime/speech-dispatcher/pid/speech-dispatcher.pid
  [ -s "$speechd" ] && kill "$(cat "$speechd")" || true
  kill "$launcher" "$wm" || true
' 2>"$work/session.log" || { cat "$work/session.log" >&2; exit 1; }

# Each key, then everything Orca spoke from it until the next key (Orca's times and the marks'
# are the same clock's); an utterance of several lines, a message box's, on one.
python3 - "$work/orca.log" "$work/marks" <<'PY'
import re, sys
log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
said = [(m.group(1), re.sub(r"[ \t]*\n[ \t\n]*", " ", m.group(2)))
        for m in re.finditer(r"^(\d\d:\d\d:\d\d\.\d+) - SPEECH OUTPUT: '(.*?)' ?\{", log, re.M | re.S)]
marks = [line.split(" ", 1) for line in open(sys.argv[2], encoding="utf-8").read().splitlines()]
for i, (time, key) in enumerate(marks):
    until = marks[i + 1][0] if i + 1 < len(marks) else "99"
    print("key " + key)
    for at, text in said:
        if time <= at < until:
            print("    " + text)
PY
