#!/usr/bin/env bash
# One session of lqfont in a detached tmux terminal: letter quality, two dots set, Save
# Character, Download Font And Print, Save Font, Load Font, Display Character, F10.
# The printer stream and the font file are compared byte for byte.
set -euo pipefail

lqfont=$(realpath "$1")
source "$(dirname "$0")/../e2e/tmux_lib.sh"
trap tmux_stop EXIT

wait_for() { tmux_wait_for "$1" || fail "screen never showed: $1"; }
# F1-F10 through Esc and a digit, which every terminal passes on.
fkey() {
  tmux_keys Escape
  sleep 0.2
  tmux_keys "$1"
}
type_line() { tmux_keys -l "$1"; tmux_keys Enter; }

tmux_start lq "'$lqfont' --printer out.prn"
wait_for "FONT TYPE [1=DRAFT, 2=LETTER QUALITY, 3=PROPORTIONAL]?"
wait_for "HIT \\ (RET) To Cancel Command"
type_line 2
sleep 0.3
# Row 0 of column 0 and row 9 of column 1.
tmux_keys IC Right
for _ in 1 2 3 4 5 6 7 8 9; do tmux_keys Down; done
tmux_keys IC
fkey 6
wait_for "CHARACTER VALUE IN DECIMAL?"
type_line 65
wait_for "WIDTH OF CHARACTER [MAX 29]?"
type_line 2
wait_for "VALUE OF LEFT SPACE?"
type_line 1
wait_for "VALUE OF RIGHT SPACE?"
type_line 1
sleep 0.3

fkey 1
wait_for "ACTIVATE DOWNLOAD SET (Y OR N)?"
type_line Y
wait_for "COPY ROM CHARACTERS TO RAM (Y OR N)?"
type_line N
sleep 0.3

fkey 5
wait_for "FILE NAME FOR SAVE?"
type_line A.LQF
wait_for "ACTIVATE DOWNLOAD SET (Y OR N)?"
type_line N
wait_for "COPY ROM CHARACTERS TO RAM (Y OR N)?"
type_line N
sleep 0.3

fkey 8
fkey 3
wait_for "FONT FILE NAME FOR LOAD?"
type_line A.LQF
fkey 4
wait_for "CHARACTER VALUE IN DECIMAL?"
type_line 65
wait_for "WIDTH OF CHARACTER = 2   VALUE OF LEFT SPACE= 1   VALUE OF RIGHT SPACE= 1"
tmux_screen | grep -q '^LQ1500 GLYPHCRAFT     2.3 *\*' || fail "row 0 of column 0 not shown"

fkey 0
status=$(tmux_exit_status)
[ "$status" = 0 ] || fail "lqfont ended with status $status"

define='\033&\000AA\001\002\001\200\000\000\000\100\000'
expected_printer=$(mktemp)
expected_file=$(mktemp)
printf "\033x\001\033%%\001\000$define"'A\r\n' >"$expected_printer"
printf "\033x\001$define\032" >"$expected_file"
cmp "$TMUX_WORK/out.prn" "$expected_printer" || fail "printer bytes differ"
cmp "$TMUX_WORK/A.LQF" "$expected_file" || fail "font file differs"
rm -f "$expected_printer" "$expected_file"
echo "lqfont e2e: ok"
