#!/bin/bash
# Prints the pixel display's limits: bytes a pixel terminal receives for a dot toggle and a
# blink phase (sixel and kitty, several cell sizes), and the program's CPU over 10 s with the
# graphics-mode blink running in a detached tmux terminal. A benchmark: it prints figures.
#   bench/graphics_bench.sh [BUILD_DIR]   (default: build; PINFONT=path picks the program)
set -euo pipefail
BUILD=$(realpath "${1:-build}")
PINFONT=$(realpath "${PINFONT:-$BUILD/pinfont}")
"$BUILD/src/graphics/graphics_bench"

[ -x "$PINFONT" ] || { echo "no $PINFONT: CPU not measured"; exit 0; }
SOCKET="gc-gbench-$$"
trap 'tmux -L "$SOCKET" kill-server 2>/dev/null || true' EXIT
tmux -L "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s bench \
  "LANG=C.UTF-8 TERM=xterm-256color $PINFONT --editor normal"
tmux -L "$SOCKET" set-option -g status off >/dev/null
wait_for() {
  for _ in $(seq 1 100); do
    tmux -L "$SOCKET" capture-pane -p -t bench | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for $1" >&2
  exit 1
}
wait_for "DO YOU HAVE A GRAPHICS DISPLAY"
tmux -L "$SOCKET" send-keys -t bench Y Enter
wait_for "IS FONT TO BE DOWNLOADED"
tmux -L "$SOCKET" send-keys -t bench N Enter
sleep 1
pid=$(tmux -L "$SOCKET" list-panes -t bench -F '#{pane_pid}')
# The pane's program and any child, in nanoseconds on the CPU (schedstat is exact, where
# the tick counts of /proc/PID/stat round each wake-up to 10 ms).
cpu_ns() {
  local total=0 p
  for p in $pid $(pgrep -P "$pid"); do
    total=$((total + $(awk '{ print $1 }' "/proc/$p/schedstat")))
  done
  echo "$total"
}
t0=$(cpu_ns)
sleep 10
t1=$(cpu_ns)
awk -v d=$((t1 - t0)) \
  'BEGIN { printf "idle CPU with the blink (10 s, tmux): %.3f%% of one core (limit 0.2 %%)\n", d / 1e8 }'
