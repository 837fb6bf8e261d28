#!/bin/sh
# How printview's cost grows with its input: the two-pass editor's Print Font stream (four
# bands of 64 characters, two ESC Z passes each, 12,394 bytes, every dot set) repeated 1, 10,
# 100 and 1000 times, and 1 MB of random ESC K columns. Prints the time per MB and the peak
# memory of each and checks the bounds:
#   - time per MB within a factor of 1.5 from 10x to 1000x (time linear in the stream);
#   - peak RSS under 64 MiB at 1000x (memory of one page, whatever the stream's length).
#   bench/printview_bench.sh [PRINTVIEW]
# Without PRINTVIEW it builds one (Release) in build-bench-printview at the root
# (PRINTVIEW_BENCH_BUILD overrides). Each case runs three times; the fastest run counts.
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
child=
# Every way out ends the run this script started (by its pid) and removes the work folder.
cleanup() {
  if [ -n "$child" ]; then
    kill "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
columns = b"\xff" * 1536
one = b""
for band in range(4):
    one += b"\x1bZ\x00\x06" + columns + b"\x1b3\x00\r\x1b3\x01\n\x00\x00\x00"
    one += b"\x1bZ\x00\x06" + columns + b"\r\n\x1b3\x24\r\n"
one += b"\r\n"
assert len(one) == 12394, len(one)
for times in (1, 10, 100, 1000):
    with open(f"{work}/font{times}.prn", "wb") as f:
        f.write(one * times)
# Lines of 480 columns: 8 inches at 60 per inch, the whole line.
rng = random.Random(1)
line = lambda: b"\x1bK\xe0\x01" + bytes(rng.getrandbits(8) for _ in range(480)) + b"\r\n"
noise = b""
while len(noise) < 1000000:
    noise += line()
with open(f"{work}/noise.prn", "wb") as f:
    f.write(noise)
PY

# One run: prints "SECONDS RSS_KIB".
measure() {
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/rss" "$bin" --printer fx "$1" "$work/out.png" \
    >/dev/null 2>"$work/err" &
  child=$!
  status=0
  wait "$child" || status=$?
  child=
  end=$(date +%s%N)
  if [ "$status" -ne 0 ]; then
    echo "printview bench: printview failed on $1 (exit $status):" >&2
    cat "$work/err" >&2
    exit 1
  fi
  rm -f "$work"/out*.png
  echo "$(( (end - start) / 1000 )) $(tail -n 1 "$work/rss")"
}

best() {
  t=; r=0
  for run in 1 2 3; do
    set -- $(measure "$1") "$1"
    if [ -z "$t" ] || [ "$1" -lt "$t" ]; then t=$1; fi
    if [ "$2" -gt "$r" ]; then r=$2; fi
    shift 2
  done
  echo "$t $r"
}

echo "printview bench: $bin"
printf '%-22s %12s %6s %10s %12s %12s\n' stream bytes pages seconds "s per MB" "peak RSS"
report() {  # NAME FILE
  bytes=$(wc -c <"$2")
  set -- "$1" "$2" $(best "$2")
  pages=$(grep -c '^wrote ' "$work/err" || true)
  awk -v n="$1" -v b="$bytes" -v p="$pages" -v us="$3" -v kib="$4" 'BEGIN {
    printf "%-22s %12d %6d %10.3f %12.3f %9.1f MiB\n", n, b, p, us / 1e6, us / b, kib / 1024 }'
  echo "$1 $bytes $3 $4" >>"$work/results"
}
for times in 1 10 100 1000; do
  report "two-pass font x$times" "$work/font$times.prn"
done
report "random ESC K, 1 MB" "$work/noise.prn"

awk '
  { name[NR] = $1 " " $2 " " $3; bytes[NR] = $4; us[NR] = $5; kib[NR] = $6 }
  END {
    lo = hi = 0
    for (i = 2; i <= 4; ++i) {
      per = us[i] / bytes[i]
      if (lo == 0 || per < lo) lo = per
      if (per > hi) hi = per
    }
    ratio = hi / lo
    printf "bound: time per MB from x10 to x1000 within a factor 1.5: %.2f\n", ratio
    printf "bound: peak RSS at x1000 under 64 MiB: %.1f MiB\n", kib[4] / 1024
    bad = 0
    if (ratio > 1.5) { print "over the bound: time per MB is not flat"; bad = 1 }
    if (kib[4] >= 65536) { print "over the bound: memory grows with the stream"; bad = 1 }
    exit bad
  }' "$work/results" || {
  echo "printview bench: over the bounds" >&2
  exit 1
}
