# For run.sh: builds libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of their own, from only the folders it names,
# so the rest of the tree cannot get in the way; then runs one for a bounded time.
#   fuzz_prepare BUILD NAME FOLDER...    (FOLDER relative to $fuzz_root, each with its list
#                                         file)
#   fuzz_run_one TARGET SECONDS MAX_LEN CORPUS
# FUZZ_ARGS adds libFuzzer flags to every run (bench/fuzz_bench.sh runs in fork mode);
# FUZZ_ARTIFACTS is where findings go (default: BUILD/artifacts).

fuzz_prepare() {
  fuzz_build=$1
  name=$2
  shift 2
  fuzz_artifacts=${FUZZ_ARTIFACTS:-$fuzz_build/artifacts}
  mkdir -p "$fuzz_build/project" "$fuzz_artifacts"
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

# fuzz_run_one TARGET SECONDS MAX_LEN CORPUS: builds TARGET and runs it on its corpus for
# SECONDS seconds, inputs of at most MAX_LEN bytes; returns its status.
fuzz_run_one() {
  cmake --build "$fuzz_build" --target "$1" -j4
  fuzzer=$(find "$fuzz_build" -name "$1" -type f -perm -u+x | head -n 1)
  # shellcheck disable=SC2086 # FUZZ_ARGS is a list of flags
  "$fuzzer" -max_total_time="$2" -max_len="$3" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$fuzz_artifacts/$1-" -print_final_stats=1 ${FUZZ_ARGS:-} "$4"
}
