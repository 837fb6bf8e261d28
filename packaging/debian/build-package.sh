#!/bin/sh
# Builds the Debian package: a build of its own in BUILD with Debian's hardening flags and
# without the tests, staged and packed by CPack, and the .deb copied into OUT.
#   packaging/debian/build-package.sh BUILD OUT
# JOBS sets the parallel jobs (default: every core), CMAKE_ARGS adds CMake settings.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD OUT" >&2
  exit 2
fi
mkdir -p "$1" "$2"
build=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${JOBS:-$(nproc)}

# shellcheck disable=SC2086 # CMAKE_ARGS is a list of settings
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHCRAFT_TESTS=OFF \
  -DGLYPHCRAFT_HARDENING=ON ${CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"
rm -f "$build"/cpack/*.deb
(cd "$build" && cpack -G DEB -B "$build/cpack")
for deb in "$build"/cpack/*.deb; do
  cp "$deb" "$out/"
  echo "package: $out/$(basename "$deb")"
done
