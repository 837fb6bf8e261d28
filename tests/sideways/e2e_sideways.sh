#!/usr/bin/env bash
# One session of the sideways editor in a detached tmux terminal: start-up questions, an
# edited TINY character, Save Character, Test Char On Printer, Save Font, Print Font, F10.
# The printer stream and the font file are compared byte for byte.
set -euo pipefail

pinfont=$(realpath "$1")
work=$(mktemp -d)
socket="$work/tmux"
tmux_() { tmux -S "$socket" "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  screen >&2 || true
  exit 1
}

# The screen as text, the empty-cell mark (a middle dot) shown as ".".
screen() { tmux_ capture-pane -p -t e2e 2>/dev/null | sed 's/\xc2\xb7/./g'; }

# Waits up to 10 s for a text to show on the screen.
wait_for() {
  for _ in $(seq 100); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "screen never showed: $1"
}

# Waits up to 10 s for a file to reach a size.
wait_for_size() {
  for _ in $(seq 100); do
    if [[ -f "$1" && $(stat -c %s "$1") -ge $2 ]]; then return 0; fi
    sleep 0.1
  done
  fail "$1 never reached $2 bytes"
}

keys() { tmux_ send-keys -t e2e "$@"; }
# Esc, then a second key: the terminal-independent way to reach Ctrl+F1..F4 (q, w, e, r).
esc() {
  keys Escape
  sleep 0.2
  keys "$1"
}

cd "$work"
tmux_ new-session -d -s e2e -x 80 -y 25 \
  "cd '$work' && HOME='$work' TERM=xterm-256color '$pinfont' --editor sideways --printer '$work/out.prn'"

wait_for "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?"
keys N Enter
wait_for "ENTER NUMBER OF TYPE OF FONT [1-7]?"
keys 1 Enter
wait_for "TINY   11  BY  4"
wait_for "CTL F2= Turn Col On"

# Column 0: the top dot; column 2: all four rows; the bottom-right dot.
keys IC Right Right
esc w
keys End IC
wait_for "*.*........"

keys F6
wait_for "CHARACTER VALUE IN DECIMAL?"
keys 65 Enter
sleep 0.3

keys F2
wait_for_size out.prn 17

keys F5
wait_for "FILE NAME FOR SAVE?"
keys FONT.FNT Enter
wait_for_size FONT.FNT 2817

# Load it back as another code's view: Load Character 65 shows the same dots.
keys F8
wait_for "..........."
keys F4
wait_for "CHARACTER VALUE IN DECIMAL?"
keys 65 Enter
wait_for "CURRENT CHARACTER VALUE IS  65"

keys F1
band=$((4 + 352 + 2))
wait_for_size out.prn $((17 + 8 * band + 4))

keys F10
for _ in $(seq 50); do
  tmux_ has-session -t e2e 2>/dev/null || break
  sleep 0.1
done
tmux_ has-session -t e2e 2>/dev/null && fail "F10 did not end the program"

# The character's 11 column bytes.
glyph='\x80\x00\xf0\x00\x00\x00\x00\x00\x00\x00\x10'

{
  printf '\x1bL\x0b\x00'"$glyph"'\r\n'
  for band_no in 0 1 2 3 4 5 6 7; do
    printf '\x1bL\x60\x01'
    if [[ $band_no == 2 ]]; then
      head -c 11 /dev/zero       # code 64
      printf "$glyph"            # code 65
      head -c $((30 * 11)) /dev/zero
    else
      head -c 352 /dev/zero
    fi
    printf '\r\n'
  done
  printf '\r\n\r\n'
} >expected.prn

{
  head -c $((65 * 11)) /dev/zero
  printf "$glyph"
  head -c $((2816 - 66 * 11)) /dev/zero
  printf '\x1a'
} >expected.fnt

cmp out.prn expected.prn || fail "printer bytes differ"
cmp FONT.FNT expected.fnt || fail "font file differs"
echo "sideways end-to-end: ok"
