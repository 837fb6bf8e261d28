#!/bin/bash
# The main menu in a real 80x25 terminal: it starts each editor, comes back after F10, passes
# the printer destination on, says so when an editor is missing, and Q ends it with status 0.
set -euo pipefail
GLYPHCRAFT=$(realpath "$1")
source "$(dirname "$0")/../e2e/tmux_lib.sh"
trap tmux_stop EXIT

back_in_menu() {
  tmux_wait_for "Press 1, 2, 3, 4 or Q:" || fail "no menu after $1"
  tmux_screen | grep -qF "2  Two-pass letter-quality editor" || fail "menu incomplete after $1"
}

tmux_start menu "$GLYPHCRAFT" --printer out.prn
back_in_menu "start"
screen=$(tmux_screen)
for line in "GLYPHCRAFT" "1  Normal editor (Epson FX, IBM Proprinter)" \
  "2  Two-pass letter-quality editor" "3  LQ-1500 editor" "4  Sideways editor" "Q  Quit"; do
  grep -qF -- "$line" <<<"$screen" || fail "menu line: $line"
done

# 1: the normal editor. Esc @ is Shift+F2, which prints the matrix as a bit image.
tmux_keys 1
tmux_wait_for "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" || fail "normal editor start"
tmux_keys N Enter
tmux_wait_for "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?" || fail "printer question"
tmux_keys N Enter
tmux_wait_for "HIT \\ (RET) To Cancel Command" || fail "normal editor screen"
[[ $(tmux_screen | head -1) == "NORMAL GLYPHCRAFT"* ]] || fail "selector 1 did not start the normal editor"
tmux_keys Escape @
tmux_keys F10
back_in_menu "the normal editor"
printed=$(bytes "$TMUX_WORK/out.prn")
[ "$printed" = "27 76 11 0 0 0 0 0 0 0 0 0 0 0 0 13 10" ] ||
  fail "--printer was not passed on: out.prn holds [$printed]"

# 2: the two-pass editor asks nothing before its screen.
tmux_keys 2
tmux_wait_for "TWO PASS QUALITY GLYPHCRAFT" || fail "selector 2 did not start the two-pass editor"
tmux_wait_for "F10= Return To Main Menu" || fail "two-pass panel"
tmux_keys F10
back_in_menu "the two-pass editor"

# 3: lqfont, with its font-type question.
tmux_keys 3
tmux_wait_for "FONT TYPE [1=DRAFT, 2=LETTER QUALITY, 3=PROPORTIONAL]?" || fail "lqfont start"
tmux_keys 2 Enter
tmux_wait_for "LQ1500 GLYPHCRAFT" || fail "LQ editor screen"
tmux_keys F10
back_in_menu "the LQ editor"

# 4: the sideways editor, Esc 0 standing for F10 this time.
tmux_keys 4
tmux_wait_for "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" || fail "sideways editor start"
tmux_keys N Enter
tmux_wait_for "ENTER NUMBER OF TYPE OF FONT [1-7]?" || fail "font type menu"
tmux_keys 4 Enter
tmux_wait_for "PIVOTYPE GLYPHCRAFT" || fail "selector 4 did not start the sideways editor"
tmux_keys Escape 0
back_in_menu "the sideways editor"

tmux_keys Q
status=$(tmux_exit_status)
[ "$status" = 0 ] || fail "Q: exit status $status"
tmux_stop

# An ending signal to the menu while an editor runs: passed on, so the editor gives the
# terminal back and rescues its font; then the menu ends by the same signal and says where
# the font went. Nothing of either is left running.
for sig in TERM HUP; do
  tmux_start "menu-$sig" "stty -g > before;" "$GLYPHCRAFT" "2>err.txt;" \
    "s=\$?; stty -g > after; (exit \$s)"
  back_in_menu "start"
  tmux_keys 1
  tmux_wait_for "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" || fail "normal editor start"
  tmux_keys N Enter
  tmux_wait_for "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?" || fail "printer question"
  tmux_keys N Enter
  tmux_wait_for "HIT \\ (RET) To Cancel Command" || fail "normal editor screen"
  tmux_keys Insert F6
  reply "CHARACTER VALUE IN DECIMAL?" 65
  reply "WIDTH IN DOTS (5-11) IN DECIMAL?" ""
  reply "SHIFT CHAR DOWN 1 BIT (Y OR N)?" N
  for _ in $(seq 50); do tmux_screen | grep -qF "SHIFT CHAR DOWN" || break; sleep 0.1; done
  pane=$(tmux -S "$TMUX_SOCKET" list-panes -t main -F '#{pane_pid}')
  menu=$(pgrep -P "$pane" -f "$GLYPHCRAFT") || fail "the menu is not running"
  editor=$(pgrep -P "$menu") || fail "the editor is not running"
  kill "-$sig" "$menu"
  status=$(tmux_exit_status)
  [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig: menu exit status $status"
  for _ in $(seq 50); do [ -s "$TMUX_WORK/after" ] && break; sleep 0.1; done
  cmp -s "$TMUX_WORK/before" "$TMUX_WORK/after" || fail "SIG$sig: terminal settings not restored"
  ! kill -0 "$editor" 2>/dev/null || fail "SIG$sig: the editor is still running"
  grep -qF "pinfont: font saved in glyphcraft-rescue-normal.fnt" "$TMUX_WORK/err.txt" ||
    fail "SIG$sig: $(cat "$TMUX_WORK/err.txt")"
  [ -s "$TMUX_WORK/glyphcraft-rescue-normal.fnt" ] || fail "SIG$sig: no rescue file"
  tmux_stop
done

# Alone in a folder, with nothing on the PATH: the menu says what is missing and stays.
alone=$(mktemp -d)
trap 'tmux_stop; rm -rf "$alone"' EXIT
cp "$GLYPHCRAFT" "$alone/glyphcraft"
tmux_start alone PATH=/nonexistent "$alone/glyphcraft"
back_in_menu "start"
tmux_keys 3
tmux_wait_for "lqfont is not installed beside glyphcraft or on the PATH." || fail "missing lqfont"
tmux_keys 1
tmux_wait_for "pinfont is not installed beside glyphcraft or on the PATH." || fail "missing pinfont"
tmux_keys C-c
status=$(tmux_exit_status)
[ "$status" = 130 ] || fail "Ctrl-C: exit status $status"
echo "e2e main menu: ok"
