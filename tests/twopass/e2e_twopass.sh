#!/bin/bash
# The two-pass editor in a real 80x25 terminal: a character designed with the keys, stored,
# printed, saved, loaded back and exported; the printer bytes and the files compared.
set -euo pipefail
PINFONT=$(realpath "$1")
source "$(dirname "$0")/../e2e/tmux_lib.sh"
trap tmux_stop EXIT

zeros() { printf '0%.0s ' $(seq "$1") | sed 's/ $//'; }

tmux_start twopass "$PINFONT" --editor two-pass --printer out.prn
tmux_wait_for "HIT \\ (RET) To Cancel Command" || fail "no panel"
screen=$(tmux_screen)
[[ $(sed -n 1p <<<"$screen") == "TWO PASS QUALITY GLYPHCRAFT  2.1    "* ]] || fail "title"
[[ $(sed -n 3p <<<"$screen") == "F1=  Print Font" ]] || fail "F1 line"
empty_row=$(printf '·%.0s' $(seq 24))
for r in 5 12 20; do
  [[ $(sed -n ${r}p <<<"$screen") == *"$empty_row" ]] || fail "matrix row $r"
done
[[ $(sed -n 21p <<<"$screen") == "" ]] || fail "row 21 not empty"

# Row 0 and row 1 of column 0; rows 8, 10 and 14 of column 2 (first-pass byte 13); row 15 of
# column 23 (second-pass byte 1).
tmux_keys Insert Down Insert Right Right
for _ in 1 2 3 4 5 6 7; do tmux_keys Down; done
tmux_keys Insert Down Down Insert Down Down Down Down Insert End Insert
tmux_wait_for "$(printf '·%.0s' $(seq 23))*" || fail "dot at row 15, column 23"
screen=$(tmux_screen)
[[ $(sed -n 5p <<<"$screen") == *"*$(printf '·%.0s' $(seq 23))" ]] || fail "row 0"
[[ $(sed -n 13p <<<"$screen") == *"··*$(printf '·%.0s' $(seq 21))" ]] || fail "row 8"

tmux_keys F6
reply "CHARACTER VALUE IN DECIMAL?" 65

# The current character: 87 bytes, the column byte 13 alone.
tmux_keys F2
wait_for_size "$TMUX_WORK/out.prn" 87
sep="27 51 0 13 27 51 1 10 0 0 0"
first="128 0 13 $(zeros 21)"
second="128 $(zeros 22) 1"
expected="27 51 8 10 27 3 0 27 90 24 0 $first $sep 27 90 24 0 $second $sep 13 10"
[ "$(bytes "$TMUX_WORK/out.prn")" = "$expected" ] || fail "F2: $(bytes "$TMUX_WORK/out.prn")"

# The font file: code 65 at offsets 3120 to 3167, zeros elsewhere, then the byte 26.
tmux_keys F5
reply "TWO PASS FORMAT.....FILE NAME FOR SAVE?" FONT.TPF
wait_for_size "$TMUX_WORK/FONT.TPF" 12289
expected_file="$(zeros 3120) $first $second $(zeros $((12288 - 3168))) 26"
[ "$(bytes "$TMUX_WORK/FONT.TPF")" = "$expected_file" ] || fail "font file"

# Stored under 66 as well and erased; the load gives 66 back its blank columns from the file.
tmux_keys F6
reply "CHARACTER VALUE IN DECIMAL?" 66
tmux_keys F8
tmux_wait_for "$empty_row" || fail "erase"
tmux_keys F3
reply "TWO PASS FORMAT.....FILE NAME TO LOAD?" FONT.TPF
tmux_keys F4
reply "CHARACTER VALUE IN DECIMAL?" 66
tmux_wait_for "CHARACTER VALUE IN DECIMAL IS  66" || fail "display 66"
[[ $(tmux_screen | sed -n 5p) == *"$empty_row" ]] || fail "66 not blank after the load"
tmux_keys F4
reply "CHARACTER VALUE IN DECIMAL?" 65
tmux_wait_for "CHARACTER VALUE IN DECIMAL IS  65" || fail "display 65"
tmux_wait_for "*$(printf '·%.0s' $(seq 23))" || fail "65 not in the matrix"

# A missing file, twice: the handler's message each time, the loop goes on.
for _ in 1 2; do
  tmux_keys F3
  reply "TWO PASS FORMAT.....FILE NAME TO LOAD?" MISSING.TPF
  tmux_wait_for "MISSING.TPF   NO CHARACTERS IN FONT" || fail "missing file"
done

# Shift+F6 through its Esc alternative: code 65 is lines 261 to 264 of the export, 1024 lines
# of 34 bytes but for the five more digits of 128, 13 and 128.
tmux_keys Escape
tmux_keys -l '^'
reply "ASM FORMAT.....FILE NAME FOR SAVE?" FONT.ASM
wait_for_size "$TMUX_WORK/FONT.ASM" 34822
[ "$(stat -c %s "$TMUX_WORK/FONT.ASM")" = 34822 ] || fail "ASM size"
[ "$(sed -n 261p "$TMUX_WORK/FONT.ASM")" = $'     DB  128,0,13,0,0,0,0,0,0,0,0,0\r' ] ||
  fail "ASM line 261: $(sed -n 261p "$TMUX_WORK/FONT.ASM")"
[ "$(sed -n 263p "$TMUX_WORK/FONT.ASM")" = $'     DB  128,0,0,0,0,0,0,0,0,0,0,0\r' ] || fail "ASM line 263"
[ "$(sed -n 264p "$TMUX_WORK/FONT.ASM")" = $'     DB  0,0,0,0,0,0,0,0,0,0,0,1\r' ] || fail "ASM line 264"
[ "$(tail -c 1 "$TMUX_WORK/FONT.ASM" | od -An -tu1 | tr -d ' ')" = 26 ] || fail "ASM end byte"

# The whole font: four bands, 12,394 bytes after the 87 of F2.
tmux_keys F1
wait_for_size "$TMUX_WORK/out.prn" $((87 + 12394))
sleep 0.3
[ "$(stat -c %s "$TMUX_WORK/out.prn")" = $((87 + 12394)) ] || fail "F1 size"
# Code 65 is the second of band 1: its first-pass bytes 24 columns after the band's image.
band=$((4 + 1536 + 11 + 4 + 1536 + 7))
offset=$((87 + band + 4 + 24))
[ "$(od -An -tu1 -j $offset -N 3 "$TMUX_WORK/out.prn" | tr -s ' ' ' ' | sed 's/^ //')" = "128 0 13" ] ||
  fail "F1 code 65"

tmux_keys F10
status=$(tmux_exit_status)
[ "$status" = 0 ] || fail "exit status $status"
echo "e2e two-pass editor: ok"
