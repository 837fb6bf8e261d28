#!/bin/bash
# Prints the editing loop's limits, measured on the real program in tmux at 80x25:
# CPU while waiting for a key, bytes sent for a cursor move and a dot toggle in text mode,
# and the time to the first complete screen. A benchmark, not a test: it prints figures.
# It measures only the editor it started, and ends what it started however it ends.
set -euo pipefail
PINFONT=$(realpath "${1:-build/pinfont}")
WORK=$(mktemp -d)
SOCKET="gc-bench-$$"

# Ends one process the bench started, if it is still the one it started (same program).
stop() {
  local pidfile=$1 program=$2 pid
  [ -s "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' < "/proc/$pid/cmdline" | grep -qF -- "$program" ||
    return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}
cleanup() {
  stop "$WORK/pinfont.pid" "$PINFONT"
  stop "$WORK/script.pid" script
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The editor records its own process id before it starts, so that the figures are its own.
cat > "$WORK/editor.sh" <<SH
#!/bin/sh
echo \$\$ > '$WORK/pinfont.pid'
exec '$PINFONT' --editor normal
SH
chmod +x "$WORK/editor.sh"

# script(1) keeps a copy of every byte sent to the terminal, with timings.
tmux -L "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s bench \
  "cd '$WORK' && echo \$\$ > script.pid && LANG=C.UTF-8 TERM=xterm-256color exec script -q -f --log-out out.log --log-timing timing.log -c '$WORK/editor.sh'"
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

pid=$(cat "$WORK/pinfont.pid")
[ -r "/proc/$pid/schedstat" ] || { echo "the editor is not running" >&2; exit 1; }
cpu_ns() { awk '{ print $1 }' "/proc/$pid/schedstat"; }
t0=$(cpu_ns); sleep 10; t1=$(cpu_ns)
idle_pct=$(awk -v d=$((t1 - t0)) 'BEGIN { printf "%.3f", d / 1e8 }')

echo "first screen after start:        ${first_ms} ms   (limit 50 ms)"
echo "bytes for one cursor move:       ${move_bytes}   (limit 32)"
echo "bytes for one dot toggle:        ${toggle_bytes}   (limit 32)"
echo "CPU while waiting for a key:     ${idle_pct} % of one core over 10 s   (limit 0.1 %)"
keys F10
