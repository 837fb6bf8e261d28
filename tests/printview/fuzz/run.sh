#!/bin/sh
# Builds the printview interpreter fuzzer (only printview's own folders) and runs it for
# SECONDS seconds.
#   tests/printview/fuzz/run.sh SECONDS
# PRINTVIEW_FUZZ_BUILD overrides the build folder (default: build-fuzz-printview at the root).
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
. "$(dirname "$0")/../../fuzz/fuzz_lib.sh"
fuzz_prepare "${PRINTVIEW_FUZZ_BUILD:-$fuzz_root/build-fuzz-printview}" printview_fuzz \
  src/printview tests/printview/fuzz

# Seeds: the shapes of the editors' streams, so the fuzzer starts inside real commands.
seed fx-download '\033%%\001\000\0336\033:\000\000\000\033I1\033&\000AA\213\200\101\042\024\010\377\010\024\042\101\001\r\nAAA\r\n'
seed fx-shifted '\033&\000AA\013\200\101\042\024\010\377\010\024\042\101\001\033%%\001\000\r\n\033I\001\r\nA\r\n'
seed fx-images '\033L\013\000\200\001\000\377\030\200\001\000\377\030\001\r\n\033Z\003\000\377\001\200\r\n'
seed twopass '\0333\010\n\033\003\000\033Z\030\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\0333\000\r\0333\001\n\000\000\000\033Z\030\000\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\0333\000\r\0333\001\n\000\000\000\r\n'
seed proprinter '\033=\000\000\033I\006\033=\017\000\024A\000\000\200\101\042\024\010\377\010\024\042\101\001A\r\n'
seed lq '\033x\001\033%%\001\000\033:\000\000\000\033&\000AA\001\002\001\200\000\001\000\377\000AA\r\n'
seed lq-draft '\033x\000\033&\000AB\000\002\000\377\377\377\001\001\001\001\003\000\200\200\200\201\201\201\377\377\377\033%%\001\000AB\r\n'

fuzz_run printview_fuzz "$1" 8192
