#!/bin/bash
# Prints how long glyphcraft convert takes for a font of 256 glyphs from every format to every
# other, files included, against the bound of 50 ms. A benchmark: it prints figures.
#   bench/convert_bench.sh [BUILD_DIR] [OUTLINE_FONT]   (default: build)
set -euo pipefail
BUILD=$(realpath "${1:-build}")
exec "$BUILD/src/launcher/convert_bench" "${@:2}"
