#!/bin/bash
# Prints the editing loop's limits, measured on the real program in tmux at 80x25:
# CPU while waiting for a key, bytes sent for a cursor move and a dot toggle in text mode,
# and the time to the first complete screen. A benchmark, not a test: it prints figures.
set -euo pipefail
PINFONT=$(realpath "${1:-build/pinfont}")
WORK=$(mktemp -d)
SOCKET="gc-bench-$$"
trap 'tmux -L "$SOCKET" kill-server 2>/dev/null || true; rm -rf "$WORK"' EXIT

# script(1) keeps a copy of every byte sent to the terminal, with timings.
tmux -L "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s bench \
  "cd '$WORK' && LANG=C.UTF-8 TERM=xterm-256color script -q -f --log-out out.log --log-timing timing.log -c '$PINFONT --editor normal'"
tmux -L "$SOCKET" set-option -g status off >/dev/null
keys() { tmux -L "$SOCKET" send-keys -t bench "$@"; }
wait_for() {
  for _ in $(seq 1 100); do
    tmux -L "$SOCKET" capture-pane -p -t bench | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for $1" >&2
  exit 1
}
settle() { sleep 0.5; }
size() { stat -c %s "$WORK/out.log"; }

wait_for "DO YOU HAVE A GRAPHICS DISPLAY"
settle
# The timing log holds "delay bytes" per chunk of output; the first screen is complete at the
# end of the first burst (the program then waits for the answer).
first_ms=$(awk '{ if (NR > 1 && $1 > 0.2) exit; t += $1 } END { printf "%.1f", t * 1000 }' \
  "$WORK/timing.log")
keys N Enter
wait_for "IS FONT TO BE DOWNLOADED"
keys N Enter
wait_for "HIT \\ (RET) To Cancel Command"
settle

before=$(size); keys Right; settle; move_bytes=$(( $(size) - before ))
before=$(size); keys Insert; settle; toggle_bytes=$(( $(size) - before ))

pid=$(pgrep -n -f "^$PINFONT --editor normal")
cpu_ns() { awk '{ print $1 }' "/proc/$pid/schedstat"; }
t0=$(cpu_ns); sleep 10; t1=$(cpu_ns)
idle_pct=$(awk -v d=$((t1 - t0)) 'BEGIN { printf "%.3f", d / 1e8 }')

echo "first screen after start:        ${first_ms} ms   (limit 50 ms)"
echo "bytes for one cursor move:       ${move_bytes}   (limit 32)"
echo "bytes for one dot toggle:        ${toggle_bytes}   (limit 32)"
echo "CPU while waiting for a key:     ${idle_pct} % of one core over 10 s   (limit 0.1 %)"
keys F10
