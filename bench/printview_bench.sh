#!/bin/sh
# How printview's cost grows with its input: the two-pass editor's Print Font stream (four
# bands of 64 characters, two ESC Z passes each, 12,394 bytes, every dot set) repeated 1, 10,
# 100, 1000 and 5000 times, and 1 MB of random ESC K columns (whole 8-inch lines), each as PNG
# and as PDF. Prints the time per MB and the peak memory of each and checks the bounds:
#   - time per MB within a factor of 1.5 from 10x to 5000x (time linear in the stream);
#   - peak RSS within 32 MiB at 1000x and 5000x in both formats (memory of one page and a
#     band, whatever the stream's length);
#   - PDF within 1.3 times PNG's time at 1000x;
#   - writing a sparse and a dense page within 1.5 times zlib level 1 alone on the same
#     bitmap (printview_page_bench measures both and prints the ratios).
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
  cmake --build "$build" --target printview printview_page_bench -j 4 >/dev/null
  bin=$build/printview
fi
page_bench=${PRINTVIEW_PAGE_BENCH:-${build:-$(dirname "$bin")}/src/printview/printview_page_bench}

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

python3 - "$bin" "$work" "$page_bench" <<'PY' &
import os, random, signal, subprocess, sys, time

binary, work, page_bench = sys.argv[1], sys.argv[2], sys.argv[3]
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
cases += [("two-pass font x%d" % n, write("font%d.prn" % n, one * n))
          for n in (1, 10, 100, 1000, 5000)]
cases.append(("random ESC K, 1 MB", write("noise.prn", noise)))
del one, noise

def measure(path, fmt):
    """Wall seconds, CPU seconds, peak RSS in KiB and pages of one run."""
    global child
    out = os.path.join(work, "out." + fmt)
    rss = os.path.join(work, "rss")
    start = time.monotonic()
    # GNU time reads the peak memory of printview alone (a child forked from this large
    # interpreter would start with its pages counted). Both run in a session of their own,
    # so that stopping the bench stops exactly them.
    with open(os.path.join(work, "err"), "wb") as err:
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss, binary,
                                  "--printer", "fx", "--format", fmt, path, out],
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
        if name.startswith("out.") or name.startswith("out-"):
            os.remove(os.path.join(work, name))
            pages += 1
    # The rusage of GNU time includes the printview it waited for.
    return wall, usage.ru_utime + usage.ru_stime, peak, pages

try:
    print("printview bench:", binary)
    print("%-24s %10s %5s %8s %8s %8s %8s %9s" % ("stream", "bytes", "pages", "seconds",
                                                  "s/MB", "net s/MB", "CPU s/MB", "peak RSS"))
    failed = []
    results = {}
    for fmt in ("png", "pdf"):
        fixed = 0.0
        for name, path in cases:
            size = os.path.getsize(path)
            runs = [measure(path, fmt) for _ in range(3 if size > 10**7 else 5)]
            wall = min(r[0] for r in runs)
            cpu = min(r[1] for r in runs)
            rss = max(r[2] for r in runs)
            label = "%s, %s" % (name, fmt.upper())
            if size == 0:
                fixed = wall
                print("%-24s %10d %5s %8.3f %8s %8s %8s %5.1f MiB" %
                      (label, size, "-", wall, "-", "-", "-", rss / 1024))
                continue
            net = max(wall - fixed, 0.0) / size * 1e6
            results[(name, fmt)] = (wall, net, rss / 1024)
            print("%-24s %10d %5d %8.3f %8.3f %8.3f %8.3f %5.1f MiB" %
                  (label, size, runs[0][3] if fmt == "png" else 1, wall, wall / size * 1e6, net,
                   cpu / size * 1e6, rss / 1024))
            sys.stdout.flush()
    for fmt in ("png", "pdf"):
        per_mb = [results[("two-pass font x%d" % n, fmt)][1] for n in (10, 100, 1000, 5000)]
        ratio = max(per_mb) / min(per_mb)
        print("bound: %s net time per MB from x10 to x5000 within a factor 1.5: %.2f" %
              (fmt.upper(), ratio))
        if ratio > 1.5:
            failed.append("%s time per MB" % fmt)
        for n in (1000, 5000):
            peak = results[("two-pass font x%d" % n, fmt)][2]
            print("bound: %s peak RSS at x%d within 32 MiB: %.1f MiB" % (fmt.upper(), n, peak))
            if peak > 32:
                failed.append("%s memory at x%d" % (fmt, n))
    pdf_ratio = results[("two-pass font x1000", "pdf")][0] / results[("two-pass font x1000", "png")][0]
    print("bound: PDF time within 1.3 times PNG's at x1000: %.2f" % pdf_ratio)
    if pdf_ratio > 1.3:
        failed.append("PDF time")
    sys.stdout.flush()
    if subprocess.run([page_bench]).returncode != 0:
        failed.append("page writing")
    if failed:
        sys.exit("printview bench: over the bounds: " + ", ".join(failed))
finally:
    if child is not None and child.returncode is None:
        os.killpg(child.pid, signal.SIGKILL)
        child.wait()
PY
runner=$!
wait "$runner"
runner=
