#!/bin/bash
# The normal editor in a real 80x25 terminal: mouse reports sent as raw input draw and clear
# dots, Ctrl-Z and Ctrl-Y take a whole stroke back and bring it again, Esc and an arrow shift
# the drawing, a message after a long reply is shown whole, and Ctrl-Z and Ctrl-Y take back
# and bring again a store and a load of the font.
set -euo pipefail
PINFONT=$(realpath "$1")
source "$(dirname "$0")/tmux_lib.sh"
trap tmux_stop EXIT

tmux_start mouse "$PINFONT" --editor normal
reply "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" N
reply "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?" N
tmux_wait_for "HIT \\ (RET) To Cancel Command"
row() { tmux_screen | sed -n "${1}p"; }
# The matrix row's eleven cells (text columns 49-59), the empty cell mark as ".".
cells() { row "$1" | sed "s/·/./g" | cut -c49-59; }
wait_cells() {
  for _ in $(seq 1 100); do
    [ "$(cells "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  fail "row $1 is [$(cells "$1")], not [$2]"
}

# SGR reports, 1-based: the left button pressed on cell (0,0) at text column 49, row 5, dragged
# to (2,4) and along to (2,10), released there; one right click on (2,6).
tmux_keys -l $'\e[<0;49;5M'
tmux_keys -l $'\e[<32;53;7M'
tmux_keys -l $'\e[<32;59;7M'
tmux_keys -l $'\e[<0;59;7m'
wait_cells 7 "...********"
wait_cells 5 "*.........."
wait_cells 6 ".**........"  # the cells between two reports are crossed too
tmux_keys -l $'\e[<2;55;7M\e[<2;55;7m'
wait_cells 7 "...***.****"
# A click off the matrix changes nothing.
tmux_keys -l $'\e[<0;10;10M\e[<0;10;10m'
# Undo the click, then the whole stroke; redo the stroke.
tmux_keys C-z
wait_cells 7 "...********"
tmux_keys C-z
wait_cells 7 "..........."
wait_cells 5 "..........."
tmux_keys C-y
wait_cells 7 "...********"
# Esc, then Down: the drawing one dot lower.
tmux_keys Escape
sleep 0.1
tmux_keys Down
wait_cells 8 "...********"
wait_cells 5 "..........."

# The shifted drawing stored as character 65.
tmux_keys F6
reply "CHARACTER VALUE IN DECIMAL?" 65
reply "WIDTH IN DOTS (5-11) IN DECIMAL?" ""
reply "SHIFT CHAR DOWN 1 BIT (Y OR N)?" N

# A long file name and the message after it fit on row 25 together.
tmux_keys F3
reply "PRINTER FORMAT.....FILE NAME FOR LOAD?" "fonts/my_gothic_italic_v3.fnt"
tmux_wait_for "PRINTER FORMAT.....FILE NAME FOR LOAD?«/my_gothic_italic_v3.fnt   FILE NOT FOUND" ||
  fail "the message after the reply"

wait_prompt() {
  for _ in $(seq 1 100); do
    [ "$(row 25 | sed 's/ *$//')" = "$1" ] && return 0
    sleep 0.1
  done
  fail "row 25 is [$(row 25)], not [$1]"
}
# The load that failed changed nothing and is no step: Ctrl-Z takes back the store.
tmux_keys C-z
wait_prompt "FONT CHANGE UNDONE"
tmux_keys F4
reply "CHARACTER VALUE IN DECIMAL?" 65
wait_prompt "CHARACTER VALUE IN DECIMAL?65   NO CHARACTERS IN FONT"
tmux_keys C-y
wait_prompt "FONT CHANGE REDONE"

# A font of one character 65, its first column full, loaded over the font; F4 shows it.
printf '\033&\000AA\213\377\000\000\000\000\000\000\000\000\000\000\032' >"$TMUX_WORK/other.fnt"
tmux_keys F3
reply "PRINTER FORMAT.....FILE NAME FOR LOAD?" other.fnt
tmux_keys F4
reply "CHARACTER VALUE IN DECIMAL?" 65
wait_cells 5 "*.........."
wait_cells 8 "*.........."
# Ctrl-Z takes back the drawing F4 showed, then the load: 65 is the stored drawing again.
tmux_keys C-z
wait_cells 8 "...********"
tmux_keys C-z
wait_prompt "FONT CHANGE UNDONE"
tmux_keys F4
reply "CHARACTER VALUE IN DECIMAL?" 65
wait_cells 5 "..........."
wait_cells 8 "...********"
# That F4 changed nothing, so Ctrl-Y can still bring the load back.
tmux_keys C-y
wait_prompt "FONT CHANGE REDONE"
tmux_keys F4
reply "CHARACTER VALUE IN DECIMAL?" 65
wait_cells 5 "*.........."

tmux_keys F10
status=$(tmux_exit_status)
[ "$status" = 0 ] || fail "exit status $status"
echo "e2e mouse and undo: ok"
