# Helpers for driving a program in a private tmux server at 80x25.
# Usage: source this file; tmux_start NAME COMMAND...; tmux_keys ...; tmux_screen; tmux_stop.
# Also fail, reply, wait_for_size and bytes, which the end-to-end scripts share.

TMUX_SOCKET=""
TMUX_WORK=""

tmux_start() {
  local name=$1
  shift
  TMUX_WORK=$(mktemp -d)
  # The server's socket and the program's home stay in the test's own folder.
  TMUX_SOCKET="$TMUX_WORK/tmux-$name"
  # The exit status lands in a file, so a test can check how the program ended.
  tmux -S "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s main \
    "cd '$TMUX_WORK' && HOME='$TMUX_WORK' LANG=C.UTF-8 TERM=xterm-256color $*; echo \$? > '$TMUX_WORK/exit-status'; sleep 30"
  tmux -S "$TMUX_SOCKET" set-option -g status off >/dev/null
}

tmux_keys() { tmux -S "$TMUX_SOCKET" send-keys -t main "$@"; }

tmux_screen() { tmux -S "$TMUX_SOCKET" capture-pane -p -t main; }

# Waits until the screen holds the text (a fixed string), up to 10 seconds.
tmux_wait_for() {
  local text=$1
  for _ in $(seq 1 100); do
    if tmux_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $text" >&2
  tmux_screen >&2
  return 1
}

# Waits for the program to end and prints its exit status.
tmux_exit_status() {
  for _ in $(seq 1 100); do
    if [ -s "$TMUX_WORK/exit-status" ]; then
      cat "$TMUX_WORK/exit-status"
      return 0
    fi
    sleep 0.1
  done
  echo "timeout"
}

tmux_stop() {
  tmux -S "$TMUX_SOCKET" kill-server 2>/dev/null || true
  [ -n "$TMUX_WORK" ] && rm -rf "$TMUX_WORK"
}

# Ends the test with a message and the screen as it is.
fail() {
  echo "FAIL: $*" >&2
  tmux_screen >&2 || true
  exit 1
}

# Types a reply at the prompt that shows the text; an empty reply is Enter alone.
reply() {
  tmux_wait_for "$1" || fail "no prompt: $1"
  if [ -n "$2" ]; then tmux_keys -l "$2"; fi
  tmux_keys Enter
}

# Waits up to 10 s for a file to reach a size.
wait_for_size() {
  for _ in $(seq 100); do
    if [[ -f "$1" && $(stat -c %s "$1") -ge $2 ]]; then return 0; fi
    sleep 0.1
  done
  fail "$1 never reached $2 bytes"
}

# A file's bytes as decimal numbers, one blank apart.
bytes() { od -An -tu1 -v "$1" | tr -s ' \n' ' ' | sed 's/^ //;s/ $//'; }

# The normal editor started by the command, for the FX, with character 65 (one dot) stored:
# ready for a printing command.
normal_with_a_character() {
  tmux_start "$@"
  reply "DO YOU HAVE A GRAPHICS DISPLAY (Y OR N)?" N
  reply "IS FONT TO BE DOWNLOADED TO AN IBM PROPRINTER (Y OR N)?" N
  tmux_wait_for "HIT \\ (RET) To Cancel Command"
  tmux_keys Insert F6
  reply "CHARACTER VALUE IN DECIMAL?" 65
  reply "WIDTH IN DOTS (5-11) IN DECIMAL?" ""
  reply "SHIFT CHAR DOWN 1 BIT (Y OR N)?" N
}
