#!/bin/bash
# A printer that takes nothing, a slow and a stuck print command, as a user meets them in a
# real terminal: the message is on the screen while the printer works, the time-out gives its
# error number, Ctrl-C and SIGTERM end a print that waits for ever, and no command is left.
set -euo pipefail
PINFONT=$(realpath "$1")
source "$(dirname "$0")/tmux_lib.sh"
trap tmux_stop EXIT

# The normal editor with one stored character, ready for F1.
start_with_a_character() {
  normal_with_a_character "$1" "$PINFONT" --editor normal "${@:2}" "2>err.txt"
}

answer_download_questions() {
  reply "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?" ""
  reply "ENABLE CODES 128 TO 159 (Y OR N)[DEFAULT=Y]?" ""
  reply "COPY ROM CHARACTERS TO RAM (Y OR N)[DEFAULT=Y]?" ""
  reply "ENABLE PRINTING OF CODES 0 TO 31 (Y OR N)[DEFAULT=Y]?" ""
}

# True when no process of the group runs (zombies handed to init do not count).
group_gone() {
  for _ in $(seq 50); do
    if ! ps -e -o pgid=,stat= | awk -v g="$1" '$1 == g && $2 !~ /^Z/ { found = 1 } END { exit !found }'; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# 1. A pipe nobody reads, with a one-second time-out: the text channel's time-out, 24, on the
#    prompt line within the bound; the editor goes on.
start_with_a_character timeout --printer fifo --printer-timeout 1
mkfifo "$TMUX_WORK/fifo"
tmux_keys F1
reply "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?" ""
started=$(date +%s%N)
tmux_wait_for "ERROR  24" || fail "no time-out error"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
[ "$elapsed_ms" -lt 3000 ] || fail "time-out took $elapsed_ms ms"
tmux_keys F10
[ "$(tmux_exit_status)" = 0 ] || fail "F10 after the time-out"
tmux_stop

# 2. The same pipe with no time-out: Ctrl-C ends the blocked print at once.
start_with_a_character break --printer fifo --printer-timeout 0
mkfifo "$TMUX_WORK/fifo"
tmux_keys F1
reply "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?" ""
sleep 0.5
tmux_keys C-c
[ "$(tmux_exit_status)" = 130 ] || fail "Ctrl-C did not end the print"
grep -qF "*Break" "$TMUX_WORK/err.txt" || fail "no *Break"
tmux_stop

# 3. A slow queue: the download message is on the terminal while the command works.
start_with_a_character slow --printer "'|sleep 2; cat > out.bin'"
tmux_keys F1
answer_download_questions
tmux_wait_for "DOWN LOADING TO PRINTER...';" || fail "the message was not shown while printing"
wait_for_size "$TMUX_WORK/out.bin" 20
tmux_keys F10
[ "$(tmux_exit_status)" = 0 ] || fail "F10 after the slow print"
tmux_stop

# 4. A stuck queue waited for without a bound, then SIGTERM: the program ends by it and the
#    command's whole process group goes with it.
start_with_a_character stuck --printer "'|echo \$\$ > group; sleep 100 & sleep 100'" --printer-timeout 0
tmux_keys F1
answer_download_questions
[ -s "$TMUX_WORK/group" ] || sleep 0.5
group=$(cat "$TMUX_WORK/group")
pane=$(tmux -S "$TMUX_SOCKET" list-panes -t main -F '#{pane_pid}')
pid=$(pgrep -P "$pane" -f "$PINFONT") || fail "pinfont is not running"
kill -TERM "$pid"
[ "$(tmux_exit_status)" = 143 ] || fail "SIGTERM during the wait"
group_gone "$group" || fail "the print command's group is still running"
echo "e2e printer waits: ok"
