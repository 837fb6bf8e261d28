#!/bin/bash
# The editors print to printview's raw port as to a print server: two normal editors at once,
# the second's download written while the first's connection is still open, and each job's
# PDF the paper printview draws from the same download captured in a file. The listener is
# started here, on 127.0.0.1 and a free port, and ended by its own id with SIGTERM.
set -euo pipefail
PINFONT=$(realpath "$1")
PRINTVIEW=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/../e2e/tmux_lib.sh"

WORK=$(mktemp -d)
LISTENER=""
SESSIONS=()
cleanup() {
  for s in "${SESSIONS[@]}"; do tmux -S "$s" kill-server 2>/dev/null || true; done
  if [ -n "$LISTENER" ]; then
    kill -TERM "$LISTENER" 2>/dev/null || true
    wait "$LISTENER" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# tmux_lib drives one session at a time: these switch between them.
use() { TMUX_SOCKET=${1%%|*}; TMUX_WORK=${1#*|}; }
session() { echo "$TMUX_SOCKET|$TMUX_WORK"; }

answer_rest() {
  reply "ENABLE CODES 128 TO 159 (Y OR N)[DEFAULT=Y]?" ""
  reply "COPY ROM CHARACTERS TO RAM (Y OR N)[DEFAULT=Y]?" ""
  reply "ENABLE PRINTING OF CODES 0 TO 31 (Y OR N)[DEFAULT=Y]?" ""
}

# The reference: the same download into a file.
normal_with_a_character file "$PINFONT" --editor normal --printer out.prn
SESSIONS+=("$TMUX_SOCKET")
tmux_keys F1
reply "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?" ""
answer_rest
wait_for_size "$TMUX_WORK/out.prn" 20
sleep 0.3
cp "$TMUX_WORK/out.prn" "$WORK/reference.prn"
tmux_keys F10
tmux_stop
"$PRINTVIEW" --format pdf "$WORK/reference.prn" "$WORK/reference.pdf" 2>/dev/null

mkdir "$WORK/jobs"
"$PRINTVIEW" --listen 127.0.0.1:0 --out "$WORK/jobs" 2>"$WORK/listener.err" &
LISTENER=$!
for _ in $(seq 100); do grep -q "listening on" "$WORK/listener.err" && break; sleep 0.1; done
PORT=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$WORK/listener.err")
[ -n "$PORT" ] || fail "the listener did not start: $(cat "$WORK/listener.err")"

normal_with_a_character first "$PINFONT" --editor normal --printer "socket://127.0.0.1:$PORT"
SESSIONS+=("$TMUX_SOCKET")
FIRST=$(session)
normal_with_a_character second "$PINFONT" --editor normal --printer "socket://127.0.0.1:$PORT"
SESSIONS+=("$TMUX_SOCKET")
SECOND=$(session)

# The first download's connection opens with its first answer and stays open meanwhile.
use "$FIRST"
tmux_keys F1
reply "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?" ""
sleep 0.5
use "$SECOND"
tmux_keys F1
reply "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?" ""
answer_rest
second_pdf=""
for _ in $(seq 100); do
  second_pdf=$(ls "$WORK/jobs" | grep -- '-0002-.*\.pdf$' || true)
  [ -n "$second_pdf" ] && break
  sleep 0.1
done
[ -n "$second_pdf" ] || fail "the second editor's job was not written while the first printed: $(ls "$WORK/jobs"; cat "$WORK/listener.err")"
ls "$WORK/jobs" | grep -q -- '-0001-' && fail "the first job was written before it ended"
use "$FIRST"
answer_rest
first_pdf=""
for _ in $(seq 100); do
  first_pdf=$(ls "$WORK/jobs" | grep -- '-0001-.*\.pdf$' || true)
  [ -n "$first_pdf" ] && break
  sleep 0.1
done
[ -n "$first_pdf" ] || fail "the first editor's job was not written: $(cat "$WORK/listener.err")"
for pdf in "$first_pdf" "$second_pdf"; do
  case $pdf in *-cut.pdf) fail "$pdf is marked as cut off" ;; esac
  cmp -s "$WORK/jobs/$pdf" "$WORK/reference.pdf" || fail "$pdf is not the paper of the download"
done
for s in "$FIRST" "$SECOND"; do
  use "$s"
  tmux_keys F10
  [ "$(tmux_exit_status)" = 0 ] || fail "F10 after printing to the raw port"
  tmux_stop
done

kill -TERM "$LISTENER"
status=0
wait "$LISTENER" || status=$?
LISTENER=""
[ "$status" = 0 ] || fail "the listener ended with $status after SIGTERM"
grep -q "stopped listening" "$WORK/listener.err" || fail "$(cat "$WORK/listener.err")"
echo "editors on printview's raw port: ok"
