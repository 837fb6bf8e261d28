#!/bin/bash
# Wrong command lines are answered with one clear line and status 2 before any terminal is
# touched (the test has none: a program that tried would say it needs one).
set -uo pipefail
PINFONT=$1
LQFONT=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
check() {
  local expected_status=$1 expected_err=$2
  shift 2
  local err status
  err=$("$@" 2>&1 >/dev/null </dev/null)
  status=$?
  [ "$status" = "$expected_status" ] || fail "$*: status $status"
  [ "$err" = "$expected_err" ] || fail "$*: said [$err]"
}
check 2 "pinfont: unknown editor 'foo' (normal, two-pass, sideways)" "$PINFONT" --editor foo
check 2 "pinfont: unrecognized option '--colour'
Try 'pinfont --help' for more information." "$PINFONT" --colour
check 2 "pinfont: option '--printer' requires an argument
Try 'pinfont --help' for more information." "$PINFONT" --editor=normal --printer
check 2 "lqfont: invalid printer time-out 'soon' (seconds; 0 waits for ever)
Try 'lqfont --help' for more information." "$LQFONT" --printer-timeout soon
check 2 "lqfont: unexpected argument 'font.lq'
Try 'lqfont --help' for more information." "$LQFONT" -- font.lq
check 2 "lqfont: GLYPHCRAFT_PRINTER_TIMEOUT is not a number of seconds: 'x'" \
  env GLYPHCRAFT_PRINTER_TIMEOUT=x "$LQFONT"
# Good command lines get as far as the terminal.
check 1 "pinfont: Glyphcraft needs a terminal on its standard input and output" \
  "$PINFONT" --editor 2 --printer-timeout=0.5
echo "command lines: ok"
