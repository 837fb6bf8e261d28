#!/bin/bash
# The terminal is given back as it was however pinfont ends: F10, Ctrl-C, SIGTERM, SIGHUP.
set -euo pipefail
PINFONT=$(realpath "$1")
SOCKET=""
WORK=$(mktemp -d)
trap '[ -n "$SOCKET" ] && tmux -S "$SOCKET" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT

fail() {
  echo "FAIL: $*" >&2
  tmux -S "$SOCKET" capture-pane -p -t main >&2 || true
  exit 1
}

wait_file() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "no $1"
}

# Each way out in a fresh shell pane: the terminal settings before and after, and the status.
check() {
  local name=$1 how=$2
  # A server of its own for each way out, so that one ending cannot race the next start.
  SOCKET="$WORK/tmux-$name"
  tmux -S "$SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s main \
    "cd '$WORK' && stty -g > before-$name; HOME='$WORK' LANG=C.UTF-8 TERM=xterm-256color '$PINFONT' --editor normal; echo \$? > status-$name; stty -g > after-$name; sleep 30"
  for _ in $(seq 1 100); do
    tmux -S "$SOCKET" capture-pane -p -t main | grep -qF "DO YOU HAVE A GRAPHICS DISPLAY" && break
    sleep 0.1
  done
  tmux -S "$SOCKET" send-keys -t main N Enter N Enter
  for _ in $(seq 1 100); do
    tmux -S "$SOCKET" capture-pane -p -t main | grep -qF "HIT \\ (RET) To Cancel Command" && break
    sleep 0.1
  done
  local pane pid
  # This pane's own pinfont, never one that another test runs at the same time.
  pane=$(tmux -S "$SOCKET" list-panes -t main -F '#{pane_pid}')
  pid=$(pgrep -P "$pane" -f "$PINFONT") || fail "$name: pinfont is not running"
  case $how in
    F10) tmux -S "$SOCKET" send-keys -t main F10 ;;
    ctrl-c) tmux -S "$SOCKET" send-keys -t main C-c ;;
    *) kill "-$how" "$pid" ;;
  esac
  wait_file "$WORK/after-$name"
  cmp -s "$WORK/before-$name" "$WORK/after-$name" || fail "$name: terminal settings not restored"
  echo "$name: status $(cat "$WORK/status-$name")"
  tmux -S "$SOCKET" kill-server 2>/dev/null || true
}

[ "$(check f10 F10)" = "f10: status 0" ] || fail "F10"
[ "$(check break ctrl-c)" = "break: status 130" ] || fail "Ctrl-C"
[ "$(check term TERM)" = "term: status 143" ] || fail "SIGTERM"
[ "$(check hup HUP)" = "hup: status 129" ] || fail "SIGHUP"
echo "terminal restored on every way out: ok"
