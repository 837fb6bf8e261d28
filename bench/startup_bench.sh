#!/bin/bash
# Start-up of the programs against cat and nano, measured in the same run: `--version` (the
# program loaded and ended) and the time until the first screen is complete on an 80x25
# pseudo-terminal. Prints the medians and fails when a program's first screen comes later
# than nano's.
#   bench/startup_bench.sh [BUILD_DIR] [RUNS]
# `--version` is timed by hyperfine when it is installed, else by a loop over `date +%s%N`;
# the first screen by a pseudo-terminal that reads until the screen's last words have come.
set -euo pipefail
BUILD=$(realpath "${1:-build}")
RUNS=${2:-60}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
NANO=$(command -v nano) || { echo "startup_bench: nano is not installed (make deps-test)" >&2; exit 2; }
CAT=$(command -v cat)
for p in pinfont lqfont glyphcraft; do
  [ -x "$BUILD/$p" ] || { echo "startup_bench: no $BUILD/$p (build first)" >&2; exit 2; }
done
# Nothing of the user's: no nano configuration, no printer, no screenshots.
export HOME="$WORK" LC_ALL=C.UTF-8
unset GLYPHCRAFT_PRINTER GLYPHCRAFT_SCREENSHOT
cd "$WORK"

# Median milliseconds of `$@` run RUNS times.
version_ms() {
  if command -v hyperfine > /dev/null; then
    hyperfine -N --style none --warmup 5 --runs "$RUNS" --export-json "$WORK/h.json" "$*" \
      > /dev/null 2>&1
    python3 -c 'import json,sys; print("%.2f" % (json.load(open(sys.argv[1]))["results"][0]["median"]*1000))' \
      "$WORK/h.json"
  else
    local i t0 t1
    for i in $(seq 1 "$RUNS"); do
      t0=$(date +%s%N)
      "$@" > /dev/null 2>&1
      t1=$(date +%s%N)
      echo $(((t1 - t0) / 1000))
    done | sort -n | awk '{v[NR]=$1} END {printf "%.2f\n", v[int((NR+1)/2)]/1000}'
  fi
}

# The first screen: for each program (NAME, the words its first screen ends with, the
# command), the median milliseconds from its start until those words have come. The runs
# take turns, so that a slower moment of the machine falls on all alike. Each program is
# killed by its own process id once its screen is there.
first_screen() {
  python3 - "$RUNS" "$@" << 'EOF'
import fcntl, os, pty, select, signal, statistics, struct, sys, termios, time
runs = int(sys.argv[1])
args = sys.argv[2:]
progs = []
while args:
    name, marker, count = args[0], args[1].encode(), int(args[2])
    progs.append((name, marker, args[3:3 + count]))
    args = args[3 + count:]
env = dict(os.environ, TERM="xterm-256color")

def once(marker, argv):
    start = time.perf_counter_ns()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execve(argv[0], argv, env)
    seen, ok = b"", False
    try:
        while not ok:
            if not select.select([fd], [], [], 5)[0]:
                break
            data = os.read(fd, 65536)
            if not data:
                break
            seen += data
            ok = marker in seen
        return (time.perf_counter_ns() - start) / 1e6 if ok else None
    except OSError:
        return None
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(fd)

times = {name: [] for name, _, _ in progs}
for _ in range(runs):
    for name, marker, argv in progs:
        ms = once(marker, argv)
        if ms is None:
            sys.exit("startup_bench: %s showed no complete first screen" % name)
        times[name].append(ms)
for name, _, _ in progs:
    print(name, "%.2f" % statistics.median(times[name]))
EOF
}

declare -A VERSION SCREEN
VERSION[cat]=$(version_ms "$CAT" /dev/null)
VERSION[nano]=$(version_ms "$NANO" --version)
for p in pinfont lqfont glyphcraft; do VERSION[$p]=$(version_ms "$BUILD/$p" --version); done
while read -r name ms; do SCREEN[$name]=$ms; done < <(first_screen \
  nano "Go To Line" 1 "$NANO" \
  pinfont "(Y OR N)? " 3 "$BUILD/pinfont" --editor normal \
  lqfont "PROPORTIONAL]?" 1 "$BUILD/lqfont" \
  glyphcraft "comes back here" 1 "$BUILD/glyphcraft")

echo "start-up, median of $RUNS runs (ms)   --version   first screen"
printf '  %-12s %10s %14s\n' cat "${VERSION[cat]}" - nano "${VERSION[nano]}" "${SCREEN[nano]}"
for p in pinfont lqfont glyphcraft; do
  printf '  %-12s %10s %14s\n' "$p" "${VERSION[$p]}" "${SCREEN[$p]}"
done
# The bound is on the first screen, what a user waits for. `--version` is shown beside cat
# and nano: a C++ program with its libraries cannot load as fast as a C one, however little
# it does at start.
echo "bound: the first screen at most nano's ${SCREEN[nano]} ms"

status=0
for p in pinfont lqfont glyphcraft; do
  if ! python3 -c 'import sys; sys.exit(float(sys.argv[1]) > float(sys.argv[2]))' \
    "${SCREEN[$p]}" "${SCREEN[nano]}"; then
    echo "startup_bench: the first screen of $p, ${SCREEN[$p]} ms, is slower than nano's"
    status=1
  fi
done
exit $status
