#!/bin/bash
# The console in a real terminal (tmux at 80x25): ending signals end the program by that
# signal with the terminal given back, a second signal ends a busy program at once, a character
# the PC lacks rings the bell, a stopped program gives the terminal back, Ctrl-C and
# signals reach a wait beside the interrupt descriptor, and keys typed during such a wait are
# kept in order, and a change of pixels alone costs no curses refresh.
#   console_e2e.sh PATH_OF_CONSOLE_PROBE
set -euo pipefail
PROBE=$(realpath "$1")
WORK=$(mktemp -d)
SOCKET=""
cleanup() {
  [ -n "$SOCKET" ] && tmux -S "$SOCKET" kill-server 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -n "$SOCKET" ] && tmux -S "$SOCKET" capture-pane -p -t main >&2
  exit 1
}
t() { tmux -S "$SOCKET" "$@"; }
wait_for() {
  for _ in $(seq 1 100); do
    t capture-pane -p -t main | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "$NAME: no '$1' on the screen"
}
wait_file() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "$NAME: no $1"
}

# Starts the probe in a fresh server; its pid, status and terminal settings land in files.
start() {
  NAME=$1
  SOCKET="$WORK/tmux-$NAME"
  mkdir -p "$WORK/$NAME"
  t -f /dev/null new-session -d -x 80 -y 25 -s main \
    "cd '$WORK/$NAME' && stty -g > before; LANG=C.UTF-8 TERM=xterm-256color sh -c 'echo \$\$ > pid; exec \"\$0\" \"\$1\"' '$PROBE' $2 2> stderr; echo \$? > status; stty -g > after; sleep 30"
  t set-option -g status off >/dev/null
  wait_file "$WORK/$NAME/pid"
  PID=$(cat "$WORK/$NAME/pid")
}

# Waits for the end and checks the terminal: settings as before, mouse reporting and the
# alternate screen off.
finish() {
  local want=$1
  wait_file "$WORK/$NAME/status"
  local status
  status=$(cat "$WORK/$NAME/status")
  [ "$status" = "$want" ] || fail "$NAME: status $status, not $want ($(cat "$WORK/$NAME/stderr"))"
  cmp -s "$WORK/$NAME/before" "$WORK/$NAME/after" || fail "$NAME: terminal settings not restored"
  local modes
  modes=$(t display -p -t main '#{mouse_any_flag}#{alternate_on}')
  [ "$modes" = "00" ] || fail "$NAME: mouse or alternate screen left on ($modes)"
  t kill-server 2>/dev/null || true
  SOCKET=""
}

# An idle console: each ending signal ends it by that signal.
for sig in TERM:143 HUP:129 INT:130; do
  start "idle-${sig%%:*}" idle
  wait_for READY
  t send-keys -t main a
  wait_for "KEYS: 97"
  kill "-${sig%%:*}" "$PID"
  finish "${sig##*:}"
done

# Keys, Alt+key and a mouse report as the console delivers them.
start keys idle
wait_for READY
t send-keys -t main -l 'x'
t send-keys -t main M-z
t send-keys -t main Up
t send-keys -t main -H 1b 5b 3c 30 3b 35 3b 33 4d
wait_for "KEYS: 120 A122 e72 M1/0@4,2"
t send-keys -t main q
finish 0

# A character the PC lacks is refused with the terminal's bell and nothing delivered; a bad
# byte is dropped and the keys after it arrive at once.
start refused idle
wait_for READY
t send-keys -t main -l 'é'
wait_for "KEYS: 130"
[ "$(t display -p -t main '#{window_bell_flag}')" = 0 ] || fail "refused: bell for a PC character"
t send-keys -t main -l '€x'
wait_for "KEYS: 130 120"
[ "$(t display -p -t main '#{window_bell_flag}')" = 1 ] || fail "refused: no bell for the euro sign"
t send-keys -t main -H 80 c3
t send-keys -t main -l 'yz'
wait_for "KEYS: 130 120 121 122"
t send-keys -t main q
finish 0

# 8-bit meta (Alt+3 as U+00B3, Alt+x as U+00F8, characters the PC lacks): the editing loop's
# wait takes them as Alt and the low seven bits, in order among the other keys; a prompt's
# wait refuses them with the bell.
start meta editing
wait_for READY
t send-keys -t main -l '³a¸ø'
wait_for "KEYS: A51 97 A56 A120"
[ "$(t display -p -t main '#{window_bell_flag}')" = 0 ] || fail "meta: bell in the editing loop"
t send-keys -t main q
finish 0
start meta-prompt idle
wait_for READY
t send-keys -t main -l '³b'
wait_for "KEYS: 98"
[ "$(t display -p -t main '#{window_bell_flag}')" = 1 ] || fail "meta-prompt: no bell for U+00B3"
t send-keys -t main q
finish 0

# Too small a terminal is first asked to grow (tmux does not), then told what it lacks; at the
# right size the screen comes, and Ctrl-C quits from the notice.
NAME=small
SOCKET="$WORK/tmux-$NAME"
mkdir -p "$WORK/$NAME"
t -f /dev/null new-session -d -x 80 -y 24 -s main \
  "cd '$WORK/$NAME' && LANG=C.UTF-8 TERM=xterm-256color script -q -e -f -c '$PROBE idle' out.log; echo \$? > status; sleep 30"
t set-option -g status off >/dev/null
wait_for "needs a terminal of at least 80x25 (now 80x24)"
wait_for "press Ctrl-C to quit"
t capture-pane -p -t main | grep -qx "Please enlarge it, or press Ctrl-C to quit." ||
  fail "small: the notice breaks a word at the edge of the terminal"
grep -qF $'\e[8;25;80t' "$WORK/$NAME/out.log" || fail "small: the terminal was not asked to grow"
t resize-window -t main -x 80 -y 25
wait_for READY
t resize-window -t main -x 60 -y 25
wait_for "(now 60x25)"
[ "$(grep -aoF $'\e[8;25;80t' "$WORK/$NAME/out.log" | wc -l)" = 2 ] ||
  fail "small: the terminal was not asked again after it shrank"
t send-keys -t main C-c
wait_file "$WORK/$NAME/status"
[ "$(cat "$WORK/$NAME/status")" = 130 ] || fail "small: Ctrl-C at the notice did not quit"
t kill-server 2>/dev/null || true
SOCKET=""

# Stopped, the program gives the terminal back; continued, it takes it again.
start stop idle
wait_for READY
t send-keys -t main a
wait_for "KEYS: 97"
kill -TSTP "$PID"
for _ in $(seq 1 50); do
  [ "$(t display -p -t main '#{mouse_any_flag}#{alternate_on}')" = "00" ] && break
  sleep 0.1
done
[ "$(t display -p -t main '#{mouse_any_flag}#{alternate_on}')" = "00" ] ||
  fail "stop: the terminal was not given back"
kill -CONT "$PID"
for _ in $(seq 1 50); do
  [ "$(t display -p -t main '#{mouse_any_flag}#{alternate_on}')" = "11" ] && break
  sleep 0.1
done
t send-keys -t main b
wait_for "KEYS: 97 98"
[ "$(t display -p -t main '#{mouse_any_flag}#{alternate_on}')" = "11" ] ||
  fail "stop: the terminal was not taken back after the program continued"
t send-keys -t main q
finish 0

# The editing loop's cursor stays on its cell through keys it ignores; a prompt has the
# cursor after its text.
start cursor cursor
wait_for EDITING
cursor() { t display -p -t main '#{cursor_x},#{cursor_y}'; }
[ "$(cursor)" = "9,4" ] || fail "cursor: at $(cursor) in the editing loop, not 9,4"
t send-keys -t main a Up
sleep 0.3
[ "$(cursor)" = "9,4" ] || fail "cursor: at $(cursor) after ignored keys, not 9,4"
t send-keys -t main p
wait_for "HIT ANY KEY?"
[ "$(cursor)" = "12,24" ] || fail "cursor: at $(cursor) at the prompt, not 12,24"
t send-keys -t main x
finish 0

# A program that does not wait: the first signal is held for it, the second ends it at once.
start busy busy
wait_for READY
t send-keys -t main a
wait_for BUSY
kill -TERM "$PID"
sleep 0.3
kill -0 "$PID" 2>/dev/null || fail "busy: the first signal ended the program before its wait"
kill -TERM "$PID"
finish 143

# A wait beside the interrupt descriptor keeps the keys typed meanwhile, in order.
start kept interrupt
wait_for WAITING
t send-keys -t main -l 'abc'
t send-keys -t main F1
sleep 0.3
touch "$WORK/kept/release"
wait_for RELEASED
t send-keys -t main -l 'd'
wait_for "KEPT: 97 98 99 e59 100"
t send-keys -t main x
finish 0

# Ctrl-C and a signal end such a wait.
start break interrupt
wait_for WAITING
t send-keys -t main C-c
finish 130
grep -qF '*Break' "$WORK/break/stderr" || fail "break: no *Break"
start hangup interrupt
wait_for WAITING
kill -HUP "$PID"
finish 129

# A screen change that changes no text (the graphics mode's blink) costs curses nothing: no
# refresh, so no signal juggling, between the phases' waits.
if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
  NAME=blink
  SOCKET="$WORK/tmux-$NAME"
  mkdir -p "$WORK/$NAME"
  t -f /dev/null new-session -d -x 80 -y 25 -s main \
    "cd '$WORK/$NAME' && LANG=C.UTF-8 TERM=xterm-256color strace -o trace -e trace=rt_sigaction,poll '$PROBE' blink; echo \$? > status; sleep 30"
  wait_for BLINKED
  t send-keys -t main x
  wait_file "$WORK/$NAME/status"
  # A phase's wait is 10 ms less what its frame took, so a slow machine polls for a little less.
  phases=$(grep -Ec ', ([1-9]|10)\) = 0 \(Timeout\)' "$WORK/$NAME/trace" || true)
  [ "$phases" -ge 30 ] || fail "blink: only $phases timed waits"
  between=$(awk '/, ([1-9]|10)\) = 0 \(Timeout\)/ { seen = 1; n += pending; pending = 0; next }
                 seen && /rt_sigaction/ { pending++ }
                 END { print n + 0 }' "$WORK/$NAME/trace")
  [ "$between" = 0 ] || fail "blink: $between signal-action calls between the phases"
  t kill-server 2>/dev/null || true
  SOCKET=""
else
  echo "blink: strace cannot run here, refresh count not checked"
fi

echo "console: signals, interrupts and kept keys: ok"
