#!/bin/bash
# pinfont's normal editor in a real 80x25 terminal: start-up, the screen, a dot, F10.
set -euo pipefail
PINFONT=$(realpath "$1")
source "$(dirname "$0")/tmux_lib.sh"
trap tmux_stop EXIT

tmux_start startup "$PINFONT" --editor normal
tmux_wait_for "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?"
tmux_keys N Enter
tmux_wait_for "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?"
tmux_keys N Enter
tmux_wait_for "HIT \\ (RET) To Cancel Command"

screen=$(tmux_screen)
row() { sed -n "${1}p" <<<"$screen"; }
[[ $(row 1) == "NORMAL GLYPHCRAFT   2.3     (C) 2026 THE GLYPHCRAFT DEVELOPERS"* ]] || fail "title row"
[[ $(row 3) == "F1=  Download Font To Printer"* ]] || fail "panel row 3"
[[ $(row 12) == "F10= Return To Main Menu"* ]] || fail "panel row 12"
[[ $(row 14) == "↑F1= Print Font On Printer"* ]] || fail "shifted key row"
[[ $(row 19) == "↑↓→← HOME END To Move Matrix Cursor"* ]] || fail "arrow row"
[[ $(row 5) == *"···········" ]] || fail "matrix row 5"
[[ $(row 12) == *"···········" ]] || fail "matrix row 12"
[[ $(row 13) != *"·"* ]] || fail "matrix has only 8 rows"

# A dot at row 0, column 1, drawn where the cursor put it.
tmux_keys Right Insert
tmux_wait_for "·*·········"
# F10 ends the program with status 0 and gives the terminal back.
tmux_keys F10
status=$(tmux_exit_status)
[ "$status" = 0 ] || fail "exit status $status"
echo "e2e pinfont start-up: ok"
