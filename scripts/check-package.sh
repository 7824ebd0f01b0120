#!/usr/bin/env bash
# Builds the Debian package and checks it as Debian would: lintian --pedantic must report nothing
# that the package does not override with its reason, hardening-check must find the programs
# hardened, and a second build in another folder must give the same bytes. Then tries it as a
# player of a system install would, headless: unpacks it with dpkg -x, validates its desktop entry
# and AppStream data, makes the unpacked tree read-only and starts the game from it as a user who
# is not root (nobody, when run as root). The game must copy the six shipped files into that
# user's own folder, byte for byte, leave the program's folder as it was, and run without a word
# on stderr until it is stopped.
# Run as root, it then starts the game as root too, with a home folder of its own: root may write
# the program's folder, but a system install keeps root's records in root's own folder as well.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
game_pid=""
weston_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-package: $*" >&2; exit 1; }
chmod 755 "$work"

build="build-package"
deb=$(scripts/package.sh "$work/dist" "$build" | tail -n 1)
echo "check-package: $deb"
# Whether the package's field $1 (Depends, Recommends) names the package $2.
names() {
  local list
  list=$(dpkg-deb -f "$deb" "$1")
  [[ ", $list," == *", $2 "* || ", $list," == *", $2,"* ]]
}
for needed in libqt6widgets6 libqt6svg6 fonts-ipafont-gothic; do
  names Depends "$needed" || fail "the package does not depend on $needed"
done
# Without Qt's own Japanese texts the game still runs, with Qt's buttons in English; without Qt's
# Wayland plugin, through XWayland on a Wayland desktop, or not at all where there is no X server.
for recommended in qt6-translations-l10n qt6-wayland; do
  if ! names Recommends "$recommended" || names Depends "$recommended"; then
    fail "the package does not just recommend $recommended"
  fi
done

# Every tag lintian knows, down to the pedantic ones, fails the check unless the package overrides
# it (usr/share/lintian/overrides/rirezur2, each override with its reason).
lintian --display-info --pedantic --fail-on error,warning,info,pedantic "$deb" ||
  fail "lintian found the faults above"
echo "check-package: lintian --pedantic reports nothing that the package does not override"

root=$work/root
dpkg -x "$deb" "$root"
programs=("$root"/usr/lib/rirezur2/rirezur2 "$root"/usr/bin/rirezur2-solve "$root"/usr/bin/rirezur2-generate)
# Every source compiled into the package had the hardening flags. One of the marks hardening-check
# looks for cannot be there on Debian 12: that of control flow protection, which its C start files
# lack, so that no program linked there has it. Its test for the stack clash probes does not know
# GCC 12's form of them, and says unknown.
commands=$(grep '"command":' "$build/compile_commands.json")
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection; do
  without=$(grep -c -v -e " $flag " <<<"$commands" || true)
  [ "$without" -eq 0 ] || fail "$without of the package's sources were compiled without $flag"
done
hardening-check --nocfprotection "${programs[@]}" || fail "the programs are not hardened"
echo "check-package: the programs are hardened"

desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
for program in "${programs[@]}"; do
  if ldd "$program" | grep 'not found'; then fail "$program: a library is missing"; fi
done
for link in usr/games/rirezur2 usr/bin/rirezur2; do
  [ "$(readlink "$root/$link")" = ../lib/rirezur2/rirezur2 ] || fail "$link does not lead to the game"
done
(cd "$root/usr/lib/rirezur2" && sha256sum ./*.txt) >"$work/shipped.sums"
chmod -R a-w "$root"

# The player: their own home folder, and nobody when this runs as root.
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
as_player=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$home" "$work/runtime"
  as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# A plain command, so that in the background its process id is the program's own (env and
# setpriv replace themselves with it).
player=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8
  QT_QPA_PLATFORM=offscreen "${as_player[@]}")

version=$("${player[@]}" "$root/usr/bin/rirezur2-solve" --version)
[ "$version" = "rirezur2-solve 1.0.0" ] || fail "rirezur2-solve --version gave '$version'"

# The game through games/rirezur2, where Debian's games are.
"${player[@]}" "$root/usr/games/rirezur2" >"$work/game.log" 2>&1 &
game_pid=$!
own=$home/.local/share/rirezur2
for _ in $(seq 300); do
  [ "$(find "$own" -name '*.txt' 2>/dev/null | wc -l)" -eq 6 ] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
sleep 1
kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log"; fail "the game ended by itself"; }
[ "$(readlink "/proc/$game_pid/exe")" = "$(realpath "$root/usr/lib/rirezur2/rirezur2")" ] ||
  fail "process $game_pid is not the game"
kill "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 143 ] || fail "the game ended with status $status, not by the signal"

(cd "$own" && sha256sum --quiet -c "$work/shipped.sums") ||
  fail "the player's folder does not hold the six shipped files"
(cd "$root/usr/lib/rirezur2" && sha256sum --quiet -c "$work/shipped.sums") ||
  fail "the program's folder changed"
# Qt's offscreen platform says once that it cannot size windows to their hints; nothing else may
# be said.
if grep -v '^This plugin does not support propagateSizeHints()$' "$work/game.log"; then
  fail "the game wrote the lines above on stderr"
fi
echo "check-package: the unpacked game ran from a read-only folder as $(
  [ ${#as_player[@]} -gt 0 ] && echo nobody || id -un), with its records in its own folder"

# The same player on a real Wayland compositor, weston's headless backend, through Qt's Wayland
# plugin alone (QT_QPA_PLATFORM=wayland: nothing falls back to X). The Wayland requests the game
# makes (WAYLAND_DEBUG) must name its window, RIREZUR2 and the desktop entry's app id, fix its size,
# and attach a picture to the window's surface; it must say nothing else, and run until stopped.
wayland_runtime=$work/wayland-runtime
mkdir -p "$wayland_runtime"
chmod 700 "$wayland_runtime"
[ ${#as_player[@]} -gt 0 ] && chown nobody "$wayland_runtime"
on_wayland=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$wayland_runtime" LANG=C.UTF-8
  WAYLAND_DISPLAY=rirezur2-check "${as_player[@]}")
"${on_wayland[@]}" weston --backend=headless-backend.so --socket=rirezur2-check --idle-time=0 \
  --no-config >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$wayland_runtime/rirezur2-check" ] && break; sleep 0.1; done
[ -S "$wayland_runtime/rirezur2-check" ] || { cat "$work/weston.log"; fail "weston did not start"; }
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$wayland_runtime" LANG=C.UTF-8 \
  WAYLAND_DISPLAY=rirezur2-check QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "${as_player[@]}" \
  "$root/usr/games/rirezur2" >"$work/wayland.log" 2>&1 &
game_pid=$!
drawn() { grep -q 'wl_surface@[0-9]*\.attach(wl_buffer@' "$work/wayland.log"; }
for _ in $(seq 300); do
  drawn && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
sleep 1
kill -0 "$game_pid" 2>/dev/null || { cat "$work/wayland.log"; fail "the game ended by itself on Wayland"; }
kill "$game_pid"
wait "$game_pid" || true
game_pid=""
kill "$weston_pid"
wait "$weston_pid" || true
weston_pid=""
drawn || fail "the game drew nothing on Wayland"
for request in 'set_title("RIREZUR2")' 'set_app_id("org.rirezur2.rirezur2")'; do
  grep -qF "$request" "$work/wayland.log" || fail "the game's window on Wayland lacks $request"
done
min=$(grep -o 'set_min_size([0-9]*, [0-9]*)' "$work/wayland.log" | tail -n 1 | tr -dc '0-9,')
max=$(grep -o 'set_max_size([0-9]*, [0-9]*)' "$work/wayland.log" | tail -n 1 | tr -dc '0-9,')
[ -n "$min" ] && [ "$min" = "$max" ] && [ "$min" != "0,0" ] ||
  fail "the game's window on Wayland is not of a fixed size (at least $min, at most $max)"
if grep -v '^\[' "$work/wayland.log"; then fail "the game wrote the lines above on Wayland"; fi
echo "check-package: the unpacked game ran on weston through Qt's Wayland plugin, ${min/,/ × } pixels"

# Root, with a home folder of its own: the six files in that home, the program's folder untouched.
if [ "$(id -u)" -eq 0 ]; then
  root_home=$work/root-home
  mkdir -p "$root_home" "$work/root-runtime"
  chmod 700 "$work/root-runtime"
  program_files=$(cd "$root/usr/lib/rirezur2" && find . | sort)
  env -i PATH=/usr/bin:/bin HOME="$root_home" XDG_RUNTIME_DIR="$work/root-runtime" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen "$root/usr/bin/rirezur2" >"$work/root.log" 2>&1 &
  game_pid=$!
  root_own=$root_home/.local/share/rirezur2
  for _ in $(seq 300); do
    [ "$(find "$root_own" -name '*.txt' 2>/dev/null | wc -l)" -eq 6 ] && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null || { cat "$work/root.log"; fail "the game ended by itself as root"; }
  kill "$game_pid"
  wait "$game_pid" || true
  game_pid=""
  (cd "$root_own" && sha256sum --quiet -c "$work/shipped.sums") ||
    fail "root's own folder does not hold the six shipped files"
  (cd "$root/usr/lib/rirezur2" && sha256sum --quiet -c "$work/shipped.sums") ||
    fail "the program's folder changed when root ran the game"
  [ "$(cd "$root/usr/lib/rirezur2" && find . | sort)" = "$program_files" ] ||
    fail "the game run by root left files in the program's folder"
  echo "check-package: run by root, the game kept its records in root's own folder"
fi

# The same tree built again in another folder, outside the tree, gives the same package.
again=$(scripts/package.sh "$work/again" "$work/build" | tail -n 1)
cmp "$deb" "$again" || fail "a second build in another folder made another package"
echo "check-package: a second build in another folder made the same package, byte for byte"
