#!/bin/sh
# Builds every fuzzer of outside input from only the sources each tests, and runs each for
# SECONDS seconds, one after another: the font readers (BDF, PSF and gzip, PCF, .hex, PNG
# sheets, outline fonts), the editors' own font files, the editors' import, the terminal's key
# and mouse decoders and printview's interpreter.
#   tests/fuzz/run.sh SECONDS [TARGET...]
# FUZZ_BUILD overrides the build folder (default: build-fuzz at the root).
# Seeds: the small files in tests/fuzz/seeds and tests/printview/fuzz/seeds (the hostile
# inputs among them), the shapes of what terminals and the editors' printer streams send, and
# the fonts the machine has (console fonts, X's PCF fonts, Unifont, DejaVu) when installed.
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
fuzz_root=$(cd "$here/../.." && pwd)
. "$here/fuzz_lib.sh"
fuzz_prepare "${FUZZ_BUILD:-$fuzz_root/build-fuzz}" glyphcraft_fuzz tests/fuzz tests/term/fuzz \
  tests/printview/fuzz

# corpus NAME [SEED FOLDER...]: the target's own folder of seeds, filled afresh from the
# committed ones.
corpus() {
  dir="$fuzz_build/corpus-$1"
  shift
  rm -rf "$dir"
  mkdir -p "$dir"
  for seeds in "$@"; do cp "$here/seeds/$seeds/"* "$dir/" 2>/dev/null || true; done
}
# take NAME FILE...: real fonts, unpacked when gzip'd, those that exist.
take() {
  dir="$fuzz_build/corpus-$1"
  shift
  for f in "$@"; do
    [ -f "$f" ] || continue
    case "$f" in
      *.gz) gzip -dc "$f" > "$dir/real-$(basename "$f" .gz)" ;;
      *) cp "$f" "$dir/real-$(basename "$f")" ;;
    esac
  done
}
# put NAME SEED BYTES: one seed from a printf format.
put() { printf "$3" > "$fuzz_build/corpus-$1/seed-$2"; }

for format in bdf psf pcf hex png; do corpus "$format" "$format"; done
corpus outline
corpus editor_files editor
corpus import import bdf psf pcf hex png
take psf /usr/share/consolefonts/Lat2-Terminus12x6.psf.gz /usr/share/consolefonts/Uni2-VGA8.psf.gz
cp /usr/share/consolefonts/Lat15-Fixed13.psf.gz "$fuzz_build/corpus-psf/" 2>/dev/null || true
take pcf /usr/share/fonts/X11/misc/5x7.pcf.gz /usr/share/fonts/X11/misc/ter-u12n_iso-8859-1.pcf.gz
if [ -f /usr/share/unifont/unifont.hex ]; then
  head -n 300 /usr/share/unifont/unifont.hex > "$fuzz_build/corpus-hex/real-unifont-head.hex"
fi
take outline /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
take import /usr/share/consolefonts/Uni2-VGA8.psf.gz /usr/share/fonts/X11/misc/5x7.pcf.gz

# What terminals send. The first byte picks UTF-8 (bit 0) and the terminal's own key names
# (bit 1), the second how often the wait for more runs out.
corpus term_input
put term_input keys '\003\000abc\r\177\033\033OP\033[11~\033[[A\033[1;2P\033[15;5~\033[2~\033[Z'
put term_input alt '\001\003\0331\033\033[A\033[1;3D\033\303\251\033[\033O\033'
put term_input utf8 '\001\000\303\251\342\202\254\302\261\360\237\230\200\303a\200\355\240\200'
put term_input latin1 '\000\000\351\261\244\200\033\351'
put term_input mouse '\001\000\033[<0;5;3M\033[<32;6;3M\033[<0;6;3m\033[M !!\033[M@"#\033[M#""\033[<64;1;1M'
put term_input reports '\001\002\033[12;40R\033[?1;2c\033[>0;1;2c\033[8;25;80t\033[23~'
put term_input strings '\001\000\033_Gi=31;OK\033\\\033]11;rgb:0/0/0\007\033P1$r0m\033\\\033Pab\030\033[?2026;2$y\033P'
put term_input replies '\005\000\033[?64;1;2;6;9;15;16;17;18;21;22;28;29ca\033[?1016;2$y\033[?2;0;1024;768S\033[6;16;8tb\033_Gi=31;OK\033\\\033_Gi=5;OK\007\033\033[?62c\033_x\033_Gi=3\003\033[?2;0;10'

# The shapes of the editors' printer streams, so that printview's fuzzer starts inside real
# commands.
corpus printview
put printview fx-download '\033%%\001\000\0336\033:\000\000\000\033I1\033&\000AA\213\200\101\042\024\010\377\010\024\042\101\001\r\nAAA\r\n'
put printview fx-shifted '\033&\000AA\013\200\101\042\024\010\377\010\024\042\101\001\033%%\001\000\r\n\033I\001\r\nA\r\n'
put printview fx-images '\033L\013\000\200\001\000\377\030\200\001\000\377\030\001\r\n\033Z\003\000\377\001\200\r\n'
put printview twopass '\0333\010\n\033\003\000\033Z\030\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\0333\000\r\0333\001\n\000\000\000\033Z\030\000\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\0333\000\r\0333\001\n\000\000\000\r\n'
put printview proprinter '\033=\000\000\033I\006\033=\017\000\024A\000\000\200\101\042\024\010\377\010\024\042\101\001A\r\n'
put printview lq '\033x\001\033%%\001\000\033:\000\000\000\033&\000AA\001\002\001\200\000\001\000\377\000AA\r\n'
put printview lq-draft '\033x\000\033&\000AB\000\002\000\377\377\377\001\001\001\001\003\000\200\200\200\201\201\201\377\377\377\033%%\001\000AB\r\n'
# Streams that once went wrong, kept beside printview's fuzzer.
cp "$fuzz_root/tests/printview/fuzz/seeds/"* "$fuzz_build/corpus-printview/"
# A short font file of an editor is a printer stream too.
cp "$here/seeds/import/own-two-pass-short-begins-startfont.fnt" "$fuzz_build/corpus-printview/"

# target CORPUS MAX_LEN
targets="fuzz_bdf:bdf:65536 fuzz_psf:psf:65536 fuzz_pcf:pcf:65536 fuzz_hex:hex:65536
fuzz_png:png:65536 fuzz_outline:outline:1048576 fuzz_editor_files:editor_files:16384
fuzz_import:import:65536 term_input_fuzz:term_input:4096 printview_fuzz:printview:4096"

status=0
for entry in $targets; do
  target=${entry%%:*}
  rest=${entry#*:}
  if [ $# -gt 0 ]; then
    case " $* " in *" $target "*) ;; *) continue ;; esac
  fi
  echo "== $target for $seconds s"
  fuzz_run_one "$target" "$seconds" "${rest#*:}" "$fuzz_build/corpus-${rest%%:*}" || status=1
done
exit $status
