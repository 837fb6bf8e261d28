#!/bin/sh
# How far each fuzzer gets in a long run: every target tests/fuzz/run.sh knows (the font
# readers, the editors' font files and import, the terminal's decoders, printview's
# interpreter), built as run.sh builds them (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), from run.sh's seeds, MINUTES minutes each, one after another.
# Each runs in libFuzzer's fork mode, which goes on past a crash, a leak, a time-out or a run out
# of memory and keeps the input of each; the table at the end gives the inputs run and the
# findings of each target (crashes, time-outs, runs out of memory, and the inputs kept of
# them), and the folder the findings are in.
#   bench/fuzz_bench.sh MINUTES [TARGET...]
# FUZZ_BUILD overrides the build folder (default: build-fuzz-bench at the root). The findings
# of a run go to a folder of their own in it (findings-DATE), and libFuzzer's own files to its
# work folder; nothing is written elsewhere.
set -eu

if [ $# -lt 1 ] || ! [ "$1" -gt 0 ] 2>/dev/null; then
  echo "usage: $0 MINUTES [TARGET...]" >&2
  exit 2
fi
minutes=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz-bench}
findings=$build/findings-$(date -u +%Y%m%dT%H%M%SZ)
work=$build/work
mkdir -p "$findings" "$work"
log=$findings/run.log

# Fork mode's jobs keep their corpora under TMPDIR: the build's own work folder.
status=0
FUZZ_BUILD=$build FUZZ_ARTIFACTS=$findings TMPDIR=$work \
  FUZZ_ARGS="-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1" \
  sh "$root/tests/fuzz/run.sh" $((minutes * 60)) "$@" > "$log" 2>&1 || status=$?

# run.sh begins each target's part of the log with "== TARGET for N s"; fork mode's last
# status line of a part has the inputs run and the findings so far:
#   #244394: cov: 2126 ft: 1914 corp: 216 exec/s 13509 oom/timeout/crash: 0/0/0 time: 14s ...
awk -v findings="$findings" '
  function flush() {
    if (target == "") return
    kept = 0
    command = "ls \"" findings "\" 2>/dev/null | grep -c \"^" target "-\""
    command | getline kept
    close(command)
    printf "%-18s %12s %8s %6s %8s %8s %6s %7s\n", target, runs, rate, cov, crashes, timeouts,
           ooms, kept
  }
  BEGIN {
    printf "%-18s %12s %8s %6s %8s %8s %6s %7s\n", "target", "executions", "exec/s", "cov",
           "crashes", "timeouts", "ooms", "inputs"
  }
  /^== / { flush(); target = $2; runs = "-"; rate = "-"; cov = "-"; crashes = "-"
           timeouts = "-"; ooms = "-" }
  /^#[0-9]+: cov: / {
    runs = substr($1, 2, length($1) - 2)
    cov = $3
    for (i = 1; i <= NF; ++i) {
      if ($i == "exec/s") rate = $(i + 1)
      if ($i == "oom/timeout/crash:") {
        split($(i + 1), f, "/")
        ooms = f[1]; timeouts = f[2]; crashes = f[3]
      }
    }
  }
  END { flush() }
' "$log"
echo "findings and the whole log: $findings"
if [ "$status" -ne 0 ]; then
  echo "run.sh ended with status $status (see the log)" >&2
  exit "$status"
fi
