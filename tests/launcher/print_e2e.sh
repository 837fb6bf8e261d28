#!/bin/sh
# glyphcraft print as a user runs it: a console font and an outline font printed to files,
# and printview's pictures of them.
set -eu
glyphcraft=$1
printview=$2
dir=$(mktemp -d "${TMPDIR:-/tmp}/gc-print-e2e-XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "print_e2e: $*" >&2; exit 1; }

vga=/usr/share/consolefonts/Uni2-VGA8.psf.gz
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
[ -f "$vga" ] && [ -f "$dejavu" ] || { echo "print_e2e: $vga or $dejavu missing"; exit 77; }

printf 'Dear printer,\nhello.\n' | "$glyphcraft" print --font "$vga" --printer fx.prn 2> fx.err \
  || fail "print to fx.prn failed: $(cat fx.err)"
grep -q '^glyphcraft print: fx.prn: 19 characters in 248 download characters for fx' fx.err \
  || fail "unexpected report: $(cat fx.err)"
"$printview" fx.prn fx.png 2> fx.view || fail "printview fx.prn: $(cat fx.view)"
grep -q 'wrote fx.png' fx.view || fail "no picture: $(cat fx.view)"

"$glyphcraft" print --font "$dejavu" --to lq --printer lq.prn 'pqy_gj' 2> lq.err \
  || fail "print to lq.prn failed: $(cat lq.err)"
grep -q 'outline font at 25 pixels; 0 clipped, ' lq.err || fail "$(cat lq.err)"
"$printview" lq.prn lq.png 2> lq.view || fail "printview lq.prn: $(cat lq.view)"
grep -q 'printer lq1500' lq.view || fail "not read as an LQ stream: $(cat lq.view)"

# A second run appends to the printer file, as a printer takes one job after another.
before=$(wc -c < lq.prn)
"$glyphcraft" print --font "$dejavu" --to lq --printer lq.prn 'x' 2> /dev/null
[ "$(wc -c < lq.prn)" -gt "$before" ] || fail "the second job did not reach lq.prn"

# No font: exit 2 and a hint.
if "$glyphcraft" print 'text' 2> none.err; then fail "printing without a font succeeded"; fi
grep -q "Try 'glyphcraft print --help'" none.err || fail "$(cat none.err)"
echo "print_e2e: ok"
