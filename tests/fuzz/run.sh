#!/bin/sh
# Builds the fuzzers of the font readers (BDF, PSF and gzip, PCF, .hex, PNG sheets, outline
# fonts) from only their own sources and runs each for SECONDS seconds, one after another.
#   tests/fuzz/run.sh SECONDS
# FORMATS_FUZZ_BUILD overrides the build folder (default: build-fuzz-formats at the root).
# Seeds: the small files in tests/fuzz/seeds (the hostile inputs among them), and the fonts
# the machine has (console fonts, X's PCF fonts, Unifont, DejaVu) when installed.
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
. "$here/fuzz_lib.sh"
fuzz_root=$(cd "$here/../.." && pwd)  # one folder less deep than the other fuzz scripts
fuzz_prepare "${FORMATS_FUZZ_BUILD:-$fuzz_root/build-fuzz-formats}" formats_fuzz tests/fuzz

# corpus FORMAT: the format's own folder of seeds, filled afresh from the committed ones.
corpus() {
  dir="$fuzz_build/corpus-$1"
  mkdir -p "$dir"
  cp "$here/seeds/$1/"* "$dir/" 2>/dev/null || true
  echo "$dir"
}
# take FORMAT FILE...: real fonts, unpacked when gzip'd, those that exist.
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

for format in bdf psf pcf hex png outline; do corpus "$format" > /dev/null; done
take psf /usr/share/consolefonts/Lat2-Terminus12x6.psf.gz /usr/share/consolefonts/Uni2-VGA8.psf.gz
cp /usr/share/consolefonts/Lat15-Fixed13.psf.gz "$fuzz_build/corpus-psf/" 2>/dev/null || true
take pcf /usr/share/fonts/X11/misc/5x7.pcf.gz /usr/share/fonts/X11/misc/ter-u12n_iso-8859-1.pcf.gz
if [ -f /usr/share/unifont/unifont.hex ]; then
  head -n 300 /usr/share/unifont/unifont.hex > "$fuzz_build/corpus-hex/real-unifont-head.hex"
fi
take outline /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf

status=0
for format in bdf psf pcf hex png outline; do
  echo "== fuzz_$format for $1 s"
  max=65536
  [ "$format" = outline ] && max=1048576
  fuzz_run_one "fuzz_$format" "$1" "$max" "$fuzz_build/corpus-$format" || status=1
done
exit $status
