#!/bin/bash
# Installs the build into a scratch DESTDIR with the prefix /usr and checks what a user gets:
# the three programs, the README, and manual pages that man finds and renders without a warning.
set -euo pipefail
CMAKE=$1
BUILD=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

DESTDIR="$dest" "$CMAKE" --install "$BUILD" --prefix /usr >/dev/null

for program in glyphcraft pinfont lqfont printview; do
  [ -x "$dest/usr/bin/$program" ] || fail "usr/bin/$program is not installed"
  out=$("$dest/usr/bin/$program" --version) || fail "$program --version failed"
  [[ $out == "$program "[0-9]* ]] || fail "$program --version said: $out"
  "$dest/usr/bin/$program" --help | grep -q "^Usage: $program" || fail "$program --help"
done
[ -f "$dest/usr/share/doc/glyphcraft/README.md" ] || fail "the README is not installed"
# printview's CUPS backend, in the scheduler's backend folder, runnable by its unprivileged user.
backend_dir=$(sed -n 's/^GLYPHCRAFT_CUPS_BACKEND_DIR:PATH=//p' "$BUILD/CMakeCache.txt")
[[ $backend_dir == /* ]] || backend_dir=/usr/$backend_dir
backend=$dest$backend_dir/printview
[ -x "$backend" ] || fail "the CUPS backend is not installed in $backend_dir"
mode=$(stat -c %a "$backend")
[ "$mode" = 755 ] || fail "the CUPS backend's mode is $mode, not 755"
"$backend" | grep -q '^direct printview "Unknown" "' || fail "the CUPS backend names no device"

for page in glyphcraft pinfont lqfont printview; do
  file="$dest/usr/share/man/man1/$page.1"
  [ -f "$file" ] || fail "man page $page.1 is not installed"
  found=$(MANPATH="$dest/usr/share/man" man -w "$page") || fail "man -w $page"
  [ "$found" = "$file" ] || fail "man -w $page found $found"
  for locale in C C.UTF-8; do
    warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page.1 in $locale: $warnings"
    text=$(LC_ALL=$locale MANWIDTH=80 man -l "$file" 2>/dev/null)
    grep -q "^NAME" <<<"$text" || fail "$page.1 rendered without a NAME section"
    grep -q "^ *$page - " <<<"$text" || fail "$page.1 does not name $page"
    [ "$page" = printview ] || grep -q "Esc" <<<"$text" || fail "$page.1 has no Esc alternatives"
    grep -q "GLYPHCRAFT_PRINTER" <<<"$text" || fail "$page.1 has no printer variable"
  done
done
echo "install into DESTDIR: ok"
