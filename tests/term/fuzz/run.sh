#!/bin/sh
# Builds the terminal key decoder fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of its own and runs it for SECONDS seconds.
# Only the decoder's own sources are built, so the rest of the tree cannot get in the way.
#   tests/term/fuzz/run.sh SECONDS
# TERM_FUZZ_BUILD overrides the build folder (default: build-fuzz-term at the root).
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
seconds=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${TERM_FUZZ_BUILD:-$root/build-fuzz-term}

mkdir -p "$build/project" "$build/corpus" "$build/artifacts"
cat > "$build/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(term_fuzz LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
                    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)
add_subdirectory($root/tests/term/fuzz fuzz)
CMAKE

cmake -S "$build/project" -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target term_input_fuzz -j "$(nproc)"

# Seeds: what terminals send. The first byte picks UTF-8 (bit 0) and the terminal's own key
# names (bit 1), the second how often the wait for more runs out.
seed() { printf "$2" > "$build/corpus/seed-$1"; }
seed keys '\003\000abc\r\177\033\033OP\033[11~\033[[A\033[1;2P\033[15;5~\033[2~\033[Z'
seed alt '\001\003\0331\033\033[A\033[1;3D\033\303\251\033[\033O\033'
seed utf8 '\001\000\303\251\342\202\254\302\261\360\237\230\200\303a\200\355\240\200'
seed latin1 '\000\000\351\261\244\200\033\351'
seed mouse '\001\000\033[<0;5;3M\033[<32;6;3M\033[<0;6;3m\033[M !!\033[M@"#\033[M#""\033[<64;1;1M'
seed reports '\001\002\033[12;40R\033[?1;2c\033[>0;1;2c\033[8;25;80t\033[23~'
seed strings '\001\000\033_Gi=31;OK\033\\\033]11;rgb:0/0/0\007\033P1$r0m\033\\\033Pab\030\033[?2026;2$y\033P'

fuzzer=$(find "$build" -name term_input_fuzz -type f -perm -u+x | head -n 1)
exec "$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1 "$build/corpus"
