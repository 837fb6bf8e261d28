#!/bin/bash
# The printed look in a real 80x25 terminal, in each of the four editors: Ctrl-L (or Esc l)
# shows the matrix as the printer prints it, with the dots the head leaves out marked and
# counted. The normal editor keeps it below its matrix, following the edits; in the others
# any key brings back the editor's screen exactly as it was.
set -euo pipefail
PINFONT=$(realpath "$1")
LQFONT=$(realpath "$2")
source "$(dirname "$0")/tmux_lib.sh"
trap tmux_stop EXIT

# Draws a run of `count` dots from the cursor to the right.
draw_run() {
  for _ in $(seq 1 "$1"); do tmux_keys Insert Right; done
}

# Shows the look with the keys given, checks its picture line and count, leaves it with a
# key and checks the editor's screen came back whole.
check_look() {
  local picture=$1 count=$2
  shift 2
  sleep 0.3
  local before
  before=$(tmux_screen)
  tmux_keys "$@"
  tmux_wait_for "HIT ANY KEY TO RETURN" || fail "no look after $*"
  tmux_screen | grep -qF -- "$picture" || fail "no picture line [$picture]"
  tmux_screen | grep -qF -- "$count" || fail "no count [$count]"
  tmux_keys Enter
  for _ in $(seq 1 50); do
    [ "$(tmux_screen)" = "$before" ] && return 0
    sleep 0.1
  done
  diff <(echo "$before") <(tmux_screen) >&2 || true
  fail "the editor's screen did not come back after the look"
}

tmux_start look-normal "$PINFONT" --editor normal
reply "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" N
reply "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?" N
tmux_wait_for "HIT \\ (RET) To Cancel Command"
draw_run 5
# The normal editor keeps the look below its matrix while the user edits, until the key again.
sleep 0.3
before=$(tmux_screen)
tmux_keys C-l
tmux_wait_for "2 DOTS WILL NOT PRINT" || fail "no look below the matrix"
tmux_screen | sed -n 15p | grep -qF -- " █○ █○ █" || fail "no picture below the matrix"
tmux_screen | sed -n 5p | grep -qF -- "*****" || fail "the matrix is gone"
# Without the second dot the third prints, and the fourth does not.
tmux_keys Left Left Left Left Delete
tmux_wait_for "1 DOT WILL NOT PRINT" || fail "the look did not follow Delete"
tmux_screen | sed -n 15p | grep -qF -- " █  █○ █" || fail "the picture did not follow Delete"
tmux_keys Insert Escape l
for _ in $(seq 1 50); do
  [ "$(tmux_screen)" = "$before" ] && break
  sleep 0.1
done
[ "$(tmux_screen)" = "$before" ] || fail "Esc l did not take the look away"
tmux_stop

tmux_start look-twopass "$PINFONT" --editor two-pass
tmux_wait_for "HIT \\ (RET) To Cancel Command"
draw_run 3
check_look "█ ○ █" "1 DOT WILL NOT PRINT" C-l
tmux_stop

tmux_start look-sideways "$PINFONT" --editor sideways
reply "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" N
reply "ENTER NUMBER OF TYPE OF FONT [1-7]?" 1
tmux_wait_for "CTL F2= Turn Col On"
draw_run 3
check_look "██ █" "EVERY DOT WILL PRINT" C-l
tmux_stop

tmux_start look-lq "$LQFONT"
reply "FONT TYPE [1=DRAFT, 2=LETTER QUALITY, 3=PROPORTIONAL]?" 2
tmux_wait_for "HIT \\ (RET) To Cancel Command"
draw_run 4
check_look "█○█ ○" "2 DOTS WILL NOT PRINT" C-l
echo "printed look: all four editors"
