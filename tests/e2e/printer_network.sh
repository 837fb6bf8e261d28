#!/bin/bash
# Printing to a CUPS queue and to a print server's raw port as a user does it: an FX download
# from the normal editor arrives byte for byte as it does in a file, and each failure shows its
# error number on the prompt line within the time-out, with the editor still running.
# The scheduler and the port are started here, on a private folder and on 127.0.0.1, and ended
# by their own ids. Exit status 77: skipped.
set -euo pipefail
PINFONT=$(realpath "$1")
HERE=$(dirname "$(realpath "$0")")
source "$HERE/tmux_lib.sh"

CUPSD=/usr/sbin/cupsd
[ -x "$CUPSD" ] || { echo "skipped: no CUPS scheduler (the cups-daemon package)"; exit 77; }
command -v python3 >/dev/null || { echo "skipped: no python3"; exit 77; }

SERVERS=$(mktemp -d)
PIDS=()
cleanup() {
  tmux_stop
  for pid in "${PIDS[@]}"; do
    kill -CONT "$pid" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$SERVERS"
}
trap cleanup EXIT

# A scheduler with raw queues whose device is a file: "raw" (the default) and "halted"
# (stopped). The scheduler's own file device takes no raw jobs, so a small backend writes them.
start_cupsd() {
  local d=$SERVERS/cups
  mkdir -p "$d"/{spool,cache,state,tmp,log,out,bin/backend}
  chmod 711 "$SERVERS" "$d"
  chmod 777 "$d/out"
  ln -s /usr/lib/cups/daemon "$d/bin/daemon"
  cat > "$d/bin/backend/capture" <<'SH'
#!/bin/sh
[ $# -eq 0 ] && exec echo 'direct capture "Unknown" "Test capture"'
out=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$out.part" && mv "$out.part" "$out"
SH
  chmod 755 "$d/bin/backend/capture"
  cat > "$d/cupsd.conf" <<CONF
Listen $d/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
Order allow,deny
Allow all
</Location>
CONF
  cat > "$d/cups-files.conf" <<CONF
ServerRoot $d
ServerBin $d/bin
RequestRoot $d/spool
CacheDir $d/cache
StateDir $d/state
TempDir $d/tmp
ErrorLog $d/log/error_log
AccessLog $d/log/access_log
PageLog $d/log/page_log
Printcap $d/printcap
CONF
  cat > "$d/printers.conf" <<CONF
<DefaultPrinter raw>
DeviceURI capture:$d/out/raw.prn
State Idle
Accepting Yes
</Printer>
<Printer halted>
DeviceURI capture:$d/out/halted.prn
State Stopped
Accepting Yes
</Printer>
CONF
  # It ends with this script, however the script ends, even while it is stopped.
  setpriv --pdeathsig KILL "$CUPSD" -f -c "$d/cupsd.conf" -s "$d/cups-files.conf" \
    >"$d/log/output" 2>&1 &
  CUPSD_PID=$!
  PIDS+=("$CUPSD_PID")
  CUPS_SOCKET=$d/cups.sock
  for _ in $(seq 100); do [ -S "$CUPS_SOCKET" ] && return 0; sleep 0.1; done
  fail "the CUPS scheduler did not start: $(cat "$d/log/error_log" 2>/dev/null)"
}

# A raw port in MODE (reads, full) in its own folder; sets PORT.
start_port() {
  local d=$SERVERS/$1
  mkdir -p "$d"
  setpriv --pdeathsig KILL python3 "$HERE/raw_port.py" "$1" "$d" &
  PIDS+=("$!")
  for _ in $(seq 100); do [ -s "$d/port" ] && break; sleep 0.1; done
  PORT=$(cat "$d/port") || fail "the raw port did not start"
}

# The normal editor with one stored character; F1 then sends its FX download.
start_with_a_character() {
  normal_with_a_character "$1" env CUPS_SERVER="$CUPS_SOCKET" "$PINFONT" --editor normal \
    "${@:2}" "2>err.txt"
}

download() {
  tmux_keys F1
  reply "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?" ""
  reply "ENABLE CODES 128 TO 159 (Y OR N)[DEFAULT=Y]?" ""
  reply "COPY ROM CHARACTERS TO RAM (Y OR N)[DEFAULT=Y]?" ""
  reply "ENABLE PRINTING OF CODES 0 TO 31 (Y OR N)[DEFAULT=Y]?" ""
}

prompt_line() { tmux_screen | sed -n 25p; }

# The download with no error, then F10 ends the editor normally.
download_cleanly() {
  download
  wait_for_size "$1" "$(stat -c %s "$SERVERS/reference.prn")"
  prompt_line | grep -q ERROR && fail "an error after the download"
  cmp "$SERVERS/reference.prn" "$1" || fail "$2: the bytes differ from the file's"
  tmux_keys F10
  [ "$(tmux_exit_status)" = 0 ] || fail "F10 after printing to $2"
  tmux_stop
}

# A failing download: the error on the prompt line within `$2` ms, and the editor goes on
# (F10 then ends it normally).
download_fails_with() {
  tmux_keys F1
  reply "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?" ""
  local started
  started=$(date +%s%N)
  tmux_wait_for "ERROR  $1" || fail "no error $1"
  local elapsed_ms=$((($(date +%s%N) - started) / 1000000))
  [ "$elapsed_ms" -lt "$2" ] || fail "error $1 took $elapsed_ms ms"
  tmux_keys F10
  [ "$(tmux_exit_status)" = 0 ] || fail "F10 after error $1"
  tmux_stop
}

CUPS_SOCKET=$SERVERS/none.sock
# 1. The reference: the same download into a file.
start_with_a_character file --printer out.prn
download
wait_for_size "$TMUX_WORK/out.prn" 20
sleep 0.3
cp "$TMUX_WORK/out.prn" "$SERVERS/reference.prn"
tmux_keys F10
tmux_stop

start_cupsd
start_port reads
# 2. A raw CUPS queue, named and as the default queue.
for dest in cups:raw cups:; do
  rm -f "$SERVERS/cups/out/raw.prn"
  start_with_a_character "cups$RANDOM" --printer "$dest"
  download_cleanly "$SERVERS/cups/out/raw.prn" "$dest"
done

# 3. A print server's raw port.
start_with_a_character socket --printer "socket://127.0.0.1:$PORT"
download_cleanly "$SERVERS/reads/job-1.bin" "socket://127.0.0.1:$PORT"

# 4. Failures. The download begins on the printer text channel, whose numbers these are:
#    68 no such destination, 25 not ready, 24 no answer within the time-out.
start_with_a_character missing --printer cups:nosuch
download_fails_with 68 3000
start_with_a_character stopped --printer cups:halted
download_fails_with 25 3000
[ -e "$SERVERS/cups/out/halted.prn" ] && fail "the stopped queue printed"
kill -STOP "$CUPSD_PID"
start_with_a_character hung --printer cups:raw --printer-timeout 1
download_fails_with 24 3000
kill -CONT "$CUPSD_PID"
refused=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
start_with_a_character refused --printer "socket://127.0.0.1:$refused"
download_fails_with 68 3000
start_port full
start_with_a_character unanswered --printer "socket://127.0.0.1:$PORT" --printer-timeout 1
download_fails_with 24 3000

# 5. A print server that takes the whole download and then resets the connection has not
#    printed it: the error of a failed write (25) once the download has gone, and the editor
#    goes on.
start_port resets
start_with_a_character reset --printer "socket://127.0.0.1:$PORT" --printer-timeout 2
download
tmux_wait_for "ERROR  25" || fail "no error 25 from a print server that resets"
[ -s "$SERVERS/resets/reset-1.bin" ] || fail "the print server did not take the download"
tmux_keys F10
[ "$(tmux_exit_status)" = 0 ] || fail "F10 after error 25"
tmux_stop
echo "e2e printer network: ok"
