#!/bin/sh
# Renders the two-pass editor's Print Font stream (four bands of 64 characters, two ESC Z passes
# each, 12,394 bytes) with every dot set, and prints the time and the peak memory against the
# limits: under 0.5 s and under 100 MiB.
#   bench/printview_bench.sh [PRINTVIEW]
# Without PRINTVIEW it builds one (Release) in build-bench-printview at the root.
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
trap 'rm -rf "$work"' EXIT
stream=$work/font.prn

columns() { head -c 1536 /dev/zero | tr '\000' '\377'; }
{
  for band in 1 2 3 4; do
    printf '\033Z\000\006'
    columns
    printf '\033\063\000\r\033\063\001\n\000\000\000'
    printf '\033Z\000\006'
    columns
    printf '\r\n\033\063\044\r\n'
  done
  printf '\r\n'
} >"$stream"

size=$(wc -c <"$stream")
if [ "$size" -ne 12394 ]; then
  echo "printview bench: built $size bytes, expected 12394" >&2
  exit 1
fi

/usr/bin/time -v "$bin" "$stream" "$work/font.png" >"$work/out" 2>"$work/time"
seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {
  n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s }' "$work/time")
rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")

echo "printview bench: two-pass Print Font, $size bytes, every dot set"
echo "  time    ${seconds} s (limit 0.5 s)"
echo "  max RSS ${rss} KiB (limit 102400 KiB)"
awk -v s="$seconds" -v r="$rss" 'BEGIN { exit !(s < 0.5 && r < 102400) }' || {
  echo "printview bench: over the limit" >&2
  exit 1
}
