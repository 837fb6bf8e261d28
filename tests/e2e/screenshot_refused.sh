#!/bin/bash
# GLYPHCRAFT_SCREENSHOT naming a pipe or a path that cannot be written: the pipe is left as it
# is, the editor works on, and the reason is said once on standard error after the terminal
# is given back.
set -euo pipefail
PINFONT=$(realpath "$1")
source "$(dirname "$0")/tmux_lib.sh"
trap tmux_stop EXIT

# $3: a command run first in the program's folder.
run_with_shot() {
  tmux_start "shot-$1" "${3:-true};" LANG=C.UTF-8 TERM=xterm-256color \
    "GLYPHCRAFT_SCREENSHOT='$2'" "$PINFONT" --editor normal "2>err.txt"
  reply "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" N
  reply "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?" N
  tmux_wait_for "HIT \\ (RET) To Cancel Command"
  tmux_keys Insert Right Insert
  tmux_wait_for "**·········"
  tmux_keys F10
  [ "$(tmux_exit_status)" = 0 ] || fail "$1: exit status"
}

run_with_shot fifo shot.png "mkfifo shot.png"
[ -p "$TMUX_WORK/shot.png" ] || fail "the pipe was replaced"
[ "$(grep -c 'shot.png is not a regular file' "$TMUX_WORK/err.txt")" = 1 ] ||
  fail "pipe: $(cat "$TMUX_WORK/err.txt")"
tmux_stop

run_with_shot missing no/such/shot.png
[ "$(cat "$TMUX_WORK/err.txt")" = \
  "pinfont: cannot write no/such/shot.png: No such file or directory" ] ||
  fail "missing folder: $(cat "$TMUX_WORK/err.txt")"
echo "e2e refused screenshots: ok"
