#!/bin/sh
# Draws the README's gallery: one short page of each print mode and character set, as
# printview prints it, into this folder as small PNG pictures.
#   docs/gallery/make_gallery.sh [PRINTVIEW]
# PRINTVIEW defaults to build/printview at the root. Each stream sets its form length to its
# lines, so that the picture is the printed lines and a margin, not a whole sheet.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build/printview}
[ -x "$bin" ] || { echo "no printview at $bin: build it first, or name it" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

fox='The quick brown fox jumps over\r\nthe lazy dog: 0123456789.\r\n'

# page NAME PRINTER PAPER LINES STREAM: STREAM is printf's format, ESC as \033.
page() {
  # The form is the page's lines and two more, for the margins above and below. The stream
  # is printf's format on purpose: that is how its escapes become bytes.
  # shellcheck disable=SC2059
  printf "\033C\\$(printf '%03o' $(($4 + 2)))$5" >"$work/$1.prn"
  "$bin" --printer "$2" --dpi 200 --paper "$3" --compression 9 "$work/$1.prn" "$here/$1.png" \
    >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
}

# Nine-pin FX modes.
page fx-pica fx 4 2 "$fox"
page fx-emphasized fx 4 2 "\033E$fox"
page fx-double-strike fx 4 2 "\033G$fox"
page fx-italic fx 4 2 "\0334$fox"
page fx-underline fx 4 2 "\033-\001$fox"
page fx-double-width fx 5.5 2 "\033W\001Double width\r\nheadings\r\n"
page fx-elite fx 3.5 2 "\033M$fox"
page fx-condensed fx 3 2 "\017$fox"
page fx-proportional fx 3.5 2 "\033p\001$fox"
page fx-scripts fx 4 2 "Water is H\033S\0012\033TO and x\033S\0002\033T + y\033S\0002\033T.\r\n\033S\000Superscript\033T and \033S\001subscript\033T.\r\n"
page fx-boxes fx 3.5 5 "\033t\001\0336\0330\311\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\273\r\n\272 Paper, a ream 12 \272\r\n\307\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\266\r\n\272 Ribbons, two   9 \272\r\n\310\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\274\r\n"
# The FX's international sets: the codes of [ \ ] { | } ~ @ # print the set's letters.
page fx-set-france fx 4.5 2 "\033R\001Tr}s bien: @ la carte, \\\\a va,\r\n{l}ve o| il est.\r\n"
page fx-set-germany fx 4.5 2 "\033R\002W{rme f}r Stra~e, \\\\l }ber [cker.\r\nF}nf B{ren @ 12\r\n"
page fx-set-uk fx 4 1 "\033R\003The balance is #1,204.50.\r\n"
page fx-set-denmark fx 4.5 2 "\033R\004K{re kunde, vi sender p} fredag.\r\n[bler, \\\\l og kaffe fra ]rhus.\r\n"
page fx-set-sweden fx 4.5 2 "\033R\005Vi |nskar er en trevlig helg.\r\n]sa och Bj|rn k|r till G|teborg.\r\n"
page fx-set-italy fx 4.5 2 "\033R\006Perch] la citt{ } cos~ bella?\r\nPi\140 caff} per tutti.\r\n"
page fx-set-spain fx 4.5 2 "\033R\013Se|or Mu|oz: el env{o llegar@ ma|ana.\r\n]Cu@ndo paga usted? [Gracias!\r\n"
# LQ-1500: draft and letter quality on 24 pins.
page lq-draft lq1500 4 2 "\033x\000$fox"
page lq-letter lq1500 4 2 "\033x\001$fox"
page lq-letter-italic lq1500 4 2 "\033x\001\0334$fox"
page lq-letter-proportional lq1500 3.5 2 "\033x\001\033p\001$fox"
page lq-double-height lq1500 4 3 "\033x\001\r\n\033w\001Double height\r\n"
page lq-set-germany lq1500 4.5 2 "\033x\001\033R\002W{rme f}r Stra~e, \\\\l }ber [cker.\r\nF}nf B{ren @ 12\r\n"
# Proprinter: code page 437.
page proprinter-pica proprinter 4 2 "$fox"
page proprinter-overscore proprinter 4 2 "\033_\001$fox"
page proprinter-code-page proprinter 4.5 2 "Gr\224\341e: \232berm\204\341ig, caf\202 \205 la cr\212me,\r\n\200a pla\214t? Se\244or, \23412 \253 20\370.\r\n"
page proprinter-boxes proprinter 3 4 "\0330\332\304\304\304\304\304\304\304\304\304\304\304\304\277\r\n\263 Labels   3 \263\r\n\263 Paper   12 \263\r\n\300\304\304\304\304\304\304\304\304\304\304\304\304\331\r\n"
