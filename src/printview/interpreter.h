#pragma once
// Printer bytes in, paper out: the command sets of the Epson FX, the IBM Proprinter and the
// Epson LQ-1500 as far as the editors use them, everything else skipped by its length.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "printview/input.h"
#include "printview/paper.h"

namespace printview {

struct Guess {
  Family family = Family::kFx;
  std::string reason;  // what in the stream decided it, for the user
};

// How far the guess reads at most: a page of paper (the first form feed, or as many line feeds
// as a page holds at six lines an inch), or this many bytes, whichever comes first. A stream
// that cannot be read twice is held this far while the guess reads it.
inline constexpr std::size_t kGuessLookAhead = std::size_t{256} << 10;
inline constexpr int kGuessLineFeeds = 66;

// An LQ mode command (ESC x, ESC p) or a define command with 3-byte columns means the LQ-1500,
// an ESC = download the Proprinter; otherwise the FX. The first decisive command wins.
// The stream is read up to its decisive command, its end or the look-ahead's bound, and no
// further: from a pipe, no byte past that is waited for.
Guess guessFamily(std::span<const std::uint8_t> bytes);
Guess guessFamily(ByteSource& source);

struct ReadOptions {
  // Draw every dot the stream asks for, also those the printer cannot print (adjacent dots
  // of one pin in the FX's fast and quadruple-density images).
  bool as_designed = false;
  // The print line the carriage holds, from the head's left stop: 80 columns at 10 an inch,
  // 136 on the wide carriages.
  std::int64_t line_length = kLineLength;
};

// Reads the whole stream as the printer would, handing each dot to `dots` as it is printed.
// Never reads past the input: a truncated or malformed command ends the interpretation with an
// error and keeps the dots printed so far.
// The stream is read as it is interpreted: memory holds the command being read, not the stream.
Reading interpret(ByteSource& source, Family family, DotSink& dots,
                  const ReadOptions& options = {});
Reading interpret(std::span<const std::uint8_t> bytes, Family family, DotSink& dots,
                  const ReadOptions& options = {});

// The same, keeping every dot.
Paper interpret(std::span<const std::uint8_t> bytes, Family family,
                const ReadOptions& options = {});

}  // namespace printview
