#!/bin/bash
# Saving and ending from outside in a real terminal: SIGTERM or SIGHUP at one of the save's
# questions leaves neither a temporary file nor a half-made target; a font that was never
# saved survives a closed terminal in a rescue file, which the next start names and F3 loads.
set -euo pipefail
PINFONT=$(realpath "$1")
source "$(dirname "$0")/tmux_lib.sh"
trap tmux_stop EXIT

start_normal() {
  tmux_start "$1" "$PINFONT" --editor normal "2>err.txt"
  reply "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" N
  reply "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?" N
  tmux_wait_for "HIT \\ (RET) To Cancel Command"
}

store_a() {
  tmux_keys Insert Down Insert F6
  reply "CHARACTER VALUE IN DECIMAL?" 65
  reply "WIDTH IN DOTS (5-11) IN DECIMAL?" ""
  reply "SHIFT CHAR DOWN 1 BIT (Y OR N)?" N
  for _ in $(seq 50); do tmux_screen | grep -qF "SHIFT CHAR DOWN" || return 0; sleep 0.1; done
  fail "the character was not stored"
}

end_by() {
  local pane pid
  pane=$(tmux -S "$TMUX_SOCKET" list-panes -t main -F '#{pane_pid}')
  pid=$(pgrep -P "$pane" -f "$PINFONT") || fail "pinfont is not running"
  kill "-$1" "$pid"
}

# 0. Loading a pipe or an endless device: error 64 at once, and the editor goes on.
start_normal special
mkfifo "$TMUX_WORK/pipe"
for name in pipe /dev/zero; do
  tmux_keys F3
  reply "PRINTER FORMAT.....FILE NAME FOR LOAD?" "$name"
  tmux_wait_for "$name   ERROR  64" || fail "F3 $name"
done
tmux_keys F10
[ "$(tmux_exit_status)" = 0 ] || fail "F10 after the special files"
tmux_stop

# 1. Ended at a question of F5: the earlier file is whole and nothing else is in the folder
#    but the rescue file.
for sig in TERM HUP; do
  start_normal "save-$sig"
  printf 'earlier' > "$TMUX_WORK/FONT.PRN"
  store_a
  tmux_keys F5
  reply "FILE NAME FOR SAVE?" FONT.PRN
  tmux_wait_for "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?"
  end_by "$sig"
  status=$(tmux_exit_status)
  expected=$((128 + $(kill -l "$sig")))
  [ "$status" = "$expected" ] || fail "SIG$sig at a save question: status $status"
  [ "$(cat "$TMUX_WORK/FONT.PRN")" = earlier ] || fail "SIG$sig: the earlier file changed"
  left=$(cd "$TMUX_WORK" && ls -A | grep -v -e '^FONT.PRN$' -e '^err.txt$' -e '^exit-status$' \
    -e '^glyphcraft-rescue-' -e '^tmux-' || true)
  [ -z "$left" ] || fail "SIG$sig left: $left"
  tmux_stop
done

# 1b. Saving over files of another user (as root the editor runs as nobody; otherwise the
#     user's own files are made read-only): a read-only file is error 70 and untouched, a
#     writable file in a folder that may not be written is saved in place.
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
tmux_start perms "${as_user[@]}" "$PINFONT" --editor normal "2>err.txt"
chmod 0777 "$TMUX_WORK"
printf 'keep me' > "$TMUX_WORK/locked.fnt"
chmod 0444 "$TMUX_WORK/locked.fnt"
mkdir "$TMUX_WORK/shut"
printf 'old contents' > "$TMUX_WORK/shut/shared.fnt"
chmod 0666 "$TMUX_WORK/shut/shared.fnt"
chmod 0555 "$TMUX_WORK/shut"
reply "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" N
reply "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?" N
tmux_wait_for "HIT \\ (RET) To Cancel Command"
store_a
save_as() {
  tmux_keys F5
  reply "FILE NAME FOR SAVE?" "$1"
  reply "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?" ""
  reply "ENABLE CODES 128 TO 159 (Y OR N)[DEFAULT=Y]?" ""
  reply "COPY ROM CHARACTERS TO RAM (Y OR N)[DEFAULT=Y]?" ""
  reply "ENABLE PRINTING OF CODES 0 TO 31 (Y OR N)[DEFAULT=Y]?" ""
}
save_as locked.fnt
tmux_wait_for "ERROR  70" || fail "a read-only file was not refused"
[ "$(cat "$TMUX_WORK/locked.fnt")" = "keep me" ] || fail "the read-only file changed"
save_as shut/shared.fnt
wait_for_size "$TMUX_WORK/shut/shared.fnt" 30
[ "$(ls -A "$TMUX_WORK/shut")" = shared.fnt ] || fail "the shut folder holds more"
[ "$(stat -c %u "$TMUX_WORK/shut/shared.fnt")" = "$(id -u)" ] || fail "the owner changed"
tmux_keys F10
[ "$(tmux_exit_status)" = 0 ] || fail "F10 after saving"
chmod 0755 "$TMUX_WORK/shut"
tmux_stop

# 1c. Saves that meet a file-size limit (SIGXFSZ left to its default: it must not end the
#     editor): ERROR 72, and the file it was to replace is as it was and alone, both when it is
#     replaced by rename and when it is hard-linked and written in place.
tmux_start fsize prlimit --fsize=16 "$PINFONT" --editor normal "2>err.txt"
printf 'earlier' > "$TMUX_WORK/OWN.PRN"
printf 'shared' > "$TMUX_WORK/HARD.PRN"
ln "$TMUX_WORK/HARD.PRN" "$TMUX_WORK/LINK.PRN"
reply "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" N
reply "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?" N
tmux_wait_for "HIT \\ (RET) To Cancel Command"
store_a
for name in OWN.PRN HARD.PRN; do
  save_as "$name"
  tmux_wait_for "ERROR  72" || fail "a save over the limit into $name is not error 72"
done
[ "$(cat "$TMUX_WORK/OWN.PRN")" = earlier ] || fail "the renamed-over file changed"
[ "$(cat "$TMUX_WORK/LINK.PRN")" = shared ] || fail "the hard-linked file changed"
[ "$(stat -c %h "$TMUX_WORK/HARD.PRN")" = 2 ] || fail "the hard link was broken"
left=$(cd "$TMUX_WORK" && ls -A | grep -v -e '^OWN.PRN$' -e '^HARD.PRN$' -e '^LINK.PRN$' \
  -e '^err.txt$' -e '^tmux-' || true)
[ -z "$left" ] || fail "the failed saves left: $left"
tmux_keys F10
[ "$(tmux_exit_status)" = 0 ] || fail "F10 after the failed saves"
tmux_stop

# 2. A closed terminal with an unsaved font: the rescue file is named on standard error, the
#    next start says it is there, and F3 loads the character back.
start_normal rescue
store_a
end_by HUP
[ "$(tmux_exit_status)" = 129 ] || fail "SIGHUP: status"
saved=$(sed -n 's/^pinfont: font saved in //p' "$TMUX_WORK/err.txt")
[ -n "$saved" ] || fail "no rescue message: $(cat "$TMUX_WORK/err.txt")"
[ -s "$TMUX_WORK/$saved" ] || fail "no rescue file $saved"
work=$TMUX_WORK
TMUX_WORK=""  # the next session starts in the same folder
tmux -S "$TMUX_SOCKET" kill-server 2>/dev/null || true
TMUX_SOCKET="$work/tmux-again"
tmux -S "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s main \
  "cd '$work' && HOME='$work' LANG=C.UTF-8 TERM=xterm-256color '$PINFONT' --editor normal; echo \$? > exit-status2; sleep 30"
TMUX_WORK=$work
reply "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" N
reply "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?" N
tmux_wait_for "RESCUED FONT: $saved" || fail "the start does not name the rescue file"
tmux_keys F3
reply "PRINTER FORMAT.....FILE NAME FOR LOAD?" "$saved"
tmux_keys F4
reply "CHARACTER VALUE IN DECIMAL?" 65
tmux_wait_for "CHARACTER VALUE IN DECIMAL IS  65" || fail "the rescued character is not there"
tmux_wait_for "*··········" || fail "the rescued dots are not there"
tmux_keys F10
for _ in $(seq 50); do [ -s "$work/exit-status2" ] && break; sleep 0.1; done
[ "$(cat "$work/exit-status2")" = 0 ] || fail "F10 after loading the rescue file"
echo "e2e save and rescue: ok"
