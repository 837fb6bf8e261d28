#!/bin/bash
# Builds the Debian package as make package does and checks what a packager and a user get:
# lintian finds no error or warning and none of the hardening and strip notes; every program
# runs after stripping and has a compressed manual page that man renders without a warning
# (the editors' and the menu's pointing to printview);
# the changelog and the copyright (with the origin of the PC font) are there; the README names
# no build folder and every picture it shows is installed beside it.
#   tests/package/package_test.sh SOURCE
set -euo pipefail
SRC=$1

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

missing=""
for tool in lintian dpkg-buildflags man; do
  command -v "$tool" >/dev/null || missing="$missing $tool"
done
[ -z "$missing" ] || skip "not installed:$missing (apt-get install lintian dpkg-dev man-db)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$SRC/packaging/debian/build-package.sh" "$work/build" "$work/out" >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  fail "the package did not build"
fi
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

root=$work/root
dpkg-deb -x "$deb" "$root"
# libsixel and FreeType are loaded on first use, so no program's dynamic section names them:
# the package's Depends must.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsixel1 libfreetype6; do
  [[ $depends == *"$library "* ]] || fail "Depends does not name $library: $depends"
done
doc=$root/usr/share/doc/glyphcraft

# The programs survive stripping, and each has its manual page, compressed.
programs=0
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  programs=$((programs + 1))
  out=$("$program" --version) || fail "$name --version failed after packaging"
  [[ $out == "$name "[0-9]* ]] || fail "$name --version said: $out"
  [ -f "$root/usr/share/man/man1/$name.1.gz" ] || fail "$name has no compressed manual page"
done
[ "$programs" -ge 4 ] || fail "only $programs programs in usr/bin"
for source in "$SRC"/man/*.1; do
  [ -f "$root/usr/share/man/man1/$(basename "$source").gz" ] ||
    fail "$(basename "$source") is not in the package"
done
uncompressed=$(find "$root/usr/share/man" -type f ! -name '*.gz')
[ -z "$uncompressed" ] || fail "uncompressed manual pages: $uncompressed"
for page in "$root"/usr/share/man/man1/*.gz; do
  name=$(basename "$page" .1.gz)
  gzip -t "$page" || fail "$name.1.gz is not gzip"
  for locale in C C.UTF-8; do
    warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$name.1.gz in $locale: $warnings"
  done
  case $name in
  glyphcraft | pinfont | lqfont)
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "printview(1)" ||
      fail "$name.1.gz does not name printview(1)"
    ;;
  esac
done

gzip -t "$doc/changelog.gz" || fail "no compressed changelog"
zcat "$doc/changelog.gz" | head -n 1 | grep -q "^glyphcraft (" || fail "changelog.gz: no entry"
grep -q "Copyright: 2026 The Glyphcraft developers" "$doc/copyright" || fail "copyright: no holder"
grep -q "Uni2-VGA8" "$doc/copyright" && grep -q "public domain" "$doc/copyright" ||
  fail "copyright does not say where the PC font comes from"

# The README as installed: read without a source tree or a build folder beside it.
readme=$doc/README.md
[ -f "$readme" ] || fail "the README is not installed"
if grep -n 'build/' "$readme" >&2; then
  fail "the installed README names a build folder"
fi
pictures=$(grep -o '!\[[^]]*\]([^) ]*' "$readme" | sed 's/.*(//' || true)
for picture in $pictures; do
  [ -f "$doc/$picture" ] || fail "the installed README shows $picture, which is not installed"
done

# lintian's verdict: no error or warning, and none of the notes about hardening or sections
# a stripped program need not carry.
status=0
lintian --display-info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || status=$?
cat "$work/lintian.txt"
[ "$status" -ne 1 ] || fail "lintian could not check the package"
if [ "$status" -ne 0 ] || grep -E 'hardening-|binary-has-unneeded-section' "$work/lintian.txt" >&2
then
  fail "lintian objects to the package"
fi
echo "package $(basename "$deb"): ok"
