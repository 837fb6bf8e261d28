#!/bin/sh
# Builds the terminal key decoder fuzzer (only the decoder's own sources) and runs it for
# SECONDS seconds.
#   tests/term/fuzz/run.sh SECONDS
# TERM_FUZZ_BUILD overrides the build folder (default: build-fuzz-term at the root).
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
. "$(dirname "$0")/../../fuzz/fuzz_lib.sh"
fuzz_prepare "${TERM_FUZZ_BUILD:-$fuzz_root/build-fuzz-term}" term_fuzz tests/term/fuzz

# Seeds: what terminals send. The first byte picks UTF-8 (bit 0) and the terminal's own key
# names (bit 1), the second how often the wait for more runs out.
seed keys '\003\000abc\r\177\033\033OP\033[11~\033[[A\033[1;2P\033[15;5~\033[2~\033[Z'
seed alt '\001\003\0331\033\033[A\033[1;3D\033\303\251\033[\033O\033'
seed utf8 '\001\000\303\251\342\202\254\302\261\360\237\230\200\303a\200\355\240\200'
seed latin1 '\000\000\351\261\244\200\033\351'
seed mouse '\001\000\033[<0;5;3M\033[<32;6;3M\033[<0;6;3m\033[M !!\033[M@"#\033[M#""\033[<64;1;1M'
seed reports '\001\002\033[12;40R\033[?1;2c\033[>0;1;2c\033[8;25;80t\033[23~'
seed strings '\001\000\033_Gi=31;OK\033\\\033]11;rgb:0/0/0\007\033P1$r0m\033\\\033Pab\030\033[?2026;2$y\033P'

fuzz_run term_input_fuzz "$1" 4096
