#!/bin/sh
# Builds the printview interpreter fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of its own and runs it for SECONDS seconds.
# Only printview's own folders are built, so the rest of the tree cannot get in the way.
#   tests/printview/fuzz/run.sh SECONDS
# PRINTVIEW_FUZZ_BUILD overrides the build folder (default: build-fuzz-printview at the root).
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
seconds=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${PRINTVIEW_FUZZ_BUILD:-$root/build-fuzz-printview}

mkdir -p "$build/project" "$build/corpus" "$build/artifacts"
cat > "$build/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(printview_fuzz LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
                    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)
add_subdirectory($root/src/printview printview)
add_subdirectory($root/tests/printview/fuzz fuzz)
CMAKE

cmake -S "$build/project" -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target printview_fuzz -j "$(nproc)"

# Seeds: the shapes of the editors' streams, so the fuzzer starts inside real commands.
seed() { printf "$2" > "$build/corpus/seed-$1"; }
seed fx-download '\033%%\001\000\0336\033:\000\000\000\033I1\033&\000AA\213\200\101\042\024\010\377\010\024\042\101\001\r\nAAA\r\n'
seed fx-shifted '\033&\000AA\013\200\101\042\024\010\377\010\024\042\101\001\033%%\001\000\r\n\033I\001\r\nA\r\n'
seed fx-images '\033L\013\000\200\001\000\377\030\200\001\000\377\030\001\r\n\033Z\003\000\377\001\200\r\n'
seed twopass '\0333\010\n\033\003\000\033Z\030\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\0333\000\r\0333\001\n\000\000\000\033Z\030\000\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\125\0333\000\r\0333\001\n\000\000\000\r\n'
seed proprinter '\033=\000\000\033I\006\033=\017\000\024A\000\000\200\101\042\024\010\377\010\024\042\101\001A\r\n'
seed lq '\033x\001\033%%\001\000\033:\000\000\000\033&\000AA\001\002\001\200\000\001\000\377\000AA\r\n'
seed lq-draft '\033x\000\033&\000AB\000\002\000\377\377\377\001\001\001\001\003\000\200\200\200\201\201\201\377\377\377\033%%\001\000AB\r\n'

fuzzer=$(find "$build" -name printview_fuzz -type f -perm -u+x | head -n 1)
exec "$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1 "$build/corpus"
