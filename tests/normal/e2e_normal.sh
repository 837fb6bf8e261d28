#!/bin/bash
# The normal editor in a real 80x25 terminal: a character designed with the keys, stored,
# saved as a font file, loaded back, downloaded; the file and the printer bytes compared.
set -euo pipefail
PINFONT=$(realpath "$1")
source "$(dirname "$0")/../e2e/tmux_lib.sh"
trap tmux_stop EXIT


tmux_start normal "$PINFONT" --editor normal --printer out.prn
reply "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" N
reply "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?" N
tmux_wait_for "HIT \\ (RET) To Cancel Command"

# Column 0: every dot (255). Column 1: rows 4, 5 and 7 (13). Column 2: rows 3, 4 and 6 (26).
tmux_keys Insert
for _ in 1 2 3 4 5 6 7; do tmux_keys Down Insert; done
tmux_keys Right Insert Up Up Insert Up Insert
tmux_keys Right Insert Up Insert Down Down Down Insert
tmux_wait_for "*·*········"
screen=$(tmux_screen)
[[ $(sed -n 9p <<<"$screen") == *"***········" ]] || fail "matrix row 4"
[[ $(sed -n 12p <<<"$screen") == *"**·········" ]] || fail "matrix row 7"

tmux_keys F6
reply "CHARACTER VALUE IN DECIMAL?" 65
reply "WIDTH IN DOTS (5-11) IN DECIMAL?" ""
reply "SHIFT CHAR DOWN 1 BIT (Y OR N)?" N

tmux_keys F5
reply "FILE NAME FOR SAVE?" FONT.PRN
reply "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?" ""
reply "ENABLE CODES 128 TO 159 (Y OR N)[DEFAULT=Y]?" ""
reply "COPY ROM CHARACTERS TO RAM (Y OR N)[DEFAULT=Y]?" ""
reply "ENABLE PRINTING OF CODES 0 TO 31 (Y OR N)[DEFAULT=Y]?" ""
wait_for_size "$TMUX_WORK/FONT.PRN" 32

stream="27 37 1 0 27 54 27 58 0 0 0 27 73 49 27 38 0 65 65 139 255 13 26 0 0 0 0 0 0 0 0"
[ "$(bytes "$TMUX_WORK/FONT.PRN")" = "$stream 26" ] || fail "font file: $(bytes "$TMUX_WORK/FONT.PRN")"

# A second character, which the load must drop, and an erased matrix.
tmux_keys F6
reply "CHARACTER VALUE IN DECIMAL?" 66
reply "WIDTH IN DOTS (5-11) IN DECIMAL?" 5
reply "SHIFT CHAR DOWN 1 BIT (Y OR N)?" Y
tmux_keys F8
tmux_wait_for "···········"

tmux_keys F3
reply "PRINTER FORMAT.....FILE NAME FOR LOAD?" FONT.PRN
tmux_keys F4
reply "CHARACTER VALUE IN DECIMAL?" 66
tmux_wait_for "CHARACTER VALUE IN DECIMAL?66   CHARACTER NOT FOUND"
tmux_keys F4
reply "CHARACTER VALUE IN DECIMAL?" 65
tmux_wait_for "CHARACTER VALUE IN DECIMAL IS  65       WIDTH IS  11  DOTS"
tmux_wait_for "*·*········"

tmux_keys F1
reply "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?" ""
reply "ENABLE CODES 128 TO 159 (Y OR N)[DEFAULT=Y]?" ""
reply "COPY ROM CHARACTERS TO RAM (Y OR N)[DEFAULT=Y]?" ""
reply "ENABLE PRINTING OF CODES 0 TO 31 (Y OR N)[DEFAULT=Y]?" ""
wait_for_size "$TMUX_WORK/out.prn" 33
# The printer gets the file's stream, with its column 13 alone, and a line end for the 26.
[ "$(bytes "$TMUX_WORK/out.prn")" = "$stream 13 10" ] || fail "printer: $(bytes "$TMUX_WORK/out.prn")"

# A narrow character beside the other: the printer reads 11 column bytes whatever the width,
# so the dot in column 8 of a width-5 character goes out as 0.
tmux_keys Right Right Right Right Right Right Right Right Insert
tmux_keys F6
reply "CHARACTER VALUE IN DECIMAL?" 66
reply "WIDTH IN DOTS (5-11) IN DECIMAL?" 5
reply "SHIFT CHAR DOWN 1 BIT (Y OR N)?" N
tmux_keys F5
reply "FILE NAME FOR SAVE?" NARROW.PRN
reply "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?" N
reply "ENABLE CODES 128 TO 159 (Y OR N)[DEFAULT=Y]?" N
reply "COPY ROM CHARACTERS TO RAM (Y OR N)[DEFAULT=Y]?" N
reply "ENABLE PRINTING OF CODES 0 TO 31 (Y OR N)[DEFAULT=Y]?" N
wait_for_size "$TMUX_WORK/NARROW.PRN" 35
narrow="27 38 0 65 65 139 255 13 26 0 0 0 0 0 0 0 0 27 38 0 66 66 133 255 13 26 0 0 0 0 0 0 0 0 26"
[ "$(bytes "$TMUX_WORK/NARROW.PRN")" = "$narrow" ] || fail "narrow: $(bytes "$TMUX_WORK/NARROW.PRN")"

tmux_keys F10
status=$(tmux_exit_status)
[ "$status" = 0 ] || fail "exit status $status"
echo "e2e normal editor: ok"
