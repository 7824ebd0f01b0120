#!/usr/bin/env bash
# Times the game's start-up against a bare Qt window with a menu bar (bench/bare_window.cpp): from
# the moment the program is started to the moment its window is mapped on the X server, whole runs,
# alternating the two programs round after round on one Xvfb display, and prints the medians, and
# the medians of each run's peak resident set (VmHWM): once when its window is mapped, and once
# more when it has drawn its first frames and is idle, a quarter of a second later.
# The game starts on full data files (200 normal and 100 variant stages, every record block
# holding its 100 move texts), written into a temporary folder; data/ and your records are never
# read or touched.
#   scripts/startup-bench.sh [rounds, default 40] [X display number, default: a free one]
# GAME=path/to/rirezur2 times another build of the game instead, say one of an earlier commit.
# BEFORE=path/to/rirezur2 times a second build in the same rounds, beside the first and the bare
# window, on the same data: the fair way to see what a change gained on a noisy machine.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-40}
display_number=${2:-}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIREZUR2_BUILD_BENCH=ON >/dev/null
cmake --build build -j6 --target rirezur2 rirezur2_bare_window >/dev/null

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "${GAME:-build/rirezur2}" "$work/rirezur2"
cp build/bench/rirezur2_bare_window "$work/"
if [ -n "${BEFORE:-}" ]; then
  mkdir "$work/before"
  cp "$BEFORE" "$work/before/rirezur2"
fi

# Full data files, in the layout the game writes: every line ends with CR LF.
python3 - "$work" <<'EOF'
import random, sys
folder = sys.argv[1]
rng = random.Random(1)
def write(name, lines):
    with open(f"{folder}/{name}", "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("ascii"))
names = [chr(c) for c in range(ord("A"), ord("Z") + 1)] + [chr(c) for c in range(ord("a"), ord("k"))]
for number, count in (("1", 200), ("2", 100)):
    stages, best, mydata = [str(count)], [str(count)], [str(count)]
    for _ in range(count):
        stages.append(str(rng.randint(1, 5)))
        for _ in range(6):
            stages.append(",".join(str(rng.choice((0, 1, 1, 2, 3))) for _ in range(6)))
        best.append(f"{rng.randint(1, 30)},{rng.randint(30, 99)}")
        mydata.append("100,100,1")
        for _ in range(100):
            landings = "".join(rng.choice(names) for _ in range(rng.randint(1, 11)))
            mydata.append(f'"{rng.choice(names)}-{landings}"')
    write(f"MENDATA{number}.txt", stages)
    write(f"BEST{number}.txt", best)
    write(f"MYDATA{number}.txt", mydata)
EOF
if [ -d "$work/before" ]; then cp "$work"/*.txt "$work/before/"; fi

if [ -n "$display_number" ]; then
  Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  echo "$display_number" >"$work/display"
else
  # Xvfb picks a free display and writes its number to the pipe.
  Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
fi
for _ in $(seq 50); do [ -s "$work/display" ] && [ -e "/tmp/.X11-unix/X$(cat "$work/display")" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

# The watcher asks the X server for every window mapped on the root window and times each run
# from just before the program starts to its window's MapNotify; then it ends the program.
before=()
if [ -d "$work/before" ]; then before=("$work/before/rirezur2"); fi
python3 - "$rounds" "$work/rirezur2" "$work/rirezur2_bare_window" "${before[@]}" <<'EOF'
import ctypes, os, select, signal, statistics, subprocess, sys, time
rounds, game, bare = int(sys.argv[1]), sys.argv[2], sys.argv[3]
before = sys.argv[4] if len(sys.argv) > 4 else None
programs = [game, bare] + ([before] if before else [])
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]

class MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]

MAP_NOTIFY, SUBSTRUCTURE_NOTIFY_MASK = 19, 1 << 19
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the X display")
x11.XSelectInput(display, x11.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
x11.XFlush(display)
event = ctypes.create_string_buffer(192)  # sizeof(XEvent)
fd = x11.XConnectionNumber(display)

def drain():
    while x11.XPending(display):
        x11.XNextEvent(display, event)

def peak_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0

# Each run's time to its window's MapNotify, in ms, and its VmHWM then and once it has settled.
def time_to_map(program):
    drain()
    start = time.perf_counter()
    child = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        deadline = start + 20
        while True:
            while x11.XPending(display):
                x11.XNextEvent(display, event)
                mapped = MapEvent.from_buffer(event)
                if mapped.type == MAP_NOTIFY and not mapped.override_redirect:
                    elapsed = (time.perf_counter() - start) * 1000
                    at_map = peak_kib(child.pid)
                    time.sleep(0.25)
                    return elapsed, at_map, peak_kib(child.pid)
            if child.poll() is not None:
                sys.exit(f"{program} ended with status {child.returncode} before its window was mapped")
            if time.perf_counter() > deadline:
                sys.exit(f"{program} mapped no window within 20 s")
            select.select([fd], [], [], 0.05)
    finally:
        child.send_signal(signal.SIGTERM)
        child.wait()
        # Ended by a signal, as by a crash, the game leaves its data folder's lock behind; a player
        # who quits leaves none, and the next start is timed as a player's.
        lock = os.path.join(os.path.dirname(program), ".rirezur2.lock")
        if os.path.exists(lock):
            os.remove(lock)
        time.sleep(0.05)

for _ in range(3):  # warm the caches
    for program in programs:
        time_to_map(program)
times = {program: [] for program in programs}
peaks = {program: [] for program in programs}
settled = {program: [] for program in programs}
for round in range(rounds):
    # Each program in turn goes first, so that none gains from what ran just before it.
    shift = round % len(programs)
    for program in programs[shift:] + programs[:shift]:
        elapsed, at_map, after = time_to_map(program)
        times[program].append(elapsed)
        peaks[program].append(at_map / 1024)
        settled[program].append(after / 1024)

def report(name, program):
    t = times[program]
    q = statistics.quantiles(t)
    print(f"{name}: median {statistics.median(t):6.1f} ms  (quartiles {q[0]:.1f} .. {q[2]:.1f})")
    if program != bare:
        ratios = [a / c for a, c in zip(t, times[bare])]
        print(f"  ratio to bare: {statistics.median(t) / statistics.median(times[bare]):.3f} (medians); "
              f"{statistics.median(ratios):.3f} (median of the rounds' ratios)")
    at_map, after = statistics.median(peaks[program]), statistics.median(settled[program])
    line = f"  VmHWM: {at_map:5.1f} MiB when mapped, {after:5.1f} MiB settled"
    if program != bare:
        line += (f"; ratio to bare {at_map / statistics.median(peaks[bare]):.3f} and "
                 f"{after / statistics.median(settled[bare]):.3f}")
    print(line)

print(f"rounds: {rounds}, each program in turn")
report("game", game)
if before:
    report("before", before)
report("bare", bare)
EOF
