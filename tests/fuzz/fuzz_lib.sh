# Shared by the fuzz scripts: builds one libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of its own, from only the folders it names, so
# the rest of the tree cannot get in the way; then runs it for a bounded time.
#   fuzz_prepare BUILD NAME FOLDER...    (FOLDER relative to the root; the last one holds the
#                                         fuzz target's own list file)
#   seed NAME BYTES                       (printf format)
#   fuzz_run TARGET SECONDS MAX_LEN
#   fuzz_run_one TARGET SECONDS MAX_LEN CORPUS

fuzz_root=$(cd "$(dirname "$0")/../../.." && pwd)

fuzz_prepare() {
  fuzz_build=$1
  name=$2
  shift 2
  mkdir -p "$fuzz_build/project" "$fuzz_build/corpus" "$fuzz_build/artifacts"
  {
    echo "cmake_minimum_required(VERSION 3.25)"
    echo "project(${name} LANGUAGES CXX)"
    echo "set(CMAKE_CXX_STANDARD 20)"
    echo "set(CMAKE_CXX_STANDARD_REQUIRED ON)"
    echo "set(CMAKE_CXX_EXTENSIONS OFF)"
    echo "add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion"
    echo "                    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
    echo "                    -fno-sanitize-recover=all)"
    echo "add_link_options(-fsanitize=address,undefined)"
    for folder in "$@"; do
      echo "add_subdirectory(${fuzz_root}/${folder} $(printf '%s' "$folder" | tr / -))"
    done
  } > "$fuzz_build/project/CMakeLists.txt"
  cmake -S "$fuzz_build/project" -B "$fuzz_build" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
}

seed() { printf "$2" > "$fuzz_build/corpus/seed-$1"; }

fuzz_run() {
  cmake --build "$fuzz_build" --target "$1" -j "$(nproc)"
  fuzzer=$(find "$fuzz_build" -name "$1" -type f -perm -u+x | head -n 1)
  exec "$fuzzer" -max_total_time="$2" -max_len="$3" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$fuzz_build/artifacts/" -print_final_stats=1 "$fuzz_build/corpus"
}

# fuzz_run_one TARGET SECONDS MAX_LEN CORPUS: as fuzz_run, with a corpus of its own, and
# returning (for scripts that run several).
fuzz_run_one() {
  cmake --build "$fuzz_build" --target "$1" -j "$(nproc)"
  fuzzer=$(find "$fuzz_build" -name "$1" -type f -perm -u+x | head -n 1)
  "$fuzzer" -max_total_time="$2" -max_len="$3" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$fuzz_build/artifacts/$1-" -print_final_stats=1 "$4"
}
