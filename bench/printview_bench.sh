#!/bin/sh
# How printview's cost grows with its input: the two-pass editor's Print Font stream (four
# bands of 64 characters, two ESC Z passes each, 12,394 bytes, every dot set) repeated 1, 10,
# 100 and 1000 times, and 1 MB of random ESC K columns (whole 8-inch lines). Prints the time
# per MB and the peak memory of each and checks the bounds:
#   - time per MB within a factor of 1.5 from 10x to 1000x (time linear in the stream);
#   - peak RSS under 64 MiB at 1000x (memory of one page, whatever the stream's length).
# Every run also pays a fixed cost that no stream length changes: loading the program and its
# libraries, the first page's memory and the disk sync of the file written. An empty stream
# measures it, and the time bound applies to the time beyond it ("net s/MB"); the plain time
# per MB is shown beside it.
#   bench/printview_bench.sh [PRINTVIEW]
# Without PRINTVIEW it builds one (Release) in build-bench-printview at the root
# (PRINTVIEW_BENCH_BUILD overrides). Each case runs five times (the largest three) and the
# fastest run counts, so that other work on a shared machine weighs least;
# time and memory are those of the printview process the bench started (wait4), no other.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-}
if [ -z "$bin" ]; then
  build=${PRINTVIEW_BENCH_BUILD:-$root/build-bench-printview}
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLYPHCRAFT_TESTS=OFF >/dev/null
  cmake --build "$build" --target printview -j "$(nproc)" >/dev/null
  bin=$build/printview
fi

work=$(mktemp -d)
runner=
# Every way out stops the measuring process this script started (which stops its printview)
# and removes the work folder.
cleanup() {
  if [ -n "$runner" ]; then
    kill "$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

python3 - "$bin" "$work" <<'PY' &
import os, random, signal, subprocess, sys, time

binary, work = sys.argv[1], sys.argv[2]
child = None

def stop(signum, frame):
    raise SystemExit(128 + signum)

for s in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
    signal.signal(s, stop)

def write(name, data):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(data)
    return path

columns = b"\xff" * 1536
one = b""
for band in range(4):
    one += b"\x1bZ\x00\x06" + columns + b"\x1b3\x00\r\x1b3\x01\n\x00\x00\x00"
    one += b"\x1bZ\x00\x06" + columns + b"\r\n\x1b3\x24\r\n"
one += b"\r\n"
assert len(one) == 12394, len(one)
rng = random.Random(1)
noise = b""
while len(noise) < 1000000:
    noise += b"\x1bK\xe0\x01" + bytes(rng.getrandbits(8) for _ in range(480)) + b"\r\n"
cases = [("empty stream", write("empty.prn", b""))]
cases += [("two-pass font x%d" % n, write("font%d.prn" % n, one * n)) for n in (1, 10, 100, 1000)]
cases.append(("random ESC K, 1 MB", write("noise.prn", noise)))
del one, noise

def measure(path):
    """Wall seconds, CPU seconds, peak RSS in KiB and pages of one run."""
    global child
    out = os.path.join(work, "out.png")
    rss = os.path.join(work, "rss")
    start = time.monotonic()
    # GNU time reads the peak memory of printview alone (a child forked from this large
    # interpreter would start with its pages counted). Both run in a session of their own,
    # so that stopping the bench stops exactly them.
    with open(os.path.join(work, "err"), "wb") as err:
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss, binary,
                                  "--printer", "fx", path, out],
                                 stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
        _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    child = None
    with open(os.path.join(work, "err"), "rb") as err:
        messages = err.read().decode(errors="replace")
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("printview bench: printview failed on %s:\n%s" % (path, messages))
    with open(rss) as f:
        peak = int(f.read().split()[-1])
    pages = 0
    for name in os.listdir(work):
        if name.startswith("out") and name.endswith(".png"):
            os.remove(os.path.join(work, name))
            pages += 1
    # The rusage of GNU time includes the printview it waited for.
    return wall, usage.ru_utime + usage.ru_stime, peak, pages

try:
    print("printview bench:", binary)
    print("%-20s %10s %5s %8s %8s %8s %8s %9s" % ("stream", "bytes", "pages", "seconds",
                                                  "s/MB", "net s/MB", "CPU s/MB", "peak RSS"))
    rows = []
    fixed = 0.0
    for name, path in cases:
        runs = [measure(path) for _ in range(3 if os.path.getsize(path) > 10**7 else 5)]
        wall = min(r[0] for r in runs)
        cpu = min(r[1] for r in runs)
        rss = max(r[2] for r in runs)
        size = os.path.getsize(path)
        if size == 0:
            fixed = wall
            print("%-20s %10d %5d %8.3f %8s %8s %8s %5.1f MiB" %
                  (name, size, runs[0][3], wall, "-", "-", "-", rss / 1024))
            continue
        net = max(wall - fixed, 0.0) / size * 1e6
        rows.append((net, rss))
        print("%-20s %10d %5d %8.3f %8.3f %8.3f %8.3f %5.1f MiB" %
              (name, size, runs[0][3], wall, wall / size * 1e6, net, cpu / size * 1e6,
               rss / 1024))
        sys.stdout.flush()
    per_mb = [rows[i][0] for i in (1, 2, 3)]
    ratio = max(per_mb) / min(per_mb)
    peak = rows[3][1] / 1024
    print("bound: net time per MB from x10 to x1000 within a factor 1.5: %.2f" % ratio)
    print("bound: peak RSS at x1000 under 64 MiB: %.1f MiB" % peak)
    if ratio > 1.5 or peak >= 64:
        sys.exit("printview bench: over the bounds")
finally:
    if child is not None and child.returncode is None:
        os.killpg(child.pid, signal.SIGKILL)
        child.wait()
PY
runner=$!
wait "$runner"
runner=
